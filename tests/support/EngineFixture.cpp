/*
 * Gives each test a clean engine state and its own directory, and reads the tables back as plain
 * values. build writes the input files and runs the engine; the readers then walk the global line
 * tables, so they need a build before them. SetUp and TearDown both reset options, because these
 * globals outlive a single test.
 */
#include "support/EngineFixture.h"

#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"

#include <fstream>
#include <random>

void EngineTest::SetUp() {
    uoUserOptions = DefaultUserOptions();
    fShowInnerDifferences = true;
    file = COMPOSITE;
    fsTableAction = TABLE_ACTION_BUILD;
    fCompositeChanged = false;
    fTablesValid = false;
    fWritten = false;
    fReplace = false;
    baseFile.clear();
    fAuto = false;
    std::random_device seed;
    // Two random numbers in the name keep test processes that run at the same time apart.
    dir = std::filesystem::temp_directory_path() /
          ("vxmerge-test-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(dir);
    // The handler captures this fixture, so TearDown has to put the previous one back before the
    // object dies.
    previousHandler = SetMessageBoxHandler([this](const MessageBoxRequest& request) {
        boxes.push_back(request);
        return answer;
    });
}

void EngineTest::TearDown() {
    SetMessageBoxHandler(previousHandler);
    engine.ReleaseMemory();
    baseFile.clear();
    std::error_code ignored;
    // Gives the owner full rights again, since a directory without write permission could not be
    // emptied. Errors go into `ignored` and do not throw.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(dir, ignored);
    uoUserOptions = DefaultUserOptions();
    fShowInnerDifferences = true;
}

std::string EngineTest::writeFile(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = dir / name;
    // Binary mode keeps line ends exactly as the test wrote them.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// Leaves baseFile alone, so a base set by buildWithBase stays in force for later builds in the
// same test.
int EngineTest::build(const std::string& a, const std::string& b) {
    files[FILE_A] = writeFile("a.txt", a);
    files[FILE_B] = writeFile("b.txt", b);
    return engine.CreateTables();
}

int EngineTest::buildWithBase(const std::string& base, const std::string& a, const std::string& b) {
    baseFile = writeFile("base.txt", base);
    return build(a, b);
}

std::string EngineTest::savedBytes() {
    // The call with a null buffer only yields the size; the second call fills the string.
    std::string bytes(MergeEngine::FormatComposite(nullptr), '\0');
    MergeEngine::FormatComposite(bytes.data());
    return bytes;
}

std::vector<LineIndex> EngineTest::compositeOrder() {
    std::vector<LineIndex> order;
    // Entry 0 is the list head and not a line, so the walk ends on coming back to it.
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt])
        order.push_back(lt);
    return order;
}

std::string EngineTest::lineText(LineIndex lt) {
    std::string text;
    // Stops at the first CR, LF or CTRL_Z, so "a\r\n" gives "a". The bytes must contain one of
    // these, as there is no length check.
    for (const char* pch = pchLine[lt]; *pch != '\r' && *pch != '\n' && *pch != CTRL_Z; ++pch)
        text += *pch;
    return text;
}

std::vector<std::string> EngineTest::compositeTexts() {
    std::vector<std::string> texts;
    for (LineIndex lt : compositeOrder())
        texts.push_back(lineText(lt));
    return texts;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}
