/*
 * Converts file names to text and back with its own UTF-8 decoder, so that a byte which is not
 * valid UTF-8 survives as a lone surrogate. NameToText steps through the bytes with validSequence,
 * and TextToName steps through the UTF-16 units with appendUtf8. The round trip holds because
 * validSequence refuses encoded surrogates: in a text from NameToText, a lone U+DC80 to U+DCFF
 * always stands for one raw byte.
 */
#include "merge/toolkit/NameText.h"

namespace {
constexpr char16_t kEscapeBase = 0xDC00; // U+DC80 ... U+DCFF stand for the bytes 0x80 ... 0xFF

// Length of the valid UTF-8 sequence at p (end is one past the last byte), with its code point in
// `cp`; 0 when the bytes there are not one (overlong forms, surrogates and values above
// U+10FFFF are not valid).
int validSequence(const unsigned char* p, const unsigned char* end, char32_t& cp) {
    int length;
    char32_t minimum;
    if (p[0] < 0x80) {
        cp = p[0];
        return 1;
    } else if ((p[0] & 0xE0) == 0xC0) {
        // `minimum` is the smallest code point that needs this length; the test after the loop
        // uses it to refuse overlong forms.
        length = 2, minimum = 0x80, cp = p[0] & 0x1F;
    } else if ((p[0] & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, cp = p[0] & 0x0F;
    } else if ((p[0] & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, cp = p[0] & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to p[length - 1].
    if (end - p < length)
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    // C0 AF decodes to 0x2F, which is below 0x80 and so refused.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
} // namespace

QString NameToText(const std::string& name) {
    QString text;
    text.reserve(static_cast<qsizetype>(name.size()));
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const auto* end = p + name.size();
    while (p < end) {
        char32_t cp;
        int length = validSequence(p, end, cp);
        if (length == 0) {
            // Only one byte is consumed, and the next is tried afresh: E2 82 41 gives U+DCE2,
            // U+DC82 and "A". ASCII bytes never get here, so the result starts at U+DC80.
            text += QChar(static_cast<char16_t>(kEscapeBase + *p));
            ++p;
            continue;
        }
        char32_t ucs4[1] = {cp};
        text += QString::fromUcs4(ucs4, 1);
        p += length;
    }
    return text;
}

std::string TextToName(const QString& text) {
    std::string name;
    name.reserve(static_cast<size_t>(text.size()));
    for (qsizetype k = 0; k < text.size(); ++k) {
        char16_t unit = text[k].unicode();
        if (QChar::isHighSurrogate(unit) && k + 1 < text.size() &&
            QChar::isLowSurrogate(text[k + 1].unicode())) {
            appendUtf8(name, QChar::surrogateToUcs4(unit, text[k + 1].unicode()));
            // The low half is already written. For U+10080 it is U+DC80, which would otherwise
            // come out again as the byte 0x80.
            ++k;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            name += static_cast<char>(unit - kEscapeBase);
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(name, 0xFFFD);
        } else {
            appendUtf8(name, unit);
        }
    }
    return name;
}
