#include "merge/toolkit/DisplayFont.h"

#include "merge/toolkit/PointSize.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// The face name comes from the profile and need not be terminated.
QString StoredFace(const char (&szFacename)[kFaceNameSize]) {
    return QString::fromLocal8Bit(szFacename,
                                  static_cast<qsizetype>(strnlen(szFacename, kFaceNameSize)));
}

// The upright style of `family` whose weight is nearest the normal weight ("Book" of a family
// whose styles are "Oblique", "Book", "Bold Oblique" and "Bold"); empty when it has none.
QString RegularStyle(const QString& family) {
    QString regular;
    int distance = INT32_MAX;
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::font(family, style, 12).style() != QFont::StyleNormal)
            continue;
        const int d = std::abs(QFontDatabase::weight(family, style) - QFont::Normal);
        if (d < distance) {
            regular = style;
            distance = d;
        }
    }
    return regular;
}

// `family` at `pointSize` in its regular style.
QFont RegularFont(const QString& family, int pointSize) {
    const QString style = RegularStyle(family);
    QFont font = style.isEmpty() ? QFont(family) : QFontDatabase::font(family, style, pointSize);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}
} // namespace

QFont DisplayFont(const char (&szFacename)[kFaceNameSize], int16_t sPointSize) {
    const QString face = StoredFace(szFacename);
    QFont font =
        !face.isEmpty() && QFontDatabase::hasFamily(face) && QFontDatabase::isFixedPitch(face)
            ? QFont(face)
            : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    if (sPointSize > 0)
        font.setPointSize(std::min(sPointSize, kMaxPointSize));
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
        points > 0 ? static_cast<int16_t>(std::min<long>(std::lround(points), kMaxPointSize)) : 0;
}

void ReplaceProportionalFace(char (&szFacename)[kFaceNameSize]) {
    const QString face = StoredFace(szFacename);
    if (!face.isEmpty() && QFontDatabase::hasFamily(face) && !QFontDatabase::isFixedPitch(face))
        std::memset(szFacename, 0, kFaceNameSize);
}

// The dialog builds its family list when it is made and again when its font is set, but not when
// its options change: the options come first, then the font. The dialog keeps the style name of
// the last family for a family it changes to, and selects the new family's first style when the
// name is not among its styles; a family change is therefore answered with the family's regular
// style. The answer is queued: the dialog is still inside its list's change when it signals.
void PrepareDisplayFontDialog(QFontDialog& dialog, const QFont& current) {
    dialog.setOptions(QFontDialog::MonospacedFonts | QFontDialog::DontUseNativeDialog);
    const int pointSize =
        current.pointSize() > 0 ? current.pointSize() : QFontInfo(current).pointSize();
    dialog.setCurrentFont(RegularFont(QFontInfo(current).family(), pointSize));
    auto shownFamily = std::make_shared<QString>(dialog.currentFont().family());
    QObject::connect(
        &dialog, &QFontDialog::currentFontChanged, &dialog,
        [&dialog, shownFamily] {
            const QFont font = dialog.currentFont();
            if (font.family() == *shownFamily)
                return;
            *shownFamily = font.family();
            QFont regular = RegularFont(font.family(), font.pointSize());
            regular.setUnderline(font.underline());
            regular.setStrikeOut(font.strikeOut());
            if (QFontDatabase::styleString(regular) != QFontDatabase::styleString(font))
                dialog.setCurrentFont(regular);
        },
        Qt::QueuedConnection);
}
