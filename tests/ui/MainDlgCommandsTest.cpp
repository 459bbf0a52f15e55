/*
 * Drives the main window through its actions and the mouse, as a user would, and compares the
 * selection, cells, options, clipboard and files afterwards. Answers to file dialogs and message
 * boxes are set up before the action that opens them. Where a message is expected, the test waits
 * for it with events running. A selection's right and bottom lie one past its last cell; four
 * times -1 means that there is none, while equal sides make an empty one that still marks a place.
 */
#include "tests/ui/WindowFixture.h"
#include "ui/ScrollBox.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class CommandTest : public FileFieldTest
{
protected:
    // The answer has to be waiting before the action opens the dialog. Callers read the field as
    // soon as this returns.
    void Open(const QString& Name)
    {
        AnswerFileDialog(PathOf(Name));
        Window->ActionOpen->trigger();
    }
    void Add(const QString& Name)
    {
        AnswerFileDialog(PathOf(Name));
        Window->ActionOpenAdd->trigger();
    }
};

} // namespace

TEST_F(CommandTest, PasteLandsAtTheClickedCellAndSelectsThePastedBlock)
{
    SetCells({{1, 1}, {2, 2}});
    Window->ActionPaste->trigger(); // nothing selected since start-up: nothing happens
    EXPECT_EQ(Window->Selection(), (TRect{-1, -1, -1, -1}));

    Window->ActionSelectMode->trigger();
    // Selects columns 1 and 2 and rows 1 and 2, as the end point is not included. The copied block
    // is 2 by 2, so pasting it at (7, 3) gives the selection 7, 3, 9, 5.
    Drag({1, 1}, {3, 3});
    Window->ActionCopy->trigger();
    Press({7, 3}); // a plain click leaves an empty selection that marks the target
    Release({7, 3});
    Window->ActionCopy->trigger(); // the empty selection copies nothing
    Window->ActionPaste->trigger();
    EXPECT_EQ(Window->Selection(), (TRect{7, 3, 9, 5}));
    EXPECT_EQ(Cell(7, 3), 1);
    EXPECT_EQ(Cell(8, 4), 1);

    Window->ActionDeleteSelection->trigger();
    // The clipboard still holds the block, but without a selection there is no place to paste it.
    Window->ActionPaste->trigger();
    EXPECT_EQ(Window->Selection(), (TRect{-1, -1, -1, -1}));
}

TEST_F(CommandTest, CutAndDeleteClearOnlyTheSelection)
{
    SetCells({{1, 1}, {2, 2}, {5, 5}});
    Window->ActionSelectMode->trigger();
    Drag({1, 1}, {3, 3});
    Window->ActionCut->trigger();
    EXPECT_EQ(Cell(1, 1), 0);
    EXPECT_EQ(Cell(5, 5), 1);
    Press({20, 20});
    Release({20, 20});
    // Shows that Cut also filled the clipboard: (1, 1) comes back at (20, 20) and (2, 2) at (21,
    // 21).
    Window->ActionPaste->trigger();
    EXPECT_EQ(Cell(20, 20), 1);
    EXPECT_EQ(Cell(21, 21), 1);
    // The paste left its block selected, so Delete needs no new drag.
    Window->ActionDelete->trigger();
    EXPECT_EQ(Cell(20, 20), 0);
    EXPECT_EQ(Cell(21, 21), 0);
}

TEST_F(CommandTest, QuarterTurnSwapsTheSelectionsSides)
{
    SetCells({{10, 10}, {13, 10}});
    Window->ActionSelectMode->trigger();
    Drag({10, 10}, {14, 12}); // 4 wide, 2 high
    Window->ActionTransLeft->trigger();
    // The top left corner stays and the sides swap, so 4 by 2 becomes 2 by 4. Within the block (x,
    // y) goes to (y, 3 - x): the cell at (13, 10) moves to (10, 10) and the one at (10, 10) to
    // (10, 13).
    EXPECT_EQ(Window->Selection(), (TRect{10, 10, 12, 14}));
    EXPECT_EQ(Cell(10, 10), 1);
    EXPECT_EQ(Cell(10, 13), 1);

    Drag({98, 10}, {100, 14}); // 2 wide, 4 high at the right edge
    Window->ActionTransRight->trigger();
    // Turned, the block is 4 wide and would reach from column 98 to 102. The selection ends at the
    // field's edge, 100.
    EXPECT_EQ(Window->Selection(), (TRect{98, 10, 100, 12}));
}

