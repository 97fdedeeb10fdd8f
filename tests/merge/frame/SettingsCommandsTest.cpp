// The settings commands of the frame: colours, font and tab equivalent, their effect on the views
// and on the options record, and the colour-help window behind the help's application link.
#include "FrameFixture.h"
#include "merge/dialogs/ActualColorsDlg.h"
#include "merge/dialogs/SetColorsDlg.h"
#include "merge/dialogs/TabDialog.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/frame/StoredOptions.h"
#include "merge/toolkit/ColourCodes.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/toolkit/DisplayFont.h"
#include "merge/toolkit/PointSize.h"
#include "merge/views/BarCanvas.h"
#include "merge/views/PrintableLine.h"
#include "merge/views/TextCanvas.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr uint8_t kRed = 2, kPaleGray = 15;

class SettingsTest : public FrameTest {
  protected:
    void TearDown() override {
        FrameTest::TearDown();
        uoUserOptions = DefaultUserOptions();
    }

    // Every dialog is answered by `handler`; the owner of each is recorded, as the dialog itself
    // is gone once the command returns.
    void answerWith(std::function<int(QDialog&)> handler) {
        dialogAnswer = [this, handler](QDialog& dialog) {
            owners.push_back(dialog.parentWidget());
            return handler(dialog);
        };
    }
    std::vector<QWidget*> owners;

    // Answers the Set Colors dialog: `role` gets `colour`, then OK.
    void answerColours(int role, uint8_t colour) {
        answerWith([role, colour](QDialog& dialog) {
            auto& colours = dynamic_cast<SetColorsDlg&>(dialog);
            colours.colorsUsed->setCurrentRow(role);
            colours.possibleColors->setCurrentRow(colour);
            colours.pbOk->click();
            return colours.result();
        });
    }

    // Answers the tab dialog: types `text` into the spin button and presses `button`.
    void answerTab(const QString& text, int button, int* shown = nullptr) {
        answerWith([text, button, shown](QDialog& dialog) {
            auto& tab = dynamic_cast<TabDialog&>(dialog);
            if (shown)
                *shown = tab.tabValue->value();
            if (!text.isNull())
                tab.tabValue->findChild<QLineEdit*>()->setText(text);
            (button == 1 ? tab.pbOk : tab.pbCancel)->click();
            return tab.result();
        });
    }

    // The display text of line `lt`.
    static std::string displayLine(LineIndex lt) {
        ColourCode fg, bg;
        const int32_t length = PrintableLine(lt, 1, &fg, &bg);
        return std::string(pWriteLine, static_cast<size_t>(length));
    }

    bool barHas(ColourCode colour) const {
        const std::vector<BarCanvas::Graphic>& graphics = frame->barCanvas->graphics();
        return std::any_of(graphics.begin(), graphics.end(),
                           [colour](const BarCanvas::Graphic& g) { return g.colour == colour; });
    }
};

// A file A line of its own, so that the bar shows file A's background colour.
const std::string kA = Lines({"same", "only in a", "end"});
const std::string kB = Lines({"same", "end"});

TEST_F(SettingsTest, ColoursAfterOkReachTheTitleLineAndTheBar) {
    open(kA, kB);
    EXPECT_TRUE(barHas(lDefColour[ROLE_BACK_A]));

    answerColours(ROLE_BACK_A, kRed);
    frame->command(MID_SET_COLORS);
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[0], frame.get());
    EXPECT_EQ(uoUserOptions.lColour[ROLE_BACK_A], kRed);
    EXPECT_TRUE(barHas(kRed));
    EXPECT_FALSE(barHas(lDefColour[ROLE_BACK_A]));

    answerColours(ROLE_BACK_MATCHED, kPaleGray); // the composite is shown
    frame->command(MID_SET_COLORS);
    EXPECT_EQ(frame->staticText->palette().color(QPalette::Window).rgb() & 0xFFFFFF,
              ColourRgb(kPaleGray));
}

// The help's application link opens the colour-help window, owned by the frame, with the colours
// in use.
TEST_F(SettingsTest, HelpLinkOpensTheColourHelpWindow) {
    open(kA, kB);
    uoUserOptions.lColour[ROLE_BACK_B] = kRed;
    std::string shown;
    answerWith([&shown](QDialog& dialog) {
        auto& help = dynamic_cast<ActualColorsDlg&>(dialog);
        shown = help.colourNames[ROLE_BACK_B]->text().toStdString();
        help.pbOk->click();
        return help.result();
    });
    EXPECT_FALSE(frame->hyperlinkSelect());
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[0], frame.get());
    EXPECT_EQ(shown, "Red");
}

