// Runs the agent's logic against the product double, from fresh agent and double state.
#pragma once

#include "agent/Agent.h"
#include "tests/agent/ProductDouble.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// TMP and VX_TMP, which the agent sets or reads, are restored after each test.
class AgentTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Sets (or with nullopt unsets) an environment variable; its value, nullopt when unset.
    static void setVariable(const char* name, const std::optional<std::string>& value);
    static std::optional<std::string> variable(const char* name);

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
    std::optional<std::string> savedTmp_;
    std::optional<std::string> savedVxTmp_;
    std::vector<std::string> argStorage_; // outlives the run: cacheDirArg points into it
    std::vector<char*> argv_;
};
