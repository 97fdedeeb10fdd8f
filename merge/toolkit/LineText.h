// The bytes of a line as text and back. A line is shown decoded as UTF-8 when its bytes are valid
// UTF-8 (a byte order mark included), else as Latin-1, so that no byte is lost or hidden; text
// that was decoded so encodes back to the same bytes.
#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

enum class LineCoding { Utf8, Latin1 };

// The coding a line's bytes are shown in.
LineCoding CodingOf(QByteArrayView bytes);
// `bytes` decoded in their coding.
QString DecodeLine(QByteArrayView bytes);
// `bytes` decoded in `coding`; in UTF-8 they are whole characters of a valid line, a byte order
// mark among them kept as a character.
QString DecodeAs(QByteArrayView bytes, LineCoding coding);
// `text` as bytes, for text shown in `coding`: Latin-1 when the line was shown as Latin-1 and every
// character still fits, else UTF-8.
QByteArray EncodeLine(const QString& text, LineCoding coding);
// Number of bytes EncodeLine gives.
qsizetype EncodedLength(const QString& text, LineCoding coding);
