// Runs the agent's logic against the product double, from fresh agent and double state.
#pragma once

#include "agent/Agent.h"
#include "tests/agent/ProductDouble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class AgentTest : public ::testing::Test {
  protected:
    void SetUp() override;

    // Runs agentMain with the program name and `args`, keeping what it writes to the standard
    // streams in `out` and `err`. Returns its exit code.
    int run(const std::vector<std::string>& args);

    // Calls parseCommandLine with the program name and `args`.
    int parse(const std::vector<std::string>& args);

    std::string cwd; // the current directory, as the agent reads it
    std::string out;
    std::string err;

  private:
    char** makeArgv(const std::vector<std::string>& args);
    std::vector<std::string> argStorage_; // outlives the run: cacheDirArg points into it
    std::vector<char*> argv_;
};
