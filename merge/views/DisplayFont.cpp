#include "merge/views/DisplayFont.h"

#include <QFontDatabase>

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
