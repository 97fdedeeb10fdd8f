// The command line: flags and names, and how a name becomes a full path.
#include "merge/frame/CommandLine.h"
#include "FrameFixture.h"
#include "merge/engine/LineTables.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>

namespace {
// These tests follow the program's arguments through three steps. RequestedText looks for a
// request for help or the version, processFlags sorts the arguments into flags, parameters and
// file names and stores them in global variables, and MakeFullPath turns a name into a full path
// and tells what lies there. Errors show as message boxes, which the fixture collects in boxes.
// Argument 0 is the program itself, so every list handed to processFlags begins with it.
struct FlagCase {
    const char* name;
    std::vector<std::string> arguments;
    // One for the program plus one for each file name; flags and their parameters are not counted.
    // Two names give 3, and three give 4 although only two are kept. An error gives -1.
    int numParms;
    // Names taken before an error stay set: "x.c" followed by a bare "-out" returns -1 and leaves
    // fileA as "x.c".
    std::string fileA, fileB, out, titleA, titleB;
    // 80 is a missing parameter or one that begins with a hyphen, 81 an unknown flag. An unknown
    // flag at the very end gives 80, since the missing parameter is noticed first.
    int boxText; // string id of the error box, 0 for none
};

class ProcessFlagsTest : public FrameTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(ProcessFlagsTest, SetsNamesAndReportsErrors) {
    const FlagCase& c = GetParam();
    // Cleared so that an empty name afterwards means the arguments set none. The composite's name
    // and the titles are not reset here and must start out empty.
    files[FILE_A].clear();
    files[FILE_B].clear();
    fNoLogo = fReplace = false;
    std::vector<std::string> arguments{"vxmerge"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());

