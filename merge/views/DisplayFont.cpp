#include "merge/views/DisplayFont.h"

#include <QFontDatabase>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

QFont DisplayFont(const userOptions& options) {
    // The face name comes from the profile and need not be terminated.
    const QString face = QString::fromLocal8Bit(
        options.szFacename,
        static_cast<qsizetype>(strnlen(options.szFacename, sizeof options.szFacename)));
    QFont font = !face.isEmpty() && QFontDatabase::hasFamily(face)
                     ? QFont(face)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    if (options.sPointSize > 0)
        font.setPointSize(options.sPointSize);
    return font;
}

void StoreDisplayFont(const QFont& font, userOptions& options) {
    // Characters come off the end until the encoded name leaves room for the terminating zero.
    QString face = font.family();
    QByteArray bytes = face.toLocal8Bit();
    while (bytes.size() >= static_cast<qsizetype>(sizeof options.szFacename)) {
        face.chop(face.size() >= 2 && face.back().isLowSurrogate() ? 2 : 1);
        bytes = face.toLocal8Bit();
    }
    std::memset(options.szFacename, 0, sizeof options.szFacename);
    std::memcpy(options.szFacename, bytes.constData(), static_cast<size_t>(bytes.size()));
    const qreal points = font.pointSizeF();
    options.sPointSize =
        points > 0 ? static_cast<int16_t>(std::min<long>(std::lround(points), INT16_MAX)) : 0;
}