TEST_F(CommandTest, SelectAllSwitchesToTheSelectToolAndShowsTheFrame)
{
    Window->ActionSelectAll->trigger();
    EXPECT_EQ(Window->Selection(), (TRect{0, 0, 100, 100}));
    EXPECT_TRUE(Window->ActionSelectMode->isChecked());
    const QImage top = Window->PaintBox->grab().toImage();
    // The mask drops the alpha byte that pixel() returns. The expected colour is white XOR C0C0C0,
    // which is 3F3F3F.
    EXPECT_EQ(top.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu ^ 0xC0C0C0u);
    // The bottom edge, one pixel above the last grid line, once scrolled into view.
    QScrollBar* vertical = Window->ScrollBox->verticalScrollBar();
    vertical->setValue(vertical->maximum());
    const QImage bottom = Window->PaintBox->grab().toImage();
    EXPECT_EQ(bottom.pixel(400, bottom.height() - 2) & 0xFFFFFF, 0xFFFFFFu ^ 0xC0C0C0u);
}

TEST_F(CommandTest, NewEmptiesFieldSelectionNameAndComments)
{
    WriteFile("named.cells", "!Name: Blinker\r\n!a comment\r\n...\r\nOOO\r\n...\r\n");
    Open("named.cells");
    Window->ActionSelectAll->trigger();
    Window->ActionNew->trigger();
    EXPECT_EQ(Window->Selection(), (TRect{-1, -1, -1, -1}));
    EXPECT_EQ(LiveCells(), 0);
    EXPECT_TRUE(Window->Options().Name.isEmpty());
    EXPECT_TRUE(Window->Options().Comments.isEmpty());
    // New clears the cells but keeps the size, here the 3 by 3 of the opened file.
    EXPECT_EQ(Window->Game().Size(), (TSize{3, 3}));
}

TEST_F(CommandTest, OpenTakesSizeCellsNameAndCommentsAndClipsTheSelection)
{
    Window->ActionSelectMode->trigger();
    Drag({2, 2}, {20, 20});
    WriteFile("glider.cells", "!Name: Glider\r\n!first\r\n!second\r\n.O.....\r\n..O\r\nOOO\r\n"
                              "\r\n\r\n\r\n");
    Open("glider.cells");
    // The longest row, the first, sets the width of 7. The three blank lines at the end count as
    // empty rows, which makes the height 6.
    EXPECT_EQ(Window->Game().Size(), (TSize{7, 6}));
    EXPECT_EQ(Panel(*Window, 0), "7x6");
    EXPECT_EQ(Cell(1, 0), 1);
    EXPECT_EQ(Cell(2, 2), 1);
    EXPECT_EQ(Window->Options().Name, "Glider");
    EXPECT_EQ(Window->Options().Comments, "first\nsecond");
    // The selection ran to (20, 20) and is cut to the new size, with its top left corner
    // unchanged.
    EXPECT_EQ(Window->Selection(), (TRect{2, 2, 7, 6}));
    // The field keeps the user's colours, not the game's own.
    EXPECT_EQ(Window->Game().Colors(), Window->Options().Colors);

    Window->close();
    // Read after the window is closed. The stored size is the opened file's, not the one the
    // window started with.
    EXPECT_EQ(StoredValue("Options/SizeX").toString(), "7");
    EXPECT_EQ(StoredValue("Options/SizeY").toString(), "6");
}

TEST_F(CommandTest, OpenOfABadFileChangesNothing)
{
    Window->Game().SetName("Kept");
    SetCells({{4, 4}});
    WriteFile("bad.cells", "no header\r\n");
    bool reported = false;
    WhenModal<QMessageBox>([&reported](QMessageBox* box) {
        reported = box->text() == "Invalid file.";
        box->accept();
    });
    Open("bad.cells");
    // Waits up to three seconds with events running, as the message may still be on its way when
    // Open returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reported; }, 3000));
    EXPECT_EQ(Cell(4, 4), 1);
    EXPECT_EQ(Window->Game().Size(), (TSize{100, 100}));
    EXPECT_EQ(Window->Game().Name(), "Kept");
}