    EXPECT_EQ(frame->processFlags(arguments), c.numParms);
    EXPECT_EQ(files[FILE_A], c.fileA);
    EXPECT_EQ(files[FILE_B], c.fileB);
    EXPECT_EQ(files[COMPOSITE], c.out);
    EXPECT_EQ(titles[FILE_A], c.titleA);
    EXPECT_EQ(titles[FILE_B], c.titleB);
    if (c.boxText == 0) {
        EXPECT_TRUE(boxes.empty());
    } else {
        // An assertion, because boxes[0] may not be read when there is no box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].helpId, c.boxText);
        EXPECT_EQ(boxes[0].title, "Error");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProcessFlagsTest,
    ::testing::Values(
        FlagCase{"NoArguments", {}, 1, "", "", "", "", "", 0},
        FlagCase{"TwoNamesKeepTheirCase", {"Old.C", "New.c"}, 3, "Old.C", "New.c", "", "", "", 0},
        FlagCase{"FlagsInCapitalsTitlesAsTyped",
                 {"-TITLEA", "Old", "-TitleB", "New", "-OUT", "Merged.c", "x.c", "y.c"},
                 3,
                 "x.c",
                 "y.c",
                 "Merged.c",
                 "Old",
                 "New",
                 0},
        FlagCase{"ThreeNamesKeepTheFirstTwo", {"a", "b", "c"}, 4, "a", "b", "", "", "", 0},
        FlagCase{"FlagWithoutParameterAtTheEnd", {"x.c", "-out"}, -1, "x.c", "", "", "", "", 80},
        FlagCase{
            "ParameterStartingWithHyphen", {"-titlea", "-x", "a", "b"}, -1, "", "", "", "", "", 80},
        FlagCase{"UnknownFlag", {"-foo", "bar"}, -1, "", "", "", "", "", 81},
        FlagCase{"UnknownFlagLastReportsMissingParameter", {"-foo"}, -1, "", "", "", "", "", 80}),
    [](const ::testing::TestParamInfo<FlagCase>& p) { return std::string(p.param.name); });

TEST_F(FrameTest, NoLogoAndReplaceNeedNoParameter) {
    fNoLogo = fReplace = false;
    // If either flag took a parameter, it would swallow the name after it and the count would fall
    // below 3.
    EXPECT_EQ(frame->processFlags({"vxmerge", "-NoLogo", "a", "-replace", "b"}), 3);
    EXPECT_TRUE(fNoLogo);
    EXPECT_TRUE(fReplace);
}

TEST_F(FrameTest, BaseTakesANameAndAutoNone) {
    // "anc.c" belongs to -Base and is not counted as one of the names.
    EXPECT_EQ(frame->processFlags({"vxmerge", "-AUTO", "-Base", "anc.c", "a", "b"}), 3);
    EXPECT_EQ(baseFile, "anc.c");
    EXPECT_TRUE(fAuto);
    EXPECT_EQ(frame->processFlags({"vxmerge", "-base", "-auto", "a", "b"}), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].helpId, 80); // the parameter may not begin with "-"
}

// The usage lists exactly what processFlags knows: every described flag is accepted, with its
// parameter when it takes one.
TEST_F(FrameTest, EveryDescribedFlagIsKnownAndInTheUsage) {
    const std::string usage = UsageText();
    for (const FlagDescription& flag : CommandLineFlags()) {
        SCOPED_TRACE(flag.flag);
        std::vector<std::string> arguments{"vxmerge", flag.flag};
        if (flag.parameter)
            arguments.push_back("x");
        arguments.push_back("a.c");
        // The program and "a.c" make 2. A flag described with a parameter it does not take would
        // leave "x" as a name and give 3; one that takes an undescribed parameter would swallow
        // "a.c" and give 1.
        EXPECT_EQ(frame->processFlags(arguments), 2);
        EXPECT_TRUE(boxes.empty());
        std::string shown = std::string("  ") + flag.flag;
        if (flag.parameter)
            shown += std::string(" ") + flag.parameter;
        // The two spaces after the entry keep a flag from being found as the beginning of a longer
        // one.
        EXPECT_NE(usage.find(shown + "  "), std::string::npos);
        EXPECT_NE(usage.find(flag.text), std::string::npos);
    }
    // Fits a terminal.
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
    // Searching backwards from position 0 can only match at the start of the text.
    EXPECT_EQ(usage.rfind("Usage: vxmerge ", 0), 0u);
    for (const char* text : {"-h, --help", "--version", "\n  0 ", "\n  255 "})
        EXPECT_NE(usage.find(text), std::string::npos) << text;
}

// The first request in the list wins: "--version -h" gives the version and "-h --version" the
// usage. Case does not matter, but the whole word must match, so "-help" and "-hx" ask for
// nothing. A request also counts where processFlags would report an error, as after "-titlea" or
// "-foo".
TEST(RequestedTextTest, HelpAndVersionWhereverTheyStand) {
    const std::string usage = UsageText();
    const std::string version = VersionText();
    struct Case {
        std::vector<std::string> arguments;
        // No value means that neither text was asked for.
        std::optional<std::string> text;
    } cases[] = {
        {{"--help"}, usage},
        {{"-h"}, usage},
        {{"a.c", "b.c", "--HELP"}, usage},
        {{"-titlea", "-H"}, usage},
        {{"--version", "-h"}, version},
        {{"-h", "--version"}, usage},
        {{"-foo", "--version"}, version},
        {{"a.c", "b.c"}, std::nullopt},
        {{"-help"}, std::nullopt},
        {{"-hx", "--help=x", "h"}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"vxmerge"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(RequestedText(arguments), c.text) << ::testing::PrintToString(c.arguments);
    }
    EXPECT_EQ(RequestedText({"--help"}), std::nullopt) << "argument 0 is the program";
    EXPECT_TRUE(std::regex_match(version, std::regex("Varnix Merge [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version;
}

// The name is rewritten in place, even when the result is a failure. The result is 0 for a file, 3
// for a directory, which also gets a closing slash, and 1 with a message box for a name that is
// missing or cannot be used.
TEST_F(FrameTest, MakeFullPathClassifiesWhatIsThere) {
    const std::string plain = writeFile("f.txt", "x\n");
    std::filesystem::create_directory(dir / "sub");
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string root = dir.string();

    std::string name = root + "/sub/../f.txt";
    EXPECT_EQ(MakeFullPath(name, nullptr), 0);
    EXPECT_EQ(name, plain);

    name = root + "/sub";
    EXPECT_EQ(MakeFullPath(name, nullptr), 3);
    EXPECT_EQ(name, root + "/sub/");
    // A directory is an answer, not an error, so no box appears.
    EXPECT_TRUE(boxes.empty());

    name = root + "/missing.txt";
    EXPECT_EQ(MakeFullPath(name, nullptr), 1);
    EXPECT_EQ(name, root + "/missing.txt");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to find " + root + "/missing.txt.");

    // A pipe would block the build: refused, never opened.
    name = fifo;
    EXPECT_EQ(MakeFullPath(name, nullptr), 1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Unable to open " + fifo + ".");
}

TEST_F(FrameTest, RelativeNamesLieInTheCurrentDirectory) {
    writeFile("f.txt", "x\n");
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow. The checks in between do not end the test when they fail, so the restoring line is
    // always reached.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::string name = "./f.txt";
    std::string cwd;
    EXPECT_TRUE(GetDefaultDir(cwd));
    EXPECT_EQ(MakeFullPath(name, nullptr), 0);
    std::filesystem::current_path(previous);
    EXPECT_EQ(cwd.back(), '/');
    // GetDefaultDir ends its path with a slash, so the name can follow directly; the leading "./"
    // is gone.
    EXPECT_EQ(name, cwd + "f.txt");
}
} // namespace
