/*
 * Gives a test fresh agent and double state, then drives the agent inside the test's own process.
 * run and parse both build their arguments through makeArgv; run goes through agentMain and
 * captures the standard streams, while parse calls the parser alone. The environment values saved
 * before the test are put back after it, and a variable that was unset is unset again.
 */
#include "tests/agent/AgentFixture.h"

#include "platform/qzbnetp.h"
#include "platform/qzccmnc.h"

#include <cstdlib>
#include <filesystem>

void AgentTest::SetUp() {
    savedTmp_ = variable("TMP");
    savedVxTmp_ = variable("VX_TMP");
    product = ProductDouble{};
    agentData = AgentData{};
    restartLocSet = 0;
    TRACEFLAG = 1;
    cwd = std::filesystem::current_path().string();
}

void AgentTest::TearDown() {
    setVariable("TMP", savedTmp_);
    setVariable("VX_TMP", savedVxTmp_);
}

void AgentTest::setVariable(const char* name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

std::optional<std::string> AgentTest::variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

char** AgentTest::makeArgv(const std::vector<std::string>& args) {
    argStorage_ = {"vxagent"};
    argStorage_.insert(argStorage_.end(), args.begin(), args.end());
    argv_.clear();
    // Pointers are taken only once the strings are all in place, since a growing vector may move
    // them and their characters.
    for (std::string& arg : argStorage_) {
        argv_.push_back(arg.data());
    }
    // Ends the array with a null pointer, as main gets it; argc does not count it.
    argv_.push_back(nullptr);
    return argv_.data();
}

int AgentTest::run(const std::vector<std::string>& args) {
    char** argv = makeArgv(args);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int exitCode = agentMain(static_cast<int>(argStorage_.size()), argv);
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return exitCode;
}

int AgentTest::parse(const std::vector<std::string>& args) {
    char** argv = makeArgv(args);
    return parseCommandLine(static_cast<int>(argStorage_.size()), argv);
}
