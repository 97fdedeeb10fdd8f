#include "merge/toolkit/LineText.h"

#include <QStringDecoder>

#include <algorithm>

namespace {
bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0; });
}

bool fitsLatin1(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// Decodes strictly: a byte order mark stays a character.
QString decodeUtf8(QByteArrayView bytes, bool* failed) {
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    *failed = utf8.hasError();
    return text;
}
} // namespace

LineCoding CodingOf(QByteArrayView bytes) {
    if (isAscii(bytes))
        return LineCoding::Utf8;
    bool failed = false;
    decodeUtf8(bytes, &failed);
    return failed ? LineCoding::Latin1 : LineCoding::Utf8;
}

QString DecodeLine(QByteArrayView bytes) {
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    bool failed = false;
    QString text = decodeUtf8(bytes, &failed);
    return failed ? QString::fromLatin1(bytes) : text;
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