TEST_F(CommandTest, APatternOpenedFromABitmapHasNoNameAndTheProgramsColours)
{
    // Opened first so that the field has a name and a comment to lose. Without them the checks for
    // empty texts below would prove nothing.
    WriteFile("named.cells", "!Name: Blinker\r\n!a comment\r\n...\r\nOOO\r\n...\r\n");
    Open("named.cells");
    const auto table = Window->Game().Bitmap().ColorTable();
    // A bitmap whose colour table differs from the field's in every entry.
    TGame painted;
    painted.SetSize({4, 2});
    painted.SetCellState(1, 1, 1);
    painted.SetCellState(2, 1, 7);
    auto otherTable = table;
    // XOR with a value other than zero changes each entry, so no colour can agree with the field's
    // table by chance.
    for (uint32_t& entry : otherTable)
        entry ^= 0x123456;
    painted.Bitmap().SetColorTable(otherTable);
    painted.SaveToFile(PathOf("painted.bmp"));

    Open("painted.bmp");
    EXPECT_EQ(Window->Game().Size(), (TSize{4, 2}));
    // The cell keeps its state 7, although the file gives that state another colour than the field
    // does.
    EXPECT_EQ(Cell(2, 1), 7);
    EXPECT_EQ(Window->Game().Name(), "");
    EXPECT_TRUE(Window->Game().Comments().isEmpty());
    EXPECT_TRUE(Window->Options().Name.isEmpty());
    EXPECT_TRUE(Window->Options().Comments.isEmpty());
    EXPECT_EQ(Window->Game().Bitmap().ColorTable(), table);
}

TEST_F(CommandTest, AddInsertsAtTheSelectionOrAtTheCorner)
{
    WriteFile("block.cells", "!Name: Block\r\nOO\r\nOO\r\n");
    // Nothing is selected yet, so the block goes to the top left corner. Adding also switches to
    // the select tool, which the drag below relies on.
    Add("block.cells");
    EXPECT_TRUE(Window->ActionSelectMode->isChecked());
    EXPECT_EQ(Window->Selection(), (TRect{0, 0, 2, 2}));
    EXPECT_EQ(Cell(1, 1), 1);

    Drag({99, 50}, {100, 52});
    Add("block.cells");
    // The block is 2 wide but starts in the last column, 99, so its right half is cut off.
    EXPECT_EQ(Window->Selection(), (TRect{99, 50, 100, 52}));
    EXPECT_EQ(Cell(99, 51), 1);
    EXPECT_TRUE(Window->Options().Name.isEmpty()); // Add keeps the field's own name
}

TEST_F(CommandTest, SaveAsThenOpenGivesTheSameField)
{
    SetCells({{0, 0}, {5, 7}, {99, 99}});
    for (const char* name : {"round.cells", "round.bmp"}) {
        AnswerFileDialog(PathOf(name));
        Window->ActionSaveAs->trigger();
        ASSERT_TRUE(QFile::exists(PathOf(name))) << name;
        // Empties the field between saving and opening, so that the cells found afterwards can
        // come from the file alone.
        Window->ActionNew->trigger();
        Open(name);
        EXPECT_EQ(LiveCells(), 3) << name;
        EXPECT_EQ(Cell(5, 7), 1) << name;
        EXPECT_EQ(Cell(99, 99), 1) << name;
    }
    // The file dialogs propose the name chosen last.
    QString proposed;
    WhenModal<QFileDialog>([&proposed](QFileDialog* dialog) {
        // Notes the proposed name and rejects the dialog, so nothing is saved this time.
        proposed = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    Window->ActionSaveAs->trigger();
    EXPECT_EQ(proposed, PathOf("round.bmp"));
}

TEST_F(CommandTest, CancelledDialogsChangeNothing)
{
    SetCells({{3, 3}});
    AnswerFileDialog(QString());
    Window->ActionOpen->trigger();
    AnswerFileDialog(QString());
    Window->ActionSaveAs->trigger();
    EXPECT_EQ(Cell(3, 3), 1);
    // QDir also calls a folder empty when it does not exist, so this is checked first.
    EXPECT_TRUE(Files.isValid());
    EXPECT_TRUE(QDir(Files.path()).isEmpty());
}

TEST_F(CommandTest, OpenDialogOffersEveryExistingFile)
{
    WriteFile("glider", "!Name: glider\r\n.O\r\n");
    WriteFile("notes.txt", "text\r\n");
    QFileDialog* dialog = Window->OpenDialog;
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"Cell Files (*.cells *.bmp *.rle)",
                                                  "RLE Files (*.rle)", "All files (*)"}));
    // Under the designed filter, a name without an extension may still be chosen by typing it.
    dialog->setDirectory(Files.path());
    dialog->selectNameFilter(dialog->nameFilters().constFirst());
    for (const char* name : {"glider", "notes.txt"}) {
        SCOPED_TRACE(name);
        dialog->selectFile(PathOf(name));
        // show() returns at once, unlike exec(), so the test can look at the dialog while it is
        // open.
        dialog->show();
        QApplication::processEvents();
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        // Neither name matches the first filter's patterns, yet Open must accept both.
        EXPECT_TRUE(buttons->button(QDialogButtonBox::Open)->isEnabled());
        dialog->hide();
    }
    // A name without an extension reads as a ".cells" file.
    Open("glider");
    EXPECT_EQ(Window->Options().Name, "glider");
    EXPECT_EQ(Window->Game().Size(), (TSize{2, 1}));
    EXPECT_EQ(Cell(1, 0), 1);
}

