// The font as the options record keeps it: face name within its 60 bytes, whole point sizes.
#include "merge/toolkit/DisplayFont.h"
#include "merge/engine/UserOptions.h"

#include <gtest/gtest.h>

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
                          {"pixels", 0, 0}};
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
} // namespace
