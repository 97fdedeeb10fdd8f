// The line end new lines take, and the saved bytes around them: a new line and a line without an
// end before it both get the end of the nearest earlier line that has one, else LF.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"

#include "merge/composite/NewLines.h"
#include "merge/engine/LineTables.h"

#include <algorithm>

namespace {
class NewLinesTest : public EngineTest {
  protected:
    static std::string saved() {
        std::string bytes(MergeEngine::FormatComposite(nullptr), '\0');
        MergeEngine::FormatComposite(bytes.data());
        return bytes;
    }
};

struct EndCase {
    const char* name;
    std::string a, b;
    std::string after; // text of the line the new one follows; empty: the head of the list
    std::string_view end;
    std::string saved; // with "n" inserted there, without the end-of-file byte
};

TEST_F(NewLinesTest, ANewLineTakesTheEndOfTheNearestEarlierLineThatHasOne) {
    const EndCase cases[] = {
        {"at the head: LF", "m\r\n", "m\r\n", "", "\n", "n\nm\r\n"},
        {"after CR LF", "m\r\n", "m\r\n", "m", "\r\n", "m\r\nn\r\n"},
        {"after a bare LF", "m\n", "m\n", "m", "\n", "m\nn\n"},
        {"after a run of CRs before the LF", "m\r\r\n", "m\r\r\n", "m", "\r\n", "m\r\nn\r\n"},
        {"after a line without an end in an LF file", "m\nx", "m\nx", "x", "\n", "m\nx\nn\n"},
        {"after two lines without an end", "m\r\nx", "y", "y", "\r\n", "m\r\nx\r\ny\r\nn\r\n"},
        {"no earlier line has an end: LF", "x", "y\r\n", "x", "\n", "x\nn\ny\r\n"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(build(c.a, c.b), 1);
        LineIndex ltPrev = 0;
        if (!c.after.empty()) {
            const std::vector<LineIndex> order = compositeOrder();
            const auto it = std::find_if(order.begin(), order.end(),
                                         [&](LineIndex lt) { return lineText(lt) == c.after; });
            ASSERT_NE(it, order.end());
            ltPrev = *it;
        }
        EXPECT_EQ(NewLineEnd(ltPrev), c.end);
        ASSERT_TRUE(InsertNewLines(engine, ltPrev, "n", NewLineEnd(ltPrev)));
        EXPECT_EQ(saved(), c.saved);
        EXPECT_EQ(CheckTableInvariants(), "");
        engine.ReleaseMemory();
    }
}
} // namespace
