// The link and compile steps as a build runs them, with fake "link" and "cl" tools first on PATH
// that record their arguments and exit with a chosen code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using ::testing::ElementsAreArray;

namespace {

// Writes its name and then each argument on a line of its own to $FAKE_TOOL_LOG, says something
// on standard output and exits with $FAKE_TOOL_EXIT, or kills itself with $FAKE_TOOL_SIGNAL
// (without a core file) when that is set.
constexpr const char* kFakeTool = R"(#!/bin/sh
{ basename "$0"; for a in "$@"; do printf '%s\n' "$a"; done; } > "$FAKE_TOOL_LOG"
echo "tool output"
if [ -n "$FAKE_TOOL_SIGNAL" ]; then
    ulimit -c 0
    kill -s "$FAKE_TOOL_SIGNAL" $$
fi
exit "${FAKE_TOOL_EXIT:-0}"
)";

struct StepRun {
    int exitCode = -1;
    std::string out;
    std::optional<std::vector<std::string>> tool; // its name and arguments, when it ran
};

class BuildStepTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "vxbuildstep-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        for (const char* tool : {"link", "cl"}) {
            std::ofstream(dir_ / tool) << kFakeTool;
            std::filesystem::permissions(dir_ / tool, std::filesystem::perms::owner_all);
        }
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path toolPath(const char* name) const { return dir_ / name; }

    // Runs `program` with `args` and only the given variables set (besides PATH and the fake
    // tool's), and collects what it wrote to standard output.
    StepRun runStep(const char* program, const std::vector<std::string>& args,
                    const std::optional<std::string>& input,
                    const std::optional<std::string>& output, int toolExit = 0,
                    const std::string& toolSignal = "") {
        std::vector<std::string> env = {
            "PATH=" + dir_.string() + ":/usr/bin:/bin", "FAKE_TOOL_LOG=" + (dir_ / "log").string(),
            "FAKE_TOOL_EXIT=" + std::to_string(toolExit), "FAKE_TOOL_SIGNAL=" + toolSignal};
        if (input) {
            env.push_back("VX_INPUT=" + *input);
        }
        if (output) {
            env.push_back("VX_OUTPUT=" + *output);
        }
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());

        std::filesystem::remove(dir_ / "log");
        StepRun run;
        run.exitCode = spawnAndWait(argv, env, run.out);
        if (std::ifstream log(dir_ / "log"); log) {
            run.tool.emplace();
            for (std::string line; std::getline(log, line);) {
                run.tool->push_back(line);
            }
        }
        return run;
    }

  private:
    static std::vector<char*> pointers(std::vector<std::string>& texts) {
        std::vector<char*> result;
        for (std::string& text : texts) {
            result.push_back(text.data());
        }
        result.push_back(nullptr);
        return result;
    }

    static int spawnAndWait(std::vector<std::string> argv, std::vector<std::string> env,
                            std::string& out) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            return -1;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        pid_t child = -1;
        int spawned = posix_spawn(&child, argv[0].c_str(), &actions, nullptr, pointers(argv).data(),
                                  pointers(env).data());
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        char buffer[4096];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
            out.append(buffer, static_cast<size_t>(n));
        }
        close(pipeFds[0]);
        int status = 0;
        if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            return -1;
        }
        return WEXITSTATUS(status);
    }

    std::filesystem::path dir_;
};

using Words = std::vector<std::string>;
const std::optional<std::string> kUnset;

// The words of a space-separated list, runs of spaces giving no empty words.
Words splitAtSpaces(const std::string& list) {
    Words words;
    std::istringstream stream(list);
    for (std::string word; std::getline(stream, word, ' ');) {
        if (!word.empty()) {
            words.push_back(word);
        }
    }
    return words;
}

// The tool's arguments as its log holds them: one line each, so an argument with a line break
// in it takes two lines.
std::optional<Words> logLines(const Words& arguments) {
    Words lines;
    for (const std::string& argument : arguments) {
        std::istringstream stream(argument);
        for (std::string line; std::getline(stream, line);) {
            lines.push_back(line);
        }
    }
    return lines;
}

