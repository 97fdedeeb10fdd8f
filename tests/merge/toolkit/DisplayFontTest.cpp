// The font as the options record keeps it: face name within its 60 bytes, whole point sizes.
#include "merge/toolkit/DisplayFont.h"
#include "merge/engine/UserOptions.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <cstring>
#include <string>

namespace {
TEST(DisplayFontTest, FaceNameIsCutToFiftyNineBytesAtACharacterBoundary) {
    struct Case {
        const char* name;
        std::string face; // UTF-8
        std::string stored;
    };
    const std::string a57(57, 'a'), a58(58, 'a'), a59(59, 'a');
    const Case cases[] = {
        {"short", "Mono", "Mono"},
        {"exactly 59 bytes", a59, a59},
        {"ASCII beyond 59", a59 + "bcd", a59},
        {"two-byte character across the limit", a58 + "\xC3\xA9", a58},
        {"three-byte character across the limit", a57 + "\xE2\x82\xAC", a57},
        {"two-byte character ending at the limit", a57 + "\xC3\xA9x", a57 + "\xC3\xA9"},
        {"four-byte character across the limit", a57 + "\xF0\x9F\x98\x80", a57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        userOptions options = DefaultUserOptions();
        std::memset(options.szFacename, 'z', sizeof options.szFacename);
        options.fsFontSelection = 0x1234;
        QFont font;
        font.setFamily(QString::fromUtf8(c.face));
        StoreDisplayFont(font, options.szFacename, options.sPointSize);
        EXPECT_EQ(std::string(options.szFacename), c.stored);
        // Zero-filled to the end: the following fields stay untouched.
        for (size_t i = c.stored.size(); i < sizeof options.szFacename; ++i)
            EXPECT_EQ(options.szFacename[i], 0) << "byte " << i;
        EXPECT_EQ(options.fsFontSelection, 0x1234);
    }
}

TEST(DisplayFontTest, PointSizeIsRoundedAndPixelSizesStoreZero) {
    struct Case {
        const char* name;
        qreal points; // 0: sized in pixels
        int16_t stored;
    };
    const Case cases[] = {{"whole", 12, 12},
                          {"rounded down", 9.4, 9},
                          {"half rounds up", 10.5, 11},
                          {"pixels", 0, 0},
                          {"beyond the dialog's largest size", 600, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        userOptions options = DefaultUserOptions();
        options.sPointSize = 99;
        QFont font(QStringLiteral("Mono"));
        if (c.points > 0)
            font.setPointSizeF(c.points);
        else
            font.setPixelSize(14);
        StoreDisplayFont(font, options.szFacename, options.sPointSize);
        EXPECT_EQ(options.sPointSize, c.stored);
    }
}
// A size from a hand-edited record is used within the font dialog's range; 0 or less is the
// default size of the fixed-width font.
TEST(DisplayFontTest, PointSizeIsUsedWithinTheDialogsRange) {
    const char noFace[kFaceNameSize] = {};
    const int defaultSize = DisplayFont(noFace, 0).pointSize();
    EXPECT_GT(defaultSize, 0);
    EXPECT_EQ(DisplayFont(noFace, 32767).pointSize(), 512);
    EXPECT_EQ(DisplayFont(noFace, 12).pointSize(), 12);
    EXPECT_EQ(DisplayFont(noFace, -4).pointSize(), defaultSize);
}
// An installed family of each kind, or an empty name.
QString InstalledFamily(bool fixedPitch) {
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family) == fixedPitch &&
            !QFontDatabase::isPrivateFamily(family))
            return family;
    return {};
}

void SetFace(char (&szFacename)[kFaceNameSize], const QString& face) {
    std::memset(szFacename, 0, kFaceNameSize);
    const QByteArray bytes = face.toLocal8Bit().left(kFaceNameSize - 1);
    std::memcpy(szFacename, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A stored face whose characters are not all of one width (a hand-edited record, a locale's
// fallback face) gives way to the system's fixed-width font, in the view and in the record; a
// fixed-width face and one that is not installed (it may come back) stay in the record.
TEST(DisplayFontTest, OnlyAFixedWidthFaceIsUsedAndKept) {
    const QString proportional = InstalledFamily(false);
    const QString fixed = InstalledFamily(true);
    if (proportional.isEmpty() || fixed.isEmpty())
        GTEST_SKIP() << "needs an installed family of each kind";
    struct Case {
        const char* name;
        QString face;
        QString kept; // the face in the record afterwards
        QString used; // the family of the font; empty: the system's fixed-width font
    } cases[] = {
        {"proportional", proportional, QString(), QString()},
        {"fixed width", fixed, fixed, fixed},
        {"not installed", QStringLiteral("No Such Face 1234"), QStringLiteral("No Such Face 1234"),
         QString()},
        {"empty", QString(), QString(), QString()},
    };
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char szFacename[kFaceNameSize];
        SetFace(szFacename, c.face);
        const QFont font = DisplayFont(szFacename, 0);
        EXPECT_EQ(font.family(), c.used.isEmpty() ? system.family() : c.used);
        EXPECT_TRUE(QFontInfo(font).fixedPitch());
        ReplaceProportionalFace(szFacename);
        EXPECT_EQ(QString::fromLocal8Bit(szFacename), c.kept);
        for (size_t i = static_cast<size_t>(c.kept.toLocal8Bit().size()); i < kFaceNameSize; ++i)
            EXPECT_EQ(szFacename[i], 0) << "byte " << i;
    }
}
} // namespace
