#include "merge/toolkit/DisplayFont.h"

#include <QFontDatabase>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

QFont DisplayFont(const char (&szFacename)[kFaceNameSize], int16_t sPointSize) {
    // The face name comes from the profile and need not be terminated.
    const QString face = QString::fromLocal8Bit(
        szFacename, static_cast<qsizetype>(strnlen(szFacename, kFaceNameSize)));
    QFont font = !face.isEmpty() && QFontDatabase::hasFamily(face)
                     ? QFont(face)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    if (sPointSize > 0)
        font.setPointSize(sPointSize);
    return font;
}

void StoreDisplayFont(const QFont& font, char (&szFacename)[kFaceNameSize], int16_t& sPointSize) {
    // Characters come off the end until the encoded name leaves room for the terminating zero.
    QString face = font.family();
    QByteArray bytes = face.toLocal8Bit();
    while (bytes.size() >= static_cast<qsizetype>(kFaceNameSize)) {
        face.chop(face.size() >= 2 && face.back().isLowSurrogate() ? 2 : 1);
        bytes = face.toLocal8Bit();
    }
    std::memset(szFacename, 0, kFaceNameSize);
    std::memcpy(szFacename, bytes.constData(), static_cast<size_t>(bytes.size()));
    const qreal points = font.pointSizeF();
    sPointSize =
        points > 0 ? static_cast<int16_t>(std::min<long>(std::lround(points), INT16_MAX)) : 0;
}