struct StepCase {
    const char* name;
    const char* program;
    Words args;
    std::optional<std::string> input;
    std::optional<std::string> output;
    std::string out;           // all of standard output
    std::optional<Words> tool; // the tool's name and arguments; none when it must not run
    int exitCode;
};
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class StepCaseTest : public BuildStepTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepCaseTest, MakesEchoesAndRunsTheCommandLine) {
    const StepCase& c = GetParam();
    StepRun run = runStep(c.program, c.args, c.input, c.output);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.tool, c.tool);
    EXPECT_EQ(run.exitCode, c.exitCode);
}

const std::string kTool = "tool output\n";
const std::string k1023(1023, 'a');

INSTANTIATE_TEST_SUITE_P(
    BuildSteps, StepCaseTest,
    ::testing::Values(
        StepCase{"LinkBothVariablesEmpty",
                 LINKSTEP_PATH,
                 {},
                 "",
                 "",
                 "Cmd = link    \n" + kTool,
                 Words{"link"},
                 0},
        StepCase{"LinkSortsOptionsFirstAndKeepsEveryName",
                 LINKSTEP_PATH,
                 {"/nologo", "/map opt"},
                 "a.obj b.lib x.def",
                 "x.map y.exe z.def",
                 "Cmd = link  /nologo /map opt  /DEF:x.def a.obj b.lib  /MAP:x.map /OUT:y.exe "
                 "/DEF:z.def \n" +
                     kTool,
                 // An argument with a space is still one argument of the tool.
                 Words{"link", "/nologo", "/map opt", "/DEF:x.def", "a.obj", "b.lib", "/MAP:x.map",
                       "/OUT:y.exe", "/DEF:z.def"},
                 0},
        StepCase{
            "LinkExtensionsByCaseAndByLastDotOfTheName",
            LINKSTEP_PATH,
            {},
            "  x.Map   x.map.bak  README dir.d/prog ",
            "out/prog.EXE",
            "Cmd = link   /MAP:x.Map x.map.bak README dir.d/prog  /OUT:out/prog.EXE \n" + kTool,
            Words{"link", "/MAP:x.Map", "x.map.bak", "README", "dir.d/prog", "/OUT:out/prog.EXE"},
            0},
        StepCase{"CompileBothVariablesEmpty",
                 COMPILESTEP_PATH,
                 {},
                 "",
                 "",
                 "cl /c  /Fo \n" + kTool,
                 Words{"cl", "/c", "/Fo"},
                 0},
        StepCase{"CompileNamesOutputThenInput",
                 COMPILESTEP_PATH,
                 {"-O2", "-DX"},
                 "src/a.c",
                 "obj/a.o",
                 "cl /c -O2 -DX  /Foobj/a.o src/a.c\n" + kTool,
                 Words{"cl", "/c", "-O2", "-DX", "/Foobj/a.o", "src/a.c"},
                 0},
        StepCase{"CompileLongestArguments",
                 COMPILESTEP_PATH,
                 {k1023},
                 "a.c",
                 "a.o",
                 "cl /c " + k1023 + "  /Foa.o a.c\n" + kTool,
                 Words{"cl", "/c", k1023, "/Foa.o", "a.c"},
                 0},
        StepCase{"CompileArgumentsTooLong",
                 COMPILESTEP_PATH,
                 {k1023, "b"},
                 "a.c",
                 "a.o",
                 "ERROR - the arguments are longer than 1024 characters",
                 std::nullopt,
                 20},
        StepCase{"LinkWithoutInput",
                 LINKSTEP_PATH,
                 {},
                 kUnset,
                 "y.exe",
                 "ERROR - VX_INPUT has no value",
                 std::nullopt,
                 20},
        StepCase{"LinkWithoutOutput",
                 LINKSTEP_PATH,
                 {},
                 "a.obj",
                 kUnset,
                 "ERROR - VX_OUTPUT has no value",
                 std::nullopt,
                 20},
        StepCase{"CompileWithoutEitherTestsInputFirst",
                 COMPILESTEP_PATH,
                 {"-O2"},
                 kUnset,
                 kUnset,
                 "ERROR - VX_INPUT has no value",
                 std::nullopt,
                 20},
        StepCase{"CompileWithoutOutput",
                 COMPILESTEP_PATH,
                 {},
                 "a.c",
                 kUnset,
                 "ERROR - VX_OUTPUT has no value",
                 std::nullopt,
                 20}),
    [](const auto& row) { return std::string(row.param.name); });

