// The Set Colors dialog and the colour-help window, driven in-process: list rows selected, buttons
// pressed, list items entered by key and by double click.
#include "merge/dialogs/ActualColorsDlg.h"
#include "merge/dialogs/SetColorsDlg.h"

#include "merge/engine/UserOptions.h"
#include "merge/toolkit/ColourCodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>

namespace {
// Drives the colour dialogs through their own widgets and checks both what they show and what
// reaches the global colour settings. Eight role colours live in uoUserOptions.lColour and the
// ninth, the conflict foreground, in conflictColour. The fixture resets both around each test,
// open() builds a dialog from whatever they hold at that moment, and choose() selects a role and
// then its colour. samples() reads the 18 sample labels back for comparison with
// expectedSamples(), which works out the same grid from a colour table. Globals must therefore be
// set before open(), and the other helpers work only after it.
constexpr uint8_t kRed = 2, kGreen = 4, kCyan = 5, kBlack = 7, kPaleGray = 15;
// A table unlike the defaults in every role.
constexpr uint8_t kCustom[8] = {2, 3, 4, 9, 10, 13, 14, 15};

// The two colours of one sample label, without alpha. The defaulted comparison lets whole grids be
// compared in one expectation.
struct SampleColours {
    QRgb foreground, background;
    bool operator==(const SampleColours&) const = default;
};

// The colours are process-wide globals, so they are reset both before and after each test;
// otherwise a test that presses OK would pass its colours on to the next.
class SetColorsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        uoUserOptions = DefaultUserOptions();
        conflictColour = kDefaultConflictColour;
    }
    void TearDown() override {
        dialog.reset();
        uoUserOptions = DefaultUserOptions();
        conflictColour = kDefaultConflictColour;
    }

    // A dialog over the current options, shown (not modally) so that its lists are laid out.
    SetColorsDlg& open() {
        // A repeated call replaces the previous dialog, so pointers to its lists and the reference
        // returned earlier become invalid. The new dialog starts from the globals, not from the
        // old dialog's working colours.
        dialog = std::make_unique<SetColorsDlg>(nullptr);
        dialog->show();
        QApplication::processEvents();
        return *dialog;
    }

    // Index i stands for row i / 3 and column i % 3, the same numbering that expectedSamples()
    // uses.
    std::array<SampleColours, 18> samples() const {
        std::array<SampleColours, 18> colours;
        for (size_t i = 0; i < colours.size(); ++i) {
            const QPalette palette = dialog->samples[i]->palette();
            // QColor::rgb() sets the alpha byte to 0xFF; the mask removes it so that only red,
            // green and blue are compared.
            colours[i] = {palette.color(QPalette::WindowText).rgb() & 0xFFFFFF,
                          palette.color(QPalette::Window).rgb() & 0xFFFFFF};
        }
        return colours;
    }

    // What the samples must show for colour table `table` and conflict colour `conflict`: row r
    // in role r's colour (the last row in the conflict colour), column c on role 5 + c's colour.
    static std::array<SampleColours, 18>
    expectedSamples(const uint8_t* table, uint8_t conflict = kDefaultConflictColour) {
        std::array<SampleColours, 18> colours;
        // For example, sample 13 is row 4, column 1: foreground table[4] on background table[6].
        // Sample 16 is row 5, past the last table foreground, so it takes the conflict colour on
        // the same table[6].
        for (int i = 0; i < 18; ++i)
            colours[i] = {ColourRgb(i < 15 ? table[i / 3] : conflict), ColourRgb(table[5 + i % 3])};
        return colours;
    }

    // The role must be selected first, because a colour is given to the role that is current at
    // that moment. Roles 0 to 7 index the colour table and role 8 is the conflict foreground; the
    // colour's row is its code.
    void choose(int role, int colour) {
        dialog->colorsUsed->setCurrentRow(role);
        dialog->possibleColors->setCurrentRow(colour);
    }

    QString colourShown() const { return dialog->possibleColors->currentItem()->text(); }

    // Copies the built-in array into a std::array, which compares by value where the array itself
    // would not.
    std::array<uint8_t, 8> stored() const {
        std::array<uint8_t, 8> colours;
        std::copy(std::begin(uoUserOptions.lColour), std::end(uoUserOptions.lColour),
                  colours.begin());
        return colours;
    }

    // Null until open() is called; the helpers use it without a check.
    std::unique_ptr<SetColorsDlg> dialog;
};

