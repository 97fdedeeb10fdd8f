/*
 * Shows the product window as a modal dialog, for a limited time at start-up or until it is
 * dismissed. Both entry points build the dialog on the stack and differ in the interval they hand
 * the constructor: one reads it from the profile, the other passes 0, which leaves the timer
 * unstarted. The constructor fills the layout before it sizes and centres the window, since the
 * position depends on the finished size. The OK button, the timer and the title bar's close all
 * end in done.
 */
#include "merge/frame/MergeLogo.h"

#include "merge/toolkit/ModalDialog.h"
#include "merge/toolkit/Profile.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <climits>
#include <string>

namespace {
const QString kApplication = QStringLiteral("VXMERGE2");
const QString kLogoTimeKey = QStringLiteral("LogoDisplayTime");

// The number at the start of `text`, as a C program reads a decimal number: leading white space,
// an optional sign, then digits. 0 when the text does not start with a number; held to the range
// of int.
int leadingNumber(const QByteArray& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    // The index moves past either sign, but only a minus sets the flag: "-5x" gives -5 and "+1600
    // ms" gives 1600.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so value stays far below the limit of long long however many
        // digits follow.
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

// The proportional font of the window at `points`.
QFont smallFont(int points) {
    QFont font = QFontDatabase::hasFamily(QStringLiteral("Helv"))
                     ? QFont(QStringLiteral("Helv"))
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(points);
    return font;
}

QLabel* textLine(int stringId, const QFont& font) {
    // Made without a parent; adding the label to the column later gives it to canvas_, which then
    // owns it.
    auto* label = new QLabel(QString::fromUtf8(LoadString(stringId)));
    // Plain text keeps QLabel from reading a string that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}
} // namespace

int MergeLogo::showLogo(QWidget* owner) {
    TRACE_FUNCTION("MergeLogo::showLogo(QWidget*)");
    // The default is written before the read below, so a first run already finds the entry.
    if (!Profile::Test(kApplication, kLogoTimeKey))
        Profile::WriteText(kApplication, kLogoTimeKey, QStringLiteral("1600"));
    int interval = leadingNumber(Profile::Read(kApplication, kLogoTimeKey));
    TRACE_TEXT("LogoDisplayTime is " + std::to_string(interval));
    // Zero has to end here: the constructor takes 0 as "no timer", and the logo would stay until
    // closed by hand.
    if (interval == 0)
        return 0;
    MergeLogo logo(owner, interval);
    logo.setFocus();
    return ShowModal(logo);
}

int MergeLogo::showAbout(QWidget* owner) {
    TRACE_FUNCTION("MergeLogo::showAbout(QWidget*)");
    MergeLogo logo(owner, 0);
    logo.setFocus();
    return ShowModal(logo);
}

MergeLogo::MergeLogo(QWidget* owner, int logoInterval) : QDialog(owner) {
    TRACE_FUNCTION("MergeLogo::MergeLogo(QWidget*,int)");
    // A dialog border: title bar and system menu, not sizable.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setObjectName(QStringLiteral("MergeLogo"));

    // One column from the top, each at its own size, centred.
    canvas_ = new QWidget(this);
    auto* column = new QVBoxLayout(canvas_);
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(2);
    bitmapCanvas_ = new QLabel;
    QFont productFont = smallFont(8);
    productText_ = textLine(137, productFont);
    QFont noticeFont = smallFont(6);
    // Five notices, so string ids 138 to 142 in order.
    for (size_t i = 0; i < noticeTexts_.size(); ++i)
        noticeTexts_[i] = textLine(138 + static_cast<int>(i), noticeFont);
    pbOk_ = new QPushButton(QString::fromUtf8(LoadString(121)));

    setWindowTitle(QString::fromUtf8(LoadString(118)));
    auto* client = new QVBoxLayout(this);
    client->setContentsMargins(0, 0, 0, 0);
    // Holds the dialog at its layout's size hint, so the user cannot resize it.
    client->setSizeConstraint(QLayout::SetFixedSize);
    client->addWidget(canvas_);

    // Must come before the two lines below, which take the picture and its size from fBitmap_.
    loadImageFile();
    bitmapCanvas_->setPixmap(fBitmap_);
    bitmapCanvas_->setFixedSize(fBitmap_.size());

    column->addWidget(bitmapCanvas_, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(productText_, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    for (QLabel* notice : noticeTexts_)
        column->addWidget(notice, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(pbOk_, 0, Qt::AlignHCenter);

    pbOk_->setDefault(true);
    pbOk_->setAutoDefault(true);
    connect(pbOk_, &QPushButton::clicked, this, [this] { command(1); });

    // Centred on the screen, as small as its contents.
    adjustSize();
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    QRect desktop = screen ? screen->geometry() : QRect();
    QSize size = sizeHint();
    // Adding the screen's origin matters when it is not 0: on a screen 1920 wide starting at x
    // 1920, a window 400 wide goes to 1920 + 760 = 2680.
    setGeometry(desktop.x() + (desktop.width() - size.width()) / 2,
                desktop.y() + (desktop.height() - size.height()) / 2, size.width(), size.height());

    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { logoIntervalExpired(); });
    if (logoInterval > 0)
        timer_.start(logoInterval);
}

bool MergeLogo::command(int id) {
    TRACE_FUNCTION("MergeLogo::command(int)");
    if (id == 1) {
        timer_.stop();
        done(0);
    }
    return false;
}

void MergeLogo::logoIntervalExpired() {
    TRACE_FUNCTION("MergeLogo::logoIntervalExpired()");
    timer_.stop();
    done(0);
}

// QDialog's reject, reached by Escape or the title bar, also comes through this override, with
// result 0.
void MergeLogo::done(int result) {
    timer_.stop();
    QDialog::done(result);
}

QSize MergeLogo::bitmapSize() const {
    return fBitmap_.size();
}

void MergeLogo::loadImageFile() {
    TRACE_FUNCTION("MergeLogo::loadImageFile()");
    fBitmap_ = QPixmap(QStringLiteral(":/vxmerge/logo.png"));
}
