#include "tests/agent/AgentFixture.h"

#include "platform/qzbnetp.h"
#include "platform/qzccmnc.h"

#include <filesystem>

void AgentTest::SetUp() {
    product = ProductDouble{};
    agentData = AgentData{};
    restartLocSet = 0;
    TRACEFLAG = 1;
    cwd = std::filesystem::current_path().string();
}

char** AgentTest::makeArgv(const std::vector<std::string>& args) {
    argStorage_ = {"vxagent"};
    argStorage_.insert(argStorage_.end(), args.begin(), args.end());
    argv_.clear();
    for (std::string& arg : argStorage_) {
        argv_.push_back(arg.data());
    }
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
