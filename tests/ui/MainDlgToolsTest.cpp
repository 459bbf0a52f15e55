/*
 * Drives the main window's field with simulated mouse events and actions, then checks the cells,
 * selection, cursor and options that result. The chosen tool decides what a press or drag does, so
 * tests trigger a tool's action first; the pen tests trigger none, relying on the pen being active
 * at start. Coordinates are cells, not pixels. Stored settings are written before a new window is
 * opened to read them. Dialog answers are registered before the call that opens the dialog,
 * because that call blocks until the dialog closes.
 */
#include "settings/TextDlg.h"
#include "tests/ui/WindowFixture.h"
#include "ui/FieldView.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>

TEST_F(FieldTest, SelectionIsDrawnInEitherDirection)
{
    Window->ActionSelectMode->trigger();
    Drag({2, 2}, {5, 5});
    // The right and bottom bounds are exclusive: dragging from 2 to 5 selects cells 2 to 4, a 3 x
    // 3 block.
    EXPECT_EQ(Window->Selection(), (TRect{2, 2, 5, 5}));
    // Without this, the first selection could satisfy the second check even if the backward drag
    // did nothing.
    Window->ActionDeleteSelection->trigger();
    Drag({5, 5}, {2, 2});
    EXPECT_EQ(Window->Selection(), (TRect{2, 2, 5, 5}));
}

TEST_F(FieldTest, SelectingPastTheRightEdgeTakesTheLastColumn)
{
    Window->ActionSelectMode->trigger();
    Press({97, 3});
    Move({130, 5});
    Release({130, 5});
    // The pointer ends at column 130, but the bound stops at 100, so columns 97 to 99 are
    // selected.
    EXPECT_EQ(Window->Selection(), (TRect{97, 3, 100, 5}));
}

TEST_F(FieldTest, DraggingMovesWithoutShiftAndCopiesWithShift)
{
    SetCells({{2, 2}, {3, 3}});
    Window->ActionSelectMode->trigger();
    Drag({2, 2}, {5, 5});
    Drag({3, 3}, {13, 3}); // move the 3 x 3 block ten cells right
    EXPECT_EQ(Window->Selection(), (TRect{12, 2, 15, 5}));
    EXPECT_EQ(Cell(2, 2), 0);
    EXPECT_EQ(Cell(12, 2), 1);
    EXPECT_EQ(Cell(13, 3), 1);

    Drag({13, 3}, {13, 13}, Qt::ShiftModifier); // copy it ten cells down
    EXPECT_EQ(Window->Selection(), (TRect{12, 12, 15, 15}));
    EXPECT_EQ(Cell(12, 2), 1);
    EXPECT_EQ(Cell(12, 12), 1);
    EXPECT_EQ(Cell(13, 13), 1);
}

TEST_F(FieldTest, DragStopsAtTheFieldsEdge)
{
    Window->ActionSelectMode->trigger();
    Drag({10, 10}, {13, 13});
    // An unlimited move would shift the block by 139 columns; it stops with its right bound at 100
    // and keeps its width of three.
    Drag({11, 11}, {150, 11});
    EXPECT_EQ(Window->Selection(), (TRect{97, 10, 100, 13}));
}

TEST_F(FieldTest, PenDrawsWithLeftClearsWithRightAndIgnoresEverythingElse)
{
    Press({4, 4});
    Release({4, 4});
    EXPECT_EQ(Cell(4, 4), 1);
    Move({5, 4}); // drawing while the left button is held
    EXPECT_EQ(Cell(5, 4), 1);
    Press({4, 4}, Qt::RightButton);
    EXPECT_EQ(Cell(4, 4), 0);

    // Each ignored input gets its own column, 7 to 10, so the x printed on failure tells which one
    // drew.
    Press({7, 7}, Qt::LeftButton, Qt::ControlModifier);
    Press({8, 7}, Qt::MiddleButton);
    Move({9, 7}, Qt::LeftButton | Qt::RightButton);
    Send(QEvent::MouseButtonDblClick, {10, 7}, Qt::LeftButton, Qt::LeftButton);
    for (int x = 7; x <= 10; ++x)
        EXPECT_EQ(Cell(x, 7), 0) << x;
}

TEST_F(FieldTest, PenReplacesPassOneMarks)
{
    SetCells({{10, 10}, {11, 10}, {12, 10}});
    // Leaves the generation half done: (11, 9) has three live neighbours and (10, 10) has one. The
    // pen must write plain 1 and 0 over those marks.
    Window->Game().Pass1();
    Press({11, 9});                   // marked as born
    Press({10, 10}, Qt::RightButton); // marked as dying
    EXPECT_EQ(Cell(11, 9), 1);
    EXPECT_EQ(Cell(10, 10), 0);
}

TEST_F(FieldTest, RandomPenAtTheCornerSetsAtMostFourCells)
{
    Window->ActionMagicWandMode->trigger();
    // At 0.3 per cell, one press would leave all four cells inside the field empty about 24% of
    // the time (0.7 to the 4th), too often for the check that something is live.
    for (int i = 0; i < 40; ++i)
        Press({0, 0});
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            if (x > 1 || y > 1) {
                EXPECT_EQ(Cell(x, y), 0) << x << "," << y;
            }
        }
    }
    EXPECT_GT(LiveCells(), 0);
    EXPECT_LE(LiveCells(), 4);
}