// One line "a<tab>b" in both files. The tab width decides the display line and the widest line.
TEST_F(SettingsTest, TabDialogSetsTheWidthTheViewsUse) {
    struct Case {
        const char* name;
        int32_t stored;   // cbTab before the command
        QString typed;    // typed into the spin button, not confirmed; null: nothing typed
        int button;       // 1 OK, 2 Cancel
        int shown;        // the value the dialog opens with
        int32_t cbTab;    // cbTab afterwards
        std::string text; // the display text of the line (after the prefix)
        int32_t maxLength;
    };
    const std::string spaces511(511, ' ');
    const Case cases[] = {
        {"default, unchanged", 4, {}, 1, 4, 4, "a    b", 13},
        {"0 hides tabs", 4, QStringLiteral("0"), 1, 4, 0, "ab", 9},
        {"511 blanks", 4, QStringLiteral("511"), 1, 4, 511, "a" + spaces511 + "b", 520},
        {"Cancel keeps the width", 4, QStringLiteral("9"), 2, 4, 4, "a    b", 13},
        {"stored above the range opens clamped", 600, {}, 2, 511, 600, "", 512},
        {"stored below the range opens clamped", -3, QStringLiteral("2"), 1, 0, 2, "a  b", 11},
    };
    open(Lines({"a\tb"}), Lines({"a\tb"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uoUserOptions.cbTab = c.stored;
        frame->CalcMaxLength();
        frame->textCanvas->showFile(false);
        owners.clear();
        int shown = -1;
        answerTab(c.typed, c.button, &shown);
        frame->command(MID_SET_TAB);
        ASSERT_EQ(owners.size(), 1u);
        EXPECT_EQ(owners[0], frame.get());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(uoUserOptions.cbTab, c.cbTab);
        if (!c.text.empty()) {
            const std::string line = displayLine(ltLineNext[0]);
            EXPECT_EQ(line.substr(PrintablePrefixLength()), c.text);
            EXPECT_EQ(lMaxLength, c.maxLength);
            // The horizontal range follows the widest line, as the font draws it.
            EXPECT_EQ(frame->textCanvas->minWidth,
                      std::ceil(lMaxLength * frame->textCanvas->columnWidth));
        }
    }
}

// Font: a fixed-width font chosen in the font dialog reaches the view and the options; the tables
// stay, so an exclusion made before the change survives it. Cancel applies the font shown.
TEST_F(SettingsTest, FontChangeKeepsTheCompositeAndResetsTheView) {
    open(kA, kB, 2);
    const LineIndex excluded = ltLineNext[0];
    fFlag[excluded] |= FLAG_EXCLUDED;
    lExcluded = 1;
    fCompositeChanged = true;
    titles[COMPOSITE] = frame->compChangedTitle;
    frame->command(MID_NEXT_BLOCK);

    QFont chosen;
    answerWith([&chosen](QDialog& dialog) {
        auto& fonts = dynamic_cast<QFontDialog&>(dialog);
        EXPECT_EQ(fonts.windowTitle(), QStringLiteral("Set Font"));
        EXPECT_TRUE(fonts.testOption(QFontDialog::MonospacedFonts));
        QFont font = fonts.currentFont();
        font.setPointSize(17);
        fonts.setCurrentFont(font);
        dialog.done(QDialog::Accepted); // through QDialog: public there
        chosen = fonts.selectedFont();
        return fonts.result();
    });
    frame->command(MID_SET_FONT);
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(frame->textCanvas->font().family(), chosen.family());
    EXPECT_EQ(uoUserOptions.sPointSize, chosen.pointSize());
    EXPECT_EQ(std::string(uoUserOptions.szFacename), chosen.family().toStdString());
    EXPECT_TRUE(fTablesValid);
    EXPECT_TRUE(fFlag[excluded] & FLAG_EXCLUDED);
    EXPECT_EQ(lExcluded, 1);
    EXPECT_TRUE(fCompositeChanged);
    EXPECT_EQ(frame->staticText->text().toStdString(), "Composite (EDITED)");
    EXPECT_EQ(markerRow(), 0);
    EXPECT_EQ(ltViewTopLine, ltLineNext[0]);

    // Cancel: the font shown stays.
    const QFont before = frame->textCanvas->font();
    answerWith([](QDialog& dialog) {
        auto& fonts = dynamic_cast<QFontDialog&>(dialog);
        QFont other = fonts.currentFont();
        other.setPointSize(9);
        fonts.setCurrentFont(other);
        dialog.done(QDialog::Rejected);
        return fonts.result();
    });
    frame->command(MID_SET_FONT);
    EXPECT_EQ(frame->textCanvas->font(), before);
    EXPECT_EQ(uoUserOptions.sPointSize, chosen.pointSize());
    EXPECT_TRUE(fFlag[excluded] & FLAG_EXCLUDED);
}

// The view shows the font the record keeps, as the next start will: a size typed beyond the
// dialog's range (its size field takes three digits, up to 999) is used at 512 points, and a style,
// weight or effect chosen in the dialog, which the record cannot keep, is not used either (an
// oblique font would hide the italic of marked lines).
TEST_F(SettingsTest, ChosenFontIsShownAsTheRecordKeepsIt) {
    open(kA, kB);
    struct Case {
        const char* name;
        int points;
        bool slanted; // the chosen font is italic, bold, underlined and struck out
        int shown;
    } cases[] = {
        {"regular", 14, false, 14},
        {"beyond the range", 999, false, kMaxPointSize},
        {"slanted and bold", 14, true, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerWith([&c](QDialog& dialog) {
            auto& fonts = dynamic_cast<QFontDialog&>(dialog);
            QFont font = fonts.currentFont();
            font.setPointSize(c.points);
            font.setItalic(c.slanted);
            font.setBold(c.slanted);
            font.setUnderline(c.slanted);
            font.setStrikeOut(c.slanted);
            fonts.setCurrentFont(font);
            dialog.done(QDialog::Accepted);
            EXPECT_EQ(fonts.selectedFont().pointSize(), c.points); // as the dialog gives it
            return fonts.result();
        });
        frame->command(MID_SET_FONT);
        const QFont shown = frame->textCanvas->font();
        EXPECT_EQ(uoUserOptions.sPointSize, c.shown);
        EXPECT_EQ(shown.pointSize(), c.shown);
        EXPECT_FALSE(shown.italic());
        EXPECT_EQ(shown.weight(), QFont::Normal);
        EXPECT_FALSE(shown.underline());
        EXPECT_FALSE(shown.strikeOut());
        EXPECT_EQ(shown, DisplayFont(uoUserOptions.szFacename, uoUserOptions.sPointSize));
        EXPECT_TRUE(frame->textCanvas->markFont.italic());
    }
}

// The font dialog lists fixed-width families only, from the moment it opens, and preselects the
// regular style of the family shown and of every family chosen in it (a style the record cannot
// keep, and an italic one would hide the italic of marked lines).
TEST_F(SettingsTest, FontDialogOffersFixedWidthFamiliesInTheirRegularStyle) {
    open(kA, kB);
    auto isRegular = [](const QFont& font) {
        return font.style() == QFont::StyleNormal && font.weight() == QFont::Normal;
    };
    int families = 0;
    answerWith([&](QDialog& dialog) {
        auto& fonts = dynamic_cast<QFontDialog&>(dialog);
        QListView* familyList = fonts.findChildren<QListView*>().value(0);
        EXPECT_NE(familyList, nullptr);
        if (!familyList)
            return int(QDialog::Rejected);
        QAbstractItemModel& model = *familyList->model();
        families = model.rowCount();
        EXPECT_TRUE(isRegular(fonts.currentFont())) << fonts.currentFont().toString().toStdString();
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString family = model.index(row, 0).data().toString();
            SCOPED_TRACE(family.toStdString());
            EXPECT_TRUE(QFontDatabase::isFixedPitch(family));
            familyList->setCurrentIndex(model.index(row, 0));
            QCoreApplication::processEvents();
            EXPECT_EQ(fonts.currentFont().family(), family);
            EXPECT_TRUE(isRegular(fonts.currentFont()))
                << fonts.currentFont().toString().toStdString();
        }
        return int(QDialog::Rejected);
    });
    frame->command(MID_SET_FONT);
    EXPECT_GT(families, 0);
}

// Choices made in the dialogs are in the record the next run reads.
TEST_F(SettingsTest, ChoicesSurviveARestart) {
    open(kA, kB);
    answerColours(ROLE_BACK_B, kRed);
    frame->command(MID_SET_COLORS);
    answerTab(QStringLiteral("7"), 1);
    frame->command(MID_SET_TAB);
    std::strcpy(uoUserOptions.szFacename, "Mono");
    uoUserOptions.sPointSize = 11;
    const OptionsImage changed = OptionsToImage(uoUserOptions);
    WriteUserOptions();

    uoUserOptions = DefaultUserOptions();
    ReadUserOptions();
    EXPECT_EQ(OptionsToImage(uoUserOptions), changed);
    EXPECT_EQ(uoUserOptions.lColour[ROLE_BACK_B], kRed);
    EXPECT_EQ(uoUserOptions.cbTab, 7);
}
} // namespace