// No step ends with 0 unless its tool did: an exit status passes through unchanged, and a tool
// killed by a signal gives 128 + the signal number.
TEST_F(BuildStepTest, ToolStatusBecomesTheStepExitCode) {
    struct Row {
        int toolExit;
        std::string toolSignal;
        int exitCode;
    };
    for (const char* program : {LINKSTEP_PATH, COMPILESTEP_PATH}) {
        for (const Row& row : {Row{0, "", 0}, Row{1, "", 1}, Row{3, "", 3}, Row{20, "", 20},
                               Row{255, "", 255}, Row{0, "TERM", 128 + SIGTERM},
                               Row{0, "SEGV", 128 + SIGSEGV}, Row{0, "KILL", 128 + SIGKILL}}) {
            StepRun run = runStep(program, {}, "a", "b", row.toolExit, row.toolSignal);
            EXPECT_EQ(run.exitCode, row.exitCode)
                << program << " exit " << row.toolExit << " signal " << row.toolSignal;
            EXPECT_TRUE(run.tool.has_value()) << "the tool did not run";
        }
    }
}

// A tool is started as a shell would start it: a script without a "#!" line runs under /bin/sh,
// a tool that is not there gives 127, one that cannot be executed 126; the command line is
// echoed first all the same.
TEST_F(BuildStepTest, ToolThatCannotRun) {
    const std::string script = kFakeTool;
    std::ofstream(toolPath("link"), std::ios::trunc) << script.substr(script.find('\n') + 1);
    StepRun link = runStep(LINKSTEP_PATH, {"-x; y"}, "a.obj", "a.exe", 4);
    EXPECT_EQ(link.exitCode, 4);
    EXPECT_EQ(link.tool, (Words{"link", "-x; y", "a.obj", "/OUT:a.exe"}));

    std::filesystem::permissions(toolPath("cl"), std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_write);
    StepRun run = runStep(COMPILESTEP_PATH, {}, "a.c", "a.o");
    EXPECT_EQ(run.exitCode, 126);
    EXPECT_EQ(run.out, "cl /c  /Foa.o a.c\n");
    std::filesystem::remove(toolPath("cl"));
    run = runStep(COMPILESTEP_PATH, {}, "a.c", "a.o");
    EXPECT_EQ(run.exitCode, 127);
    EXPECT_EQ(run.out, "cl /c  /Foa.o a.c\n");
    EXPECT_FALSE(run.tool.has_value());
}

// Whatever the variables and arguments hold reaches the tool as data: no shell reads it, so
// nothing in it runs a command, expands or globs.
TEST_F(BuildStepTest, ValuesAreNeverShellSyntax) {
    const std::string m = toolPath("PWNED").string(); // made only when a value runs a command
    const std::string payloads[] = {"x; touch " + m, "$(touch " + m + ")`touch " + m + "`",
                                    "x|touch " + m + "&&touch " + m, "x\ntouch " + m,
                                    "'\"; touch " + m + "; * $HOME ~ >" + m};
    enum Place { kInput, kOutput, kArgument };
    for (const std::string& payload : payloads) {
        for (Place place : {kInput, kOutput, kArgument}) {
            SCOPED_TRACE(payload + " in place " + std::to_string(place));
            std::string input = place == kInput ? payload : "a.c";
            std::string output = place == kOutput ? payload : "a.o";
            Words args = place == kArgument ? Words{payload} : Words{};

            StepRun compile = runStep(COMPILESTEP_PATH, args, input, output);
            Words expected = {"cl", "/c"};
            expected.insert(expected.end(), args.begin(), args.end());
            expected.push_back("/Fo" + output);
            expected.push_back(input);
            EXPECT_EQ(compile.tool, logLines(expected));
            EXPECT_EQ(compile.exitCode, 0);

            // The link step's lists are split at spaces, and only there.
            StepRun link = runStep(LINKSTEP_PATH, args, input, output);
            expected = {"link"};
            expected.insert(expected.end(), args.begin(), args.end());
            for (const std::string& list : {input, output}) {
                for (std::string& word : splitAtSpaces(list)) {
                    expected.push_back(std::move(word));
                }
            }
            EXPECT_EQ(link.tool, logLines(expected));
            EXPECT_EQ(link.exitCode, 0);
            EXPECT_FALSE(std::filesystem::exists(m)) << "a value ran a command";
        }
    }
}

} // namespace
