#include "support/EngineFixture.h"

#include "merge/frame/UserOptions.h"

namespace {
class HashingTest : public EngineTest {
  protected:
    // Hashes of every line of `text` (one file) under the current options.
    std::vector<uint32_t> hashes(std::string text) {
        text += CTRL_Z;
        std::vector<char*> lines(kMaxLines);
        std::vector<uint32_t> hash(kMaxLines);
        pchLine = lines.data();
        ulLineHash = hash.data();
        LineIndex last = engine.MakeHashValues(text.data(), 1);
        pchLine = nullptr;
        ulLineHash = nullptr;
        return {hash.begin() + 1, hash.begin() + 1 + last};
    }
    uint32_t hashOf(const std::string& line) {
        auto all = hashes(line);
        EXPECT_EQ(all.size(), 1u) << line;
        return all.empty() ? 0 : all[0];
    }
};

TEST_F(HashingTest, KnownValuesWithDefaultOptions) {
    EXPECT_EQ(hashOf("a\n"), 0x5D4B939Du);
    EXPECT_EQ(hashOf("abc\n"), 0x48BB32C2u);
    EXPECT_EQ(hashOf("\n"), 0xB60B560Au);
    EXPECT_EQ(hashOf("\r\n"), 0xB60B560Au);
}
} // namespace
