/*
 * Changes options the way a user does, through the dialog that the main window opens, and checks
 * what reaches the field, the view and the timer. ChangeOptions sets up the edits and the closing
 * click before it triggers the command, so by the time it returns the dialog has been answered and
 * the results can be read. One test calls ApplyOptions directly to catch what it throws, and
 * another reads the About box.
 */
#include "about/AboutBox.h"
#include "core/Exception.h"
#include "settings/GameOptionsDlg.h"
#include "settings/SelColorFrm.h"
#include "tests/ui/WindowFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>

namespace {

class OptionsCommandTest : public FieldTest
{
protected:
    // Opens the options dialog from the main window, lets Change edit it, then presses OK (or
    // Cancel).
    void ChangeOptions(const std::function<void(TGameOptionsDialog*)>& Change, bool Confirm = true)
    {
        WhenModal<TGameOptionsDialog>([Change, Confirm](TGameOptionsDialog* dialog) {
            Change(dialog);
            QTest::mouseClick(Confirm ? dialog->ButtonOk : dialog->ButtonCancel, Qt::LeftButton);
        });
        Window->ActionOptions->trigger();
    }

    static void ShowChapter(TGameOptionsDialog* Dialog, int Index)
    {
        Dialog->SetChapterIndex(Index);
    }

    template <class TWidget>
    static TWidget* Control(TGameOptionsDialog* Dialog, const char* Name)
    {
        auto* control = Dialog->findChild<TWidget*>(Name);
        // ASSERT_NE needs a function that returns void, so a wrong name is reported with
        // EXPECT_NE.
        EXPECT_NE(control, nullptr) << Name;
        return control;
    }

    static void Type(TGameOptionsDialog* Dialog, const char* Edit, const QString& Text)
    {
        auto* edit = Control<QLineEdit>(Dialog, Edit);
        // Without the selection the typed digits would be inserted into the old number. Key clicks
        // also raise textEdited, which setText does not.
        edit->selectAll();
        QTest::keyClicks(edit, Text);
    }
};

} // namespace

TEST_F(OptionsCommandTest, ChangedSpeedIsAppliedAtOnce)
{
    ChangeOptions([](TGameOptionsDialog* dialog) {
        ShowChapter(dialog, 2);
        Control<QSlider>(dialog, "TrackBarSpeed")->setValue(3);
    });
    EXPECT_EQ(Window->TrackBarSpeed->value(), 3);
    EXPECT_EQ(Window->Timer->interval(), 400);
}

TEST_F(OptionsCommandTest, GridSwitchFollowsTheDialog)
{
    ChangeOptions([](TGameOptionsDialog* dialog) {
        ShowChapter(dialog, 0);
        Control<QCheckBox>(dialog, "CheckBoxIsRaster")->click();
    });
    EXPECT_FALSE(Window->ActionRaster->isChecked());
    // At 8 pixels per cell, x = 7 is the last column of cell 0, where the grid line would be;
    // without the grid it shows the white cell. The mask drops the alpha byte.
    EXPECT_EQ(Window->PaintBox->grab().toImage().pixel(7, 3) & 0xFFFFFF, 0xFFFFFFu);
    ChangeOptions([](TGameOptionsDialog* dialog) {
        ShowChapter(dialog, 0);
        Control<QCheckBox>(dialog, "CheckBoxIsRaster")->click();
    });
    EXPECT_TRUE(Window->ActionRaster->isChecked());
}

TEST_F(OptionsCommandTest, ChangedSizeEmptiesTheFieldAndClipsTheSelection)
{
    SetCells({{5, 5}});
    Window->ActionSelectMode->trigger();
    Drag({30, 30}, {60, 60});
    ChangeOptions([](TGameOptionsDialog* dialog) {
        ShowChapter(dialog, 0);
        auto* square = Control<QCheckBox>(dialog, "CheckBoxSquareSize");
        // Width and height are to differ, so the square option must be off; a click toggles, hence
        // only when it is set.
        if (square->isChecked())
            square->click();
        Type(dialog, "EditWidth", "50");
        Type(dialog, "EditHeight", "40");
    });
    EXPECT_EQ(Window->Game().Size(), (TSize{50, 40}));
    EXPECT_EQ(Cell(5, 5), 0);
    EXPECT_EQ(Window->Selection(), (TRect{30, 30, 50, 40}));
    EXPECT_EQ(Panel(*Window, 0), "50x40");
    EXPECT_EQ(Window->PaintBox->size(), QSize(400, 320));

    ChangeOptions([](TGameOptionsDialog* dialog) {
        ShowChapter(dialog, 0);
        Type(dialog, "EditWidth", "20");
        Type(dialog, "EditHeight", "20");
    });
    // A 20 x 20 field holds no part of a selection that begins at 30, and -1 in all four places
    // means that nothing is selected.
    EXPECT_EQ(Window->Selection(), (TRect{-1, -1, -1, -1}));
}

