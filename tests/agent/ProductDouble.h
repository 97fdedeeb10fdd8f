// A scriptable double of the product libraries and the sockets layer that the agent calls: every
// call is recorded, and every result is programmed by the test.
#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

// One call: the function, its arguments as text ("a,b"), and restartLocSet when it was made.
struct RecordedCall {
    std::string name;
    std::string args;
    int32_t restartLocSet;
};

// A programmed result that makes the function resume restartLoc instead of returning.
constexpr int kResume = INT_MIN;

// The text msgGet returns: the number and the values it was given, e.g. "2109:42:host".
// Values are read as: 2109 an int and a text; 2030 a text; 2050 two texts; others none.
struct ProductDouble {
    std::vector<RecordedCall> calls;
    // Results of each function in order; when they run out, `otherwise` (else 0).
    std::map<std::string, std::deque<int>> results;
    std::map<std::string, int> otherwise;
    // Called after each call is recorded, before it answers.
    std::function<void(const std::string& name)> onCall;
    // Also writes every call to standard error, for tests that watch a child process.
    bool echo = false;
    std::string lastMessage;
    // TMP as each call of InitializeCache and pkbNetProcInit found it ("(unset)" when missing).
    std::map<std::string, std::vector<std::string>> tmpAt;

    // The names of the recorded calls, leaving out those not in `only` (when given).
    std::vector<std::string> names(const std::vector<std::string>& only = {}) const;
    // The arguments of every call of `name`, in order; also while other threads call the double.
    std::vector<std::string> argsOf(const std::string& name) const;
    int count(const std::string& name) const;
};

extern ProductDouble product;
