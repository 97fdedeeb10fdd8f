// Builds the line tables from two small files written by the test, with no window.
#pragma once
#include "merge/engine/MergeEngine.h"
#include "merge/toolkit/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// A MergeEngine that records what it would tell the frame.
class RecordingEngine : public MergeEngine {
  public:
    std::vector<int> posted;
    int titleLineShown = 0;
    bool waitPointer = false;

  protected:
    void postCommand(int id) override { posted.push_back(id); }
    void setWaitPointer() override { waitPointer = true; }
    void showTitleLine() override { ++titleLineShown; }
};

// Each test starts from released tables, default options, the composite shown, and a temporary
// directory; message boxes are recorded and answered with `answer`.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `bytes` to a file in the test's directory and returns its name.
    std::string writeFile(const std::string& name, const std::string& bytes);
    // Writes both files, builds the tables and returns CreateTables' result.
    int build(const std::string& a, const std::string& b);
    // The same with `base` as the common ancestor of the two.
    int buildWithBase(const std::string& base, const std::string& a, const std::string& b);
    // The bytes that saving the composite would write.
    static std::string savedBytes();
    // The composite list from its head, as line indexes.
    static std::vector<LineIndex> compositeOrder();
    // A line's text without its line end.
    static std::string lineText(LineIndex lt);
    // Texts of the composite lines in order.
    static std::vector<std::string> compositeTexts();

    RecordingEngine engine;
    std::filesystem::path dir;
    std::vector<MessageBoxRequest> boxes;
    MsgAnswer answer = MsgAnswer::Yes;

  private:
    MessageBoxHandler previousHandler;
};

// "a\nb\n" from {"a", "b"}.
std::string Lines(const std::vector<std::string>& lines);