TEST_F(OptionsCommandTest, ChangedColoursRecolourWithoutChangingCells)
{
    SetCells({{1, 1}});
    ChangeOptions([](TGameOptionsDialog* dialog) {
        ShowChapter(dialog, 0);
        auto* alive = dialog->findChild<TSelColorFrame*>("ColorFrameAlive");
        // A failed ASSERT leaves just this lambda; ChangeOptions still clicks OK, so the dialog
        // closes.
        ASSERT_NE(alive, nullptr);
        alive->SetSelectedColor(0x0000FF); // red
    });
    EXPECT_EQ(Cell(1, 1), 1);
    EXPECT_EQ(Window->Game().Colors()[1], 0x0000FF);
    // The options keep red in the low byte and QRgb keeps it in the high one, so 0x0000FF appears
    // as 0xFF0000. Cell (1, 1) covers pixels 8 to 15 both ways.
    EXPECT_EQ(Window->PaintBox->grab().toImage().pixel(8 + 2, 8 + 2) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(OptionsCommandTest, WrappingTakesEffectAtTheNextGeneration)
{
    // An upright blinker on the left edge turns flat around (0, 11): one new cell is at x = 1, the
    // other at x = -1, which wrapping makes 99.
    SetCells({{0, 10}, {0, 11}, {0, 12}});
    ChangeOptions([](TGameOptionsDialog* dialog) {
        ShowChapter(dialog, 2);
        Control<QCheckBox>(dialog, "CheckBoxIsWrapping")->click();
    });
    EXPECT_TRUE(Window->Game().Wrapping());
    Window->ActionStep->trigger();
    EXPECT_EQ(Cell(99, 11), 1); // born across the left edge
}

TEST_F(OptionsCommandTest, CancelLeavesEverythingAsItWas)
{
    SetCells({{2, 2}});
    const TGameOptions before = Window->Options();
    ChangeOptions(
        [](TGameOptionsDialog* dialog) {
            ShowChapter(dialog, 0);
            Type(dialog, "EditWidth", "20");
            Control<QCheckBox>(dialog, "CheckBoxIsRaster")->click();
        },
        false);
    EXPECT_TRUE(Window->Options() == before);
    EXPECT_EQ(Cell(2, 2), 1);
    EXPECT_TRUE(Window->ActionRaster->isChecked());
}

TEST_F(OptionsCommandTest, AboutShowsTheProgramsVersion)
{
    QStringList labels;
    WhenModal<TAboutDialog>([&labels](TAboutDialog* dialog) {
        // Read while the dialog is open; the checks follow outside, where the count of 4 also
        // shows that the dialog did open.
        labels << dialog->windowTitle() << dialog->LabelTitle->text()
               << dialog->LabelVersion->text() << dialog->LabelCopyright->text();
        QTest::mouseClick(dialog->ButtonOk, Qt::LeftButton);
    });
    Window->ActionAbout->trigger();
    ASSERT_EQ(labels.size(), 4);
    EXPECT_EQ(labels[0], "About");
    EXPECT_EQ(labels[1], "Morvane");
    EXPECT_TRUE(labels[2].startsWith("Version 1.")) << labels[2].toStdString();
    EXPECT_EQ(labels[3], QString::fromUtf8("Copyright © 2026 Veltrix"));
}

TEST_F(OptionsCommandTest, ASizeThatCannotBeMadeKeepsTheFieldAndAppliesTheOtherChanges)
{
    using O = TGameOptions;
    TGameOptions edited = Window->Options();
    edited.Size = {100000, 100000};
    edited.Colors[csAlive] = 0x00FF00;
    edited.Speed = 3;
    // The size asks for 10 000 000 000 cells and ends in an exception, yet the colours and the
    // speed named in the same set are applied.
    EXPECT_THROW(Window->ApplyOptions(edited, {O::goSize, O::goColors, O::goSpeed}), Exception);
    EXPECT_EQ(Window->Options().Size, (TSize{100, 100}));
    EXPECT_EQ(Window->Game().Size(), (TSize{100, 100}));
    EXPECT_EQ(Window->Game().Colors()[csAlive], 0x00FF00);
    EXPECT_EQ(Window->Timer->interval(), 400);
    // What is stored at exit is the field that exists, so the next start is a normal one: the
    // default size, unchanged since start-up, is left as the file holds it (not at all).
    Window->close();
    for (const char* key : {"Options/SizeX", "Options/SizeY"}) {
        const QVariant stored = StoredValue(key);
        EXPECT_TRUE(!stored.isValid() || stored.toString() == "100") << key;
    }
}