TEST_F(CommandTest, ADescriptionEndingInALineBreakSavesNoEmptyCommentLine)
{
    // Opening a file whose last comment is empty gives the description "first\n".
    WriteFile("described.cells", "!Name: described\r\n!first\r\n!\r\nO\r\n");
    Open("described.cells");
    ASSERT_EQ(Window->Options().Comments, "first\n");
    AnswerFileDialog(PathOf("saved.cells"));
    Window->ActionSaveAs->trigger();
    QFile saved(PathOf("saved.cells"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The break at the end of "first\n" must not turn into a line with a lone "!". Comparing the
    // whole content checks the line ends as well.
    EXPECT_EQ(saved.readAll(), QByteArray("!Name: described\r\n!first\r\nO\r\n"));
}

TEST_F(CommandTest, ANameTypedAndConfirmedWithReturnLeavesNoCompletionOnScreen)
{
    WriteFile("glider.cells", "!Name: Glider\r\n.O.\r\n..O\r\nOOO\r\n");
    // Shares the beginning "gli" with the other file, so that there is more than one name to offer
    // while typing.
    WriteFile("glimmer.cells", "!Name: Glimmer\r\nO\r\n");
    // As a user types: the folder's names are offered while typing, and Return confirms.
    WhenModal<QFileDialog>([this](QFileDialog* dialog) {
        dialog->setDirectory(Files.path());
        // This is the object name of the input line in Qt's own file dialog. A dialog of the
        // platform has no such child, and the check below would then fail.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, "glider.cells");
        QTest::keyClick(name, Qt::Key_Return);
    });
    Window->ActionOpen->trigger();
    ASSERT_EQ(Window->Options().Name, "Glider");
    // Anything the folder's late listing could still pop up has had its time.
    QTest::qWait(500);
    // A completion list is a top-level widget of its own, so any visible one besides the main
    // window counts as left over.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget != Window.get() && widget->isVisible()) << DescribeWidget(widget);
}

TEST_F(CommandTest, OpenLeavesAPendingPassPendingAndTheNextStepOnlyCommits)
{
    WriteFile("glider.cells", "!Name: Glider\r\n.O.\r\n..O\r\nOOO\r\n");
    WriteFile("glider.rle", "x = 3, y = 3\nbo$2bo$3o!\n");
    for (const char* name : {"glider.cells", "glider.rle"}) {
        SetCells({{1, 1}, {2, 1}, {3, 1}});
        Window->Game().Pass1(); // as a step with the first pass shown leaves it
        Open(name);
        EXPECT_TRUE(Window->Game().Pending()) << name;
        Window->ActionStep->trigger();
        EXPECT_FALSE(Window->Game().Pending()) << name;
        EXPECT_EQ(LiveCells(), 5) << name;
        // The count alone could not prove this, as a glider has five cells in each phase. One
        // generation on, (1, 0) would be dead, since (2, 1) is its single live neighbour.
        EXPECT_EQ(Cell(1, 0), 1) << name; // the glider as it was loaded, not its next phase
        EXPECT_EQ(Cell(2, 1), 1) << name;
        Window->ActionNew->trigger();
    }
}

// Copy and Cut put the region as text too; Paste takes pattern text where no block of cells is
// on the clipboard, at the place a block would go.
TEST_F(CommandTest, RegionsTravelAsPatternTextToo)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    SetCells({{11, 10}, {12, 11}, {10, 12}, {11, 12}, {12, 12}});
    Window->ActionSelectMode->trigger();
    Drag({10, 10}, {13, 13});
    Window->ActionCopy->trigger();
    EXPECT_TRUE(clipboard->mimeData()->hasFormat("CF_CELLS"));
    const QString copied = clipboard->text();
    // The text describes the region and not the field, so it starts at the region's corner (10,
    // 10). Dead cells at the end of a row are left out: "bo" stands for a row of three.
    EXPECT_EQ(copied, "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n");

    struct TCase
    {
        QString text;
        TRect selection; // after the paste at (30, 40)
    };
    // The cases cover the program's own text, another notation of the same rule after a blank line
    // and indentation, the ".cells" form, and a pattern too wide for the place. The last reaches
    // from column 30 to 110 and is cut at 100, but its five live cells lie in its first three
    // columns.
    const TCase cases[] = {
        {copied, {30, 40, 33, 43}},
        {"\r\n  #N Glider\r\n#C by hand\r\nx = 3, y = 3, rule = 23/3\r\nbo$2bo$3o!\r\n",
         {30, 40, 33, 43}},
        {"!Name: Glider\n.O.\n..O\nOOO\n", {30, 40, 33, 43}},
        // Cut to the right edge, as a block would be.
        {"x = 80, y = 3\nbo$2bo$3o!", {30, 40, 100, 43}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Window->ActionNew->trigger();
        // setText replaces everything on the clipboard, so the block of cells from the copy above
        // is gone and Paste has to read the text.
        clipboard->setText(c.text);
        Press({30, 40});
        Release({30, 40});
        Window->ActionPaste->trigger();
        EXPECT_EQ(Window->Selection(), c.selection);
        EXPECT_EQ(LiveCells(), 5);
        // Four of the glider's five cells. With the count of five above, nothing but (31, 42) is
        // left unnamed.
        for (TPoint cell : {TPoint{31, 40}, TPoint{32, 41}, TPoint{30, 42}, TPoint{32, 42}})
            EXPECT_EQ(Cell(cell.X, cell.Y), 1) << cell.X << "," << cell.Y;
    }

    // Text that is no pattern does nothing, as an empty clipboard does.
    clipboard->setText("Have a look at this glider!");
    Window->ActionNew->trigger();
    Press({30, 40});
    Release({30, 40});
    Window->ActionPaste->trigger();
    // The empty selection made by the click is still there, so Paste did have a place and refused
    // the text itself.
    EXPECT_EQ(Window->Selection(), (TRect{30, 40, 30, 40}));
    EXPECT_EQ(LiveCells(), 0);
}

TEST_F(CommandTest, PatternTextThatCannotBePastedSaysWhy)
{
    // Each text comes with a part of the message it must give. A pattern that fits the field but
    // not the place is cut, while one of 200 columns is wider than the whole field of 100 and is
    // refused.
    const std::pair<QString, QString> cases[] = {
        {"x = 3, y = 1, rule = B36/S23\n3o!", "\"B36/S23\""},
        {"x = 200, y = 1\n200o!",
         "The pattern of 200 x 1 cells is larger than the field of 100 x 100 cells."},
    };
    SetCells({{5, 5}});
    for (const auto& [text, says] : cases) {
        QGuiApplication::clipboard()->setText(text);
        // The click below marks the place for the paste with the select tool, so the tool is
        // chosen first.
        Window->ActionSelectMode->trigger();
        Press({30, 40});
        Release({30, 40});
        QString shown;
        WhenModal<QMessageBox>([&shown](QMessageBox* box) {
            shown = box->text();
            box->accept();
        });
        Window->ActionPaste->trigger();
        // The message's text also serves as the sign that the box was shown, so no separate flag
        // is needed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 3000));
        EXPECT_TRUE(shown.contains(says)) << shown.toStdString();
        // The cell at (5, 5) is still the only live one, so the refused text changed nothing.
        EXPECT_EQ(LiveCells(), 1);
    }
}
