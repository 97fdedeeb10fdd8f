// The options record's stored image and its round trip through the profile.
#include "merge/engine/UserOptions.h"
#include "merge/frame/StoredOptions.h"
#include "merge/toolkit/Profile.h"
#include "merge/toolkit/Trace.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {
TEST(UserOptionsTest, DefaultImageByteForByte) {
    OptionsImage expected{};
    const uint8_t colours[] = {0x01, 0x0C, 0x0B, 0x08, 0x07, 0x06, 0x05, 0x00};
    std::copy(std::begin(colours), std::end(colours), expected.begin());
    expected[80] = 1; // fCaseSensitive
    expected[84] = 4; // cbTab
    expected[90] = 1; // fShowExcludedLines
    expected[92] = 1; // fShowInformationArea
    EXPECT_EQ(OptionsToImage(DefaultUserOptions()), expected);
}

TEST(UserOptionsTest, ImageRoundTripKeepsFillBytes) {
    OptionsImage image{};
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7 + 1);
    userOptions options = DefaultUserOptions();
    ASSERT_TRUE(
        OptionsFromImage(std::string_view(reinterpret_cast<char*>(image.data()), 96), options));
    EXPECT_EQ(OptionsToImage(options), image);
    // Little-endian: bytes 84 to 87 hold cbTab, lowest byte first.
    EXPECT_EQ(static_cast<uint32_t>(options.cbTab),
              image[84] | image[85] << 8 | image[86] << 16 | uint32_t(image[87]) << 24);
    EXPECT_EQ(options.lColour[3], image[3]);
}

class ProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Profile::SetPath(dir.filePath(QStringLiteral("vxmerge.ini")));
        uoUserOptions = DefaultUserOptions();
    }
    void TearDown() override { uoUserOptions = DefaultUserOptions(); }
    QTemporaryDir dir;
};

TEST_F(ProfileTest, OptionsSurviveARun) {
    ReadUserOptions(); // nothing stored: defaults stay
    EXPECT_EQ(OptionsToImage(uoUserOptions), OptionsToImage(DefaultUserOptions()));

    uoUserOptions.fIgnoreAllBlanks ^= 1;
    std::strcpy(uoUserOptions.szFacename, "Mono"); // the stored value holds zero bytes
    WriteUserOptions();
    QByteArray stored = Profile::Read(QStringLiteral("VXMERGE2"), QStringLiteral("Options"));
    ASSERT_EQ(stored.size(), 96);
    EXPECT_EQ(stored[12], 1);
    EXPECT_EQ(stored[13], 0);

    uoUserOptions = DefaultUserOptions();
    ReadUserOptions();
    EXPECT_EQ(uoUserOptions.fIgnoreAllBlanks, 1);
    EXPECT_STREQ(uoUserOptions.szFacename, "Mono");
}

TEST_F(ProfileTest, StoredValueOfAnotherLengthIsIgnoredAndTraced) {
    std::string traceName = dir.filePath(QStringLiteral("trace.txt")).toStdString();
    TraceOpen(traceName);
    for (int length : {0, 95, 97}) {
        Profile::Write(QStringLiteral("VXMERGE2"), QStringLiteral("Options"),
                       QByteArray(length, '\x01'));
        uoUserOptions = DefaultUserOptions();
        ReadUserOptions();
        EXPECT_EQ(OptionsToImage(uoUserOptions), OptionsToImage(DefaultUserOptions())) << length;
    }
    TraceOpen("");
    std::ifstream in(traceName);
    std::stringstream trace;
    trace << in.rdbuf();
    EXPECT_NE(trace.str().find("Stored options have 95 bytes, not 96: ignored"), std::string::npos);
    EXPECT_NE(trace.str().find("uoUserOptions.cbTab is 4"), std::string::npos);
    EXPECT_NE(trace.str().find("uoUserOptions.lColour[ 0 ] is 1"), std::string::npos);
}
} // namespace
