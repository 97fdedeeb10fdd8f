#include "merge/toolkit/LineText.h"

#include "merge/toolkit/LineColumns.h"

#include <QStringDecoder>

#include <algorithm>

namespace {
bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0; });
}

bool fitsLatin1(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}
} // namespace

// The views count a line's columns by the same test (LineColumns), so that a line is drawn and
// edited in the same coding.
LineCoding CodingOf(QByteArrayView bytes) {
    return IsValidUtf8(bytes.begin(), bytes.end()) ? LineCoding::Utf8 : LineCoding::Latin1;
}

QString DecodeLine(QByteArrayView bytes) {
    return DecodeAs(bytes, CodingOf(bytes));
}

// Decodes strictly: a byte order mark stays a character.
QString DecodeAs(QByteArrayView bytes, LineCoding coding) {
    if (coding == LineCoding::Latin1 || isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(bytes);
}

QByteArray EncodeLine(const QString& text, LineCoding coding) {
    if (coding == LineCoding::Latin1 && fitsLatin1(text))
        return text.toLatin1();
    return text.toUtf8();
}

qsizetype EncodedLength(const QString& text, LineCoding coding) {
    if (coding == LineCoding::Latin1 && fitsLatin1(text))
        return text.size();
    return text.toUtf8().size();
}
