// The start-up logo and the Product Information window, driven through the modal-dialog seam.
#include "merge/frame/MergeLogo.h"
#include "merge/toolkit/ModalDialog.h"
#include "merge/toolkit/Profile.h"
#include "merge/toolkit/StringTable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <optional>

namespace {
// What the seam saw of a logo when it was shown.
struct Shown {
    bool timerRunning = false;
    int interval = 0;
};

// Replaces the modal loop with a handler: it records the timer's state, lets the test's answer act
// on the logo, and returns the dialog's result. No event loop runs in the handler itself, so tests
// need not wait for the timer.
class MergeLogoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Each test gets its own empty directory, so no stored logo time carries over from another
        // test.
        Profile::SetPath(dir.filePath(QStringLiteral("vxmerge.ini")));
        previous = SetModalDialogHandler([this](QDialog& dialog) {
            auto* logo = dynamic_cast<MergeLogo*>(&dialog);
            EXPECT_NE(logo, nullptr);
            // EXPECT_NE does not leave the handler, so a dialog of another type has to be turned
            // away here before it is dereferenced.
            if (!logo)
                return -1;
            // Taken before the answer runs, because an answer may close the logo and stop its
            // timer.
            shown = Shown{logo->timer().isActive(), logo->timer().interval()};
            if (answer)
                answer(*logo);
            return logo->result();
        });
    }
    // The installed handler captures this fixture, so it must not outlive the test.
    void TearDown() override { SetModalDialogHandler(previous); }

    void storeLogoTime(const char* value) {
        Profile::WriteText(QStringLiteral("VXMERGE2"), QStringLiteral("LogoDisplayTime"),
                           QString::fromUtf8(value));
    }

    QTemporaryDir dir;
    ModalDialogHandler previous;
    // Empty means that no logo was shown, which differs from a logo shown without a timer.
    std::optional<Shown> shown;
    std::function<void(MergeLogo&)> answer;
};

TEST_F(MergeLogoTest, MissingLogoTimeIsCreatedAsPlainText) {
    EXPECT_EQ(MergeLogo::showLogo(nullptr), 0);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->timerRunning);
    EXPECT_EQ(shown->interval, 1600);

    // Reads the raw file, not the Profile functions, to check the section and the value as they
    // are written on disk.
    QFile ini(Profile::Path());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("[VXMERGE2]")) << text.toStdString();
    EXPECT_TRUE(text.contains("LogoDisplayTime=1600")) << text.toStdString();
}

TEST_F(MergeLogoTest, LogoTimeFromTheProfile) {
    struct Case {
        const char* stored;
        bool logo;
        bool timer;
        int interval;
    };
    // Text that yields zero, such as "abc" or "-0", shows no logo. A negative number shows it
    // without a timer. Leading blanks, a plus sign and trailing letters are accepted, so "250ms"
    // gives 250, and a number too large for an int is held at INT_MAX.
    const Case cases[] = {
        {"0", false, false, 0},    {"abc", false, false, 0},
        {"", false, false, 0},     {"-0", false, false, 0},
        {"250", true, true, 250},  {"250ms", true, true, 250},
        {" +75", true, true, 75},  {"-1", true, false, 0},
        {"-5000", true, false, 0}, {"99999999999", true, true, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        storeLogoTime(c.stored);
        // Without the reset, a case that shows no logo would still see the previous case's record.
        shown.reset();
        EXPECT_EQ(MergeLogo::showLogo(nullptr), 0);
        ASSERT_EQ(shown.has_value(), c.logo);
        if (!c.logo)
            continue;
        EXPECT_EQ(shown->timerRunning, c.timer);
        if (c.timer) {
            EXPECT_EQ(shown->interval, c.interval);
        }
    }
    // The last case is still stored with all its digits: the limit applies to the timer's interval
    // and is not written back.
    EXPECT_EQ(Profile::Read(QStringLiteral("VXMERGE2"), QStringLiteral("LogoDisplayTime")),
              QByteArray("99999999999"))
        << "an existing value is left as it is";
}

TEST_F(MergeLogoTest, OkAndTheTimerCloseTheWindowAndStopTheTimer) {
    bool stoppedByOk = false;
    answer = [&](MergeLogo& logo) {
        logo.okButton()->click();
        stoppedByOk = !logo.timer().isActive() && !logo.isVisible();
    };
    // A positive time makes the timer run in all three parts, so finding it stopped afterwards
    // means that the close did it.
    storeLogoTime("60000");
    EXPECT_EQ(MergeLogo::showLogo(nullptr), 0);
    EXPECT_TRUE(stoppedByOk);

    bool stoppedByTimer = false;
    answer = [&](MergeLogo& logo) {
        // Calls the expiry handler directly instead of waiting a minute.
        logo.logoIntervalExpired();
        stoppedByTimer = !logo.timer().isActive();
    };
    EXPECT_EQ(MergeLogo::showLogo(nullptr), 0);
    EXPECT_TRUE(stoppedByTimer);

    bool stoppedByClose = false;
    answer = [&](MergeLogo& logo) {
        logo.reject(); // Escape or the close button
        stoppedByClose = !logo.timer().isActive();
    };
    EXPECT_EQ(MergeLogo::showLogo(nullptr), 0);
    EXPECT_TRUE(stoppedByClose);
}

TEST_F(MergeLogoTest, ProductInformationStaysUntilOk) {
    storeLogoTime("100"); // not read by the Help menu's window
    answer = [](MergeLogo& logo) {
        EXPECT_EQ(logo.windowTitle(), QStringLiteral("Product Information"));
        EXPECT_EQ(logo.bitmapSize(), QSize(365, 146)) << "the product bitmap is built in";
        EXPECT_TRUE(logo.okButton()->isDefault());
        EXPECT_EQ(logo.okButton()->text(), QStringLiteral("&OK"));
        // The product line and the five notices, in order.
        QStringList texts;
        // Labels without text are skipped, and the rest are compared as a list, so a changed order
        // fails as well as a missing text.
        for (QLabel* label : logo.findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
        QStringList expected;
        // Six consecutive strings: 137 is the product line, 138 to 142 are the notices.
        for (int id = 137; id <= 142; ++id)
            expected << QString::fromUtf8(LoadString(id));
        EXPECT_EQ(texts, expected);
        // Centred on the screen, whatever the size of its contents.
        QRect screen = QGuiApplication::primaryScreen()->geometry();
        QRect window = logo.geometry();
        // One pixel of tolerance, since halving odd and even sizes in whole pixels can round
        // differently.
        EXPECT_LE(std::abs(window.center().x() - screen.center().x()), 1);
        EXPECT_LE(std::abs(window.center().y() - screen.center().y()), 1);
        // The window must be at least as wide as the 365 pixel bitmap.
        EXPECT_GE(window.width(), 365);
    };
    EXPECT_EQ(MergeLogo::showAbout(nullptr), 0);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->timerRunning);
}
} // namespace
