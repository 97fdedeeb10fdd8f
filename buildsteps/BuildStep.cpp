#include "buildsteps/BuildStep.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
bool readVariable(const char* name, const char*& value) {
    value = std::getenv(name);
    if (value == nullptr) {
        std::printf("ERROR - %s has no value", name);
        return false;
    }
    return true;
}

// While the tool runs the step ignores the keyboard's interrupt and quit signals and holds back
// SIGCHLD, as `system` does; the tool starts with the step's own dispositions and mask.
class ToolWait {
  public:
    ToolWait() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &savedInt_);
        sigaction(SIGQUIT, &ignore, &savedQuit_);
        sigset_t child;
        sigemptyset(&child);
        sigaddset(&child, SIGCHLD);
        sigprocmask(SIG_BLOCK, &child, &savedMask_);
    }
    ~ToolWait() {
        sigaction(SIGINT, &savedInt_, nullptr);
        sigaction(SIGQUIT, &savedQuit_, nullptr);
        sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
    }
    ToolWait(const ToolWait&) = delete;
    ToolWait& operator=(const ToolWait&) = delete;

    // Signals the tool gets back at their default action: those the step did not ignore itself.
    sigset_t toolDefaults() const {
        sigset_t defaults;
        sigemptyset(&defaults);
        if (savedInt_.sa_handler != SIG_IGN) {
            sigaddset(&defaults, SIGINT);
        }
        if (savedQuit_.sa_handler != SIG_IGN) {
            sigaddset(&defaults, SIGQUIT);
        }
        return defaults;
    }
    const sigset_t& toolMask() const { return savedMask_; }

  private:
    struct sigaction savedInt_ {};
    struct sigaction savedQuit_ {};
    sigset_t savedMask_{};
};

// The file `tool` names as a shell's search finds it: a name with a "/" is itself, any other is
// looked up in the directories of PATH (an empty entry is the current directory). Empty when no
// executable file is found.
std::string findTool(const std::string& tool) {
    if (tool.find('/') != std::string::npos) {
        return tool;
    }
    const char* path = std::getenv("PATH");
    std::string directories = path ? path : "/bin:/usr/bin";
    for (size_t start = 0;;) {
        const size_t end = directories.find(':', start);
        std::string directory = directories.substr(start, end - start);
        const std::string file = (directory.empty() ? "." : directory) + "/" + tool;
        struct stat st;
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(file.c_str(), X_OK) == 0) {
            return file;
        }
        if (end == std::string::npos) {
            return {};
        }
        start = end + 1;
    }
}

// posix_spawnp reports in one number that no process could be made and that the tool could not
// be executed; a shell would have said 127 for a missing tool, 126 for one it cannot run.
int spawnFailure(const std::string& tool, int error) {
    if (error == EAGAIN || error == ENOMEM) {
        return -1; // no child process
    }
    std::fprintf(stderr, "ERROR - cannot run %s: %s\n", tool.c_str(), std::strerror(error));
    return error == ENOENT || error == ENOTDIR ? 127 : 126;
}
} // namespace

bool readStepInputs(int argc, char** argv, StepInputs& step) {
    if (!readVariable("VX_INPUT", step.input) || !readVariable("VX_OUTPUT", step.output)) {
        return false;
    }
    for (int index = 1; index < argc; ++index) {
        step.words.emplace_back(argv[index]);
        step.joined += argv[index];
        step.joined += ' ';
    }
    if (step.joined.size() > kMaxJoinedArguments) {
        std::printf("ERROR - the arguments are longer than %zu characters", kMaxJoinedArguments);
        return false;
    }
    return true;
}

std::string joinWithSpaces(std::initializer_list<std::string_view> values) {
    std::string text;
    const char* separator = "";
    for (std::string_view value : values) {
        text += separator;
        text += value;
        separator = " ";
    }
    return text;
}

std::vector<std::string> splitAtSpaces(std::string_view list) {
    std::vector<std::string> words;
    size_t start = 0;
    while ((start = list.find_first_not_of(' ', start)) != std::string_view::npos) {
        size_t end = list.find(' ', start);
        words.emplace_back(list.substr(start, end - start));
        start = end;
    }
    return words;
}

int runTool(const std::vector<std::string>& arguments) {
    std::fflush(stdout);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    ToolWait wait;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults = wait.toolDefaults();
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &wait.toolMask());
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t child = -1;
    int error = posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    if (error == ENOEXEC) {
        // A script without a "#!" line: /bin/sh runs the file, as a shell or execvp would, and
        // the values stay its arguments, never read as shell syntax.
        const std::string script = findTool(arguments[0]);
        if (!script.empty()) {
            std::vector<char*> shellArgv = {const_cast<char*>("sh"),
                                            const_cast<char*>(script.c_str())};
            shellArgv.insert(shellArgv.end(), argv.begin() + 1, argv.end());
            error = posix_spawn(&child, "/bin/sh", nullptr, &attributes, shellArgv.data(), environ);
        }
    }
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        return spawnFailure(arguments[0], error);
    }
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(child, &status, 0)) == -1 && errno == EINTR) {
    }
    if (waited != child) {
        return -1;
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status); // at most 128 + 64: never 0 in 8 bits
    }
    return -1;
}