TEST_F(SetColorsTest, OpensWithTheFirstRoleAndItsColourAndTheSamplesInTheTable) {
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Set Colors"));
    EXPECT_EQ(dialog->colorsUsed->count(), 9);
    EXPECT_EQ(dialog->colorsUsed->item(8)->text(), QStringLiteral("conflict foreground"));
    EXPECT_EQ(dialog->possibleColors->count(), 16);
    EXPECT_EQ(dialog->colorsUsed->currentRow(), 0);
    EXPECT_EQ(dialog->colorsUsed->currentItem()->text(), QStringLiteral("matched foreground #1"));
    EXPECT_EQ(colourShown(), QStringLiteral("Blue"));
    EXPECT_EQ(samples(), expectedSamples(lDefColour));
    EXPECT_EQ(dialog->samples[0]->text(), QStringLiteral("Sample    "));
    // All nine roles are in view at once, and every name in each list is whole.
    for (QListWidget* list : {dialog->colorsUsed, dialog->possibleColors}) {
        // Only the first of the sixteen colour names has to be in view, so that list may scroll
        // vertically; neither list may need to scroll sideways.
        const int whole = list == dialog->colorsUsed ? 9 : 1;
        for (int row = 0; row < whole; ++row)
            EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(row))))
                << "row " << row;
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    }
}

// The grid on screen: samples of one foreground role share a row, samples of one background role
// share a column, rows from top to bottom and columns from left to right.
TEST_F(SetColorsTest, SamplesStandInAGridOfRolesOnScreen) {
    open();
    for (int i = 0; i < 18; ++i) {
        const QPoint place = dialog->samples[i]->geometry().topLeft();
        // Integer division finds the first sample of the row: for i = 11, 11 / 3 * 3 is 9. The top
        // of its column is 11 % 3 = 2.
        const QPoint first = dialog->samples[i / 3 * 3]->geometry().topLeft();
        const QPoint top = dialog->samples[i % 3]->geometry().topLeft();
        EXPECT_EQ(place.y(), first.y()) << "sample " << i;
        EXPECT_EQ(place.x(), top.x()) << "sample " << i;
        if (i % 3 != 0) {
            EXPECT_GT(place.x(), dialog->samples[i - 1]->geometry().right()) << "sample " << i;
        }
        // Rows only have to start lower than the row above, while columns must begin beyond the
        // right edge of their neighbour.
        if (i >= 3) {
            EXPECT_GT(place.y(), dialog->samples[i - 3]->geometry().top()) << "sample " << i;
        }
    }
}

