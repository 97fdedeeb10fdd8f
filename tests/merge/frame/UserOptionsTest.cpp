// The options record's stored image and its round trip through the profile.
#include "merge/engine/UserOptions.h"
#include "merge/frame/StoredOptions.h"
#include "merge/toolkit/Profile.h"
#include "merge/toolkit/Trace.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStringList>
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
        fShowInnerDifferences = true;
    }
    void TearDown() override {
        uoUserOptions = DefaultUserOptions();
        fShowInnerDifferences = true;
    }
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

// Differences inside lines are kept beside the record, under a key of their own, as text.
TEST_F(ProfileTest, InnerDifferencesSettingSurvivesARunOutsideTheRecord) {
    const QString application = QStringLiteral("VXMERGE2");
    const QString key = QStringLiteral("InnerDifferences");
    fShowInnerDifferences = false;
    ReadUserOptions(); // nothing stored: the setting stays
    EXPECT_FALSE(fShowInnerDifferences);
    WriteUserOptions();
    EXPECT_EQ(Profile::Read(application, key), QByteArray("0"));
    EXPECT_EQ(Profile::Read(application, QStringLiteral("Options")).size(), 96);
    fShowInnerDifferences = true;
    ReadUserOptions();
    EXPECT_FALSE(fShowInnerDifferences);
    Profile::WriteText(application, key, QStringLiteral("yes"));
    ReadUserOptions();
    EXPECT_TRUE(fShowInnerDifferences);
    WriteUserOptions();
    EXPECT_EQ(Profile::Read(application, key), QByteArray("1"));
}

// A hand-edited record: every Boolean other than 0 reads as 1, so that the command's exclusive OR
// switches it off; a point size beyond the font dialog's range reads as its largest size, one
// below 0 as the default size. Every other byte stays as stored.
TEST_F(ProfileTest, HandEditedValuesAreReadWithinTheirRange) {
    struct Field {
        const char* name;
        size_t offset; // of a 16-bit field
        uint16_t stored;
        uint16_t read;
    };
    const Field fields[] = {
        {"fIgnoreLeadingBlanks 2", 8, 2, 1},
        {"fIgnoreTrailingBlanks 0xFFFF", 10, 0xFFFF, 1},
        {"fIgnoreAllBlanks 0x100", 12, 0x100, 1},
        {"fInterleaveUniqueLines 0", 14, 0, 0},
        {"fCaseSensitive 7", 80, 7, 1},
        {"fShowLineNumbers 2", 88, 2, 1},
        {"fShowExcludedLines 3", 90, 3, 1},
        {"fShowInformationArea 1", 92, 1, 1},
        {"sPointSize 32767", 16, 32767, 512},
        {"sPointSize 512", 16, 512, 512},
        {"sPointSize 513", 16, 513, 512},
        {"sPointSize 0 (default)", 16, 0, 0},
        {"sPointSize -1", 16, 0xFFFF, 0},
        {"sPointSize -32768", 16, 0x8000, 0},
        {"fsFontSelection is not a Boolean", 78, 0x1234, 0x1234},
        {"first fill", 82, 0xABCD, 0xABCD},
        {"second fill", 94, 0x0202, 0x0202},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        OptionsImage image = OptionsToImage(DefaultUserOptions());
        for (size_t i = 18; i < 78; ++i)
            image[i] = static_cast<uint8_t>('a' + i % 26); // an unterminated face name
        image[field.offset] = static_cast<uint8_t>(field.stored);
        image[field.offset + 1] = static_cast<uint8_t>(field.stored >> 8);
        Profile::Write(QStringLiteral("VXMERGE2"), QStringLiteral("Options"),
                       QByteArray(reinterpret_cast<const char*>(image.data()), 96));
        uoUserOptions = DefaultUserOptions();
        ReadUserOptions();
        OptionsImage expected = image;
        expected[field.offset] = static_cast<uint8_t>(field.read);
        expected[field.offset + 1] = static_cast<uint8_t>(field.read >> 8);
        EXPECT_EQ(OptionsToImage(uoUserOptions), expected);
    }
}

// A stored face without fixed-width characters gives way to the system's fixed-width font when the
// options are read, so the record written at the end holds no proportional face either.
TEST_F(ProfileTest, ProportionalStoredFaceIsReplaced) {
    QString proportional;
    for (const QString& family : QFontDatabase::families())
        if (!QFontDatabase::isFixedPitch(family) && proportional.isEmpty())
            proportional = family;
    if (proportional.isEmpty())
        GTEST_SKIP() << "no proportional family installed";
    const QByteArray face = proportional.toLocal8Bit().left(59);
    std::memcpy(uoUserOptions.szFacename, face.constData(), static_cast<size_t>(face.size()));
    uoUserOptions.sPointSize = 14;
    WriteUserOptions();
    uoUserOptions = DefaultUserOptions();
    ReadUserOptions();
    EXPECT_STREQ(uoUserOptions.szFacename, "");
    EXPECT_EQ(uoUserOptions.sPointSize, 14);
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
