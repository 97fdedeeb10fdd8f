// The logo and product information window: the product bitmap, a product line, five lines of
// notice and an OK button in one centred column. At start-up it is the logo, which closes by
// itself after the time the profile gives; from the Help menu it is the Product Information
// window, which stays until OK.
#pragma once
#include <QDialog>
#include <QTimer>

#include <array>

class QLabel;
class QPushButton;

class MergeLogo : public QDialog {
  public:
    // Shows the start-up logo, owned by `owner`, if the profile asks for it: the entry
    // "LogoDisplayTime" under "VXMERGE2" (added as "1600" when missing) gives the milliseconds
    // it stays. 0, or a value that does not start with a number, shows nothing; a negative
    // number shows the logo until OK. Returns the modal result (0), or 0 when nothing is shown.
    static int showLogo(QWidget* owner);

    // Shows the Product Information window, owned by `owner`, until OK. Returns the modal result
    // (0).
    static int showAbout(QWidget* owner);

    // Builds the window, centred on the screen; a positive `logoInterval` (milliseconds) starts
    // the timer that closes it. Only for showLogo and showAbout (and tests).
    MergeLogo(QWidget* owner, int logoInterval);

    // Command `id`: 1 (OK, also Enter) stops the timer and closes the window with result 0; other
    // ids do nothing. Returns false.
    bool command(int id);

    // The timer ran out: stops it and closes the window with result 0.
    void logoIntervalExpired();

    // Every way of closing stops the timer first, so that it never fires afterwards.
    void done(int result) override;

    // For tests: the timer, the bitmap and the OK button.
    const QTimer& timer() const { return timer_; }
    QSize bitmapSize() const;
    QPushButton* okButton() const { return pbOk_; }

  private:
    // Loads the product bitmap (365 x 146 pixels) into fBitmap_.
    void loadImageFile();

    QWidget* canvas_;
    QLabel* bitmapCanvas_;
    QPixmap fBitmap_;
    QLabel* productText_;
    std::array<QLabel*, 5> noticeTexts_;
    QPushButton* pbOk_;
    QTimer timer_;
};