// A colour for a role changes only the samples that show the role: a background role its column,
// a foreground role its row.
TEST_F(SetColorsTest, AColourChangesTheSamplesOfItsRoleOnly) {
    // The set holds the indexes of the samples that must change. Role 6 is column 6 - 5 = 1, hence
    // 1, 4, 7 and so on up to 16; role 4 is row 4, hence 12 to 14; the conflict role is the last
    // row, 15 to 17.
    struct Case {
        const char* name;
        int role;
        uint8_t colour;
        std::set<int> changed;
    };
    const Case cases[] = {
        {"file B background red", 6, kRed, {1, 4, 7, 10, 13, 16}},
        {"file A background black", 5, kBlack, {0, 3, 6, 9, 12, 15}},
        {"matched background pale gray", 7, kPaleGray, {2, 5, 8, 11, 14, 17}},
        {"unmatched foreground green", 4, kGreen, {12, 13, 14}},
        {"matched foreground #1 red", 0, kRed, {0, 1, 2}},
        {"conflict foreground cyan", 8, kCyan, {15, 16, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        const std::array<SampleColours, 18> before = samples();
        choose(c.role, c.colour);
        // The selection alone updates the working colours, before any button is pressed.
        EXPECT_EQ(dialog->newColors[c.role], c.colour);
        const std::array<SampleColours, 18> after = samples();
        for (int i = 0; i < 18; ++i) {
            if (!c.changed.count(i)) {
                EXPECT_EQ(after[i], before[i]) << "sample " << i;
                continue;
            }
            // Only roles 5 to 7 are backgrounds. Role 8 comes after them in the list but colours a
            // foreground, so a test for 5 and above would misjudge it.
            const bool background = c.role >= 5 && c.role < 8;
            EXPECT_EQ(background ? after[i].background : after[i].foreground, ColourRgb(c.colour))
                << "sample " << i;
            // The half of the sample that does not belong to the role must keep its earlier
            // colour.
            EXPECT_EQ(background ? after[i].foreground : after[i].background,
                      background ? before[i].foreground : before[i].background)
                << "sample " << i;
        }
        // Nothing is stored before OK.
        EXPECT_EQ(c.role < 8 ? uoUserOptions.lColour[c.role] : conflictColour,
                  c.role < 8 ? lDefColour[c.role] : kDefaultConflictColour);
    }
}

TEST_F(SetColorsTest, ChoosingARoleShowsItsWorkingColour) {
    open();
    dialog->colorsUsed->setCurrentRow(6);
    EXPECT_EQ(colourShown(), QStringLiteral("Cyan"));
    choose(6, kRed);
    // Leaving role 6 and returning makes the dialog select the colour again from its working copy;
    // without the detour, Red would merely still be selected from the click.
    dialog->colorsUsed->setCurrentRow(0);
    dialog->colorsUsed->setCurrentRow(6);
    EXPECT_EQ(colourShown(), QStringLiteral("Red"));
}

TEST_F(SetColorsTest, CancelLeavesTheColoursAfterChangesAndAfterDefaults) {
    for (bool defaults : {false, true}) {
        SCOPED_TRACE(defaults ? "after Defaults" : "after changes");
        // Starts from colours that differ from the defaults, so a Cancel that wrongly kept the
        // result of Defaults would show up in the comparison.
        CopyColours(kCustom, uoUserOptions.lColour);
        conflictColour = kCyan;
        const std::array<uint8_t, 8> before = stored();
        open();
        choose(6, kRed);
        choose(8, kGreen);
        if (defaults)
            dialog->pbDefaults->click();
        dialog->pbCancel->click();
        EXPECT_EQ(dialog->result(), 0);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(conflictColour, kCyan);
    }
}

TEST_F(SetColorsTest, DefaultsShowTheDefaultTableAndTheSelectedRolesDefault) {
    CopyColours(kCustom, uoUserOptions.lColour);
    conflictColour = kCyan;
    open();
    EXPECT_EQ(samples(), expectedSamples(kCustom, kCyan));
    choose(6, kRed);
    dialog->pbDefaults->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(samples(), expectedSamples(lDefColour));
    // Role 6 is still selected after Defaults, and the colour list has moved from Red to that
    // role's default.
    EXPECT_EQ(colourShown(), QStringLiteral("Cyan"));
    // Defaults changes only the working colours; the stored table keeps its custom entry until OK
    // is pressed.
    EXPECT_EQ(uoUserOptions.lColour[6], kCustom[6]);
    dialog->pbOk->click();
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_TRUE(std::equal(std::begin(lDefColour), std::end(lDefColour), stored().begin()));
    EXPECT_EQ(conflictColour, kDefaultConflictColour);
}

TEST_F(SetColorsTest, OkStoresAllNineWorkingColours) {
    CopyColours(kCustom, uoUserOptions.lColour);
    open();
    choose(6, kRed);
    choose(0, kCyan);
    choose(8, kGreen);
    dialog->pbOk->click();
    EXPECT_EQ(dialog->result(), 1);
    // The custom table with entry 0 replaced by cyan and entry 6 by red; the other six must come
    // through unchanged. The choice for role 8 goes to conflictColour instead.
    const std::array<uint8_t, 8> expected = {kCyan, 3, 4, 9, 10, 13, kRed, 15};
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(conflictColour, kGreen);
}

// Enter and a double click in either list act as OK; a single click only selects.
TEST_F(SetColorsTest, EnterOrDoubleClickInAListActsAsOk) {
    // The key goes to the list itself, whereas mouse events must go to its viewport, the widget
    // that receives them in a Qt item view.
    auto enterKey = [](QListWidget* list, QListWidgetItem* item) {
        list->setCurrentItem(item);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(list, &key);
    };
    auto doubleClick = [](QListWidget* list, QListWidgetItem* item) {
        // visualItemRect() is in viewport coordinates, which is also what the local position of
        // the mouse events needs.
        const QPointF at = list->visualItemRect(item).center();
        auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent mouse(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &mouse);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        // The first click only selects.
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->currentItem(), item);
        // Qt delivers the second press of a double click as MouseButtonDblClick, so no further
        // press is sent. The final release arrives after the dialog has closed, but the list still
        // exists because the fixture owns the dialog.
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    };
    using Act = std::function<void(QListWidget*, QListWidgetItem*)>;
    const std::pair<const char*, Act> acts[] = {{"Enter", enterKey}, {"double click", doubleClick}};
    for (const auto& [how, act] : acts) {
        for (bool colourList : {false, true}) {
            SCOPED_TRACE(std::string(how) + (colourList ? " in colours" : " in roles"));
            // The previous round ended in OK and stored its colours, so the defaults are put back
            // before the next dialog reads them.
            uoUserOptions = DefaultUserOptions();
            open();
            // Leaves role 5 selected with Green as its working colour. Entering Red in the colour
            // list then replaces Green, while entering role 0 in the role list only moves the
            // selection and role 5 keeps Green.
            choose(5, kGreen);
            QListWidget* list = colourList ? dialog->possibleColors : dialog->colorsUsed;
            QListWidgetItem* item = colourList ? list->item(kRed) : list->item(0);
            act(list, item);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(dialog->result(), 1);
            EXPECT_EQ(uoUserOptions.lColour[5], colourList ? kRed : kGreen);
            // Moving to role 0 must not give it the colour that was selected for role 5.
            EXPECT_EQ(uoUserOptions.lColour[0], lDefColour[0]);
        }
    }
}

// Codes come from the profile: a code above 15 counts by its low four bits.
TEST_F(SetColorsTest, CodesAboveFifteenCountByTheirLowBits) {
    // 0x12 & 0x0F is 2 and 0xF4 & 0x0F is 4, the codes kRed and kGreen. Sample 0 shows exactly
    // these two roles, 0 as foreground and 5 as background.
    uoUserOptions.lColour[0] = 0x12; // red
    uoUserOptions.lColour[5] = 0xF4; // green
    open();
    EXPECT_EQ(colourShown(), QStringLiteral("Red"));
    EXPECT_EQ(samples()[0], (SampleColours{ColourRgb(kRed), ColourRgb(kGreen)}));
    ActualColorsDlg help(nullptr);
    EXPECT_EQ(help.colourNames[0]->text(), QStringLiteral("Red"));
    EXPECT_EQ(help.colourNames[5]->text(), QStringLiteral("Green"));
}

// Runs without the fixture, so it sets the default options itself.
TEST(ActualColorsTest, ShowsTheNameOfEachRolesColourAndOkEndsIt) {
    uoUserOptions = DefaultUserOptions();
    ActualColorsDlg dialog(nullptr);
    const char* expected[] = {"Blue",  "Dark Green", "Dark Pink", "Dark Gray",
                              "Black", "Yellow",     "Cyan",      "White"};
    for (int role = 0; role < 8; ++role) {
        QLabel* label = nullptr;
        // Labels are found by their helpId property, 171 for role 0 up to 178 for role 7. A label
        // without that property yields 0 and cannot match.
        for (QLabel* candidate : dialog.findChildren<QLabel*>())
            if (candidate->property("helpId").toInt() == 171 + role)
                label = candidate;
        ASSERT_NE(label, nullptr) << "role " << role;
        EXPECT_EQ(label->text().toStdString(), expected[role]) << "role " << role;
    }
    // Shown first, so that being hidden afterwards proves that OK closed it.
    dialog.show();
    dialog.pbOk->click();
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_FALSE(dialog.isVisible());
}
} // namespace