TEST_F(FieldTest, RandomPenSpraysAboutThreeInTenCells)
{
    Window->ActionMagicWandMode->trigger();
    int live = 0;
    for (int i = 0; i < 200; ++i) {
        // Emptying the field makes each count the result of one press, at most nine cells.
        Window->ActionNew->trigger();
        Press({50, 50});
        live += LiveCells();
    }
    // 1800 draws with p = 0.3: mean 540, standard deviation about 19.
    EXPECT_GT(live, 440);
    // Both limits lie 100 from the mean, about five standard deviations, so chance failures are
    // very rare.
    EXPECT_LT(live, 640);
}

TEST_F(FieldTest, TextToolStampsTheTextAtOrAroundTheClickedCell)
{
    Window->ActionTextMode->trigger();
    Press({20, 20});
    // The bounds start inverted, so a field without live cells leaves right at -1 and fails the
    // assertion below.
    int left = 100, top = 100, right = -1, bottom = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (Cell(x, y) == 1) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0);
    EXPECT_GE(left, 20);
    EXPECT_GE(top, 20);
    EXPECT_GT(right - left, 30); // seven letters are several cells wide each
    const int width = right - left;

    // Centring is a stored setting of the text tool, read at start-up.
    Window->close();
    Window.reset();
    Store("Tools/TextCentered", "1");
    Window = OpenWindow();
    Window->ActionTextMode->trigger();
    Press({50, 50});
    int centredLeft = 100, centredRight = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (Cell(x, y) == 1) {
                centredLeft = std::min(centredLeft, x);
                centredRight = std::max(centredRight, x);
            }
    EXPECT_LT(centredLeft, 50);
    EXPECT_GT(centredRight, 50);
    // An equal extent shows that centring moves the text without clipping or changing it.
    EXPECT_EQ(centredRight - centredLeft, width);
}

TEST_F(FieldTest, HoverCursorShowsWhereTheSelectionCanBeDragged)
{
    Window->ActionSelectMode->trigger();
    Drag({2, 2}, {5, 5});
    const QCursor outside = Window->PaintBox->cursor();
    Move({3, 3}, Qt::NoButton);
    const QCursor inside = Window->PaintBox->cursor();
    // Pixmap cache keys stand in for comparing cursors: equal keys mean the same image.
    EXPECT_NE(inside.pixmap().cacheKey(), outside.pixmap().cacheKey());
    Move({30, 30}, Qt::NoButton);
    EXPECT_EQ(Window->PaintBox->cursor().pixmap().cacheKey(), outside.pixmap().cacheKey());
}

namespace {

// Answers the next text dialog with Text, confirming it or cancelling it.
void AnswerTextDialog(const QString& Text, bool Confirm)
{
    // Text and Confirm are captured by value because the handler runs after this function has
    // returned.
    WhenModal<TTextDialog>([Text, Confirm](TTextDialog* dialog) {
        // Typing replaces the selected text; otherwise it would be added to what the field already
        // holds.
        dialog->Edit->selectAll();
        QTest::keyClicks(dialog->Edit, Text);
        QTest::mouseClick(Confirm ? dialog->ButtonOk : dialog->ButtonCancel, Qt::LeftButton);
    });
}

} // namespace

TEST_F(FieldTest, TextToolWithoutTextPausesTheRunForTheDialog)
{
    Window.reset();
    Store("Tools/Text", "");
    Store("Options/Speed", "1");
    Window = OpenWindow();
    // A blinker far from the click keeps three cells in every generation, so a count above three
    // must come from the stamped text.
    SetCells({{80, 80}, {81, 80}, {82, 80}});
    Window->ActionTextMode->trigger();
    Window->ActionStartStop->trigger();
    ASSERT_TRUE(Window->Running());
    // Starts as true so that the test also fails if the handler does not run.
    bool runningDuringDialog = true;
    WhenModal<TTextDialog>([&](TTextDialog* dialog) {
        runningDuringDialog = Window->Running();
        QTest::keyClicks(dialog->Edit, "Hi");
        QTest::mouseClick(dialog->ButtonOk, Qt::LeftButton);
    });
    Press({10, 10});
    EXPECT_FALSE(runningDuringDialog);
    EXPECT_TRUE(Window->Running());
    EXPECT_EQ(Window->Options().Text, "Hi");
    EXPECT_GT(LiveCells(), 3);
    EXPECT_EQ(Window->StepCount(), 1); // the restarted run took its first step at once
}

TEST_F(FieldTest, TextCommandSelectsTheTextToolOnlyWhenATextIsGiven)
{
    // Confirmed blanks count as no text: the pen stays selected and the stored text is unchanged.
    AnswerTextDialog("   ", true);
    Window->ActionText->trigger();
    EXPECT_TRUE(Window->ActionPenMode->isChecked());
    EXPECT_EQ(Window->Options().Text, "Veltrix");

    AnswerTextDialog("Life", false);
    Window->ActionText->trigger();
    EXPECT_TRUE(Window->ActionPenMode->isChecked());

    // Surrounding spaces are trimmed before the text is stored.
    AnswerTextDialog("  Life  ", true);
    Window->ActionText->trigger();
    EXPECT_TRUE(Window->ActionTextMode->isChecked());
    EXPECT_EQ(Window->Options().Text, "Life");
}
