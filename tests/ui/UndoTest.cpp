// Undo and Redo: each kind of change is one step that Undo takes back byte for byte, with the
// field's size, the pattern's name and comments, the edges and the selection, and that Redo
// brings back, with the population shown after each; runs, the memory budget and the Edit
// menu's entries.

#include "tests/core/CellPicture.h"
#include "tests/ui/WindowFixture.h"
#include "ui/Document.h"

#include <QAction>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>

// While not 0, every allocation of at least this many bytes fails, as on a machine whose memory
// is used up. The program's own allocations go through this replacement of the global operator.
static std::atomic<std::size_t> RefusedAllocationSize{0};

// Serves the whole test program, including the default operator new[], which calls this one.
// Memory that a library takes straight from malloc is not subject to the limit. Whatever is
// returned here has to be released by the matching operators below.
void* operator new(std::size_t Size)
{
    const std::size_t refused = RefusedAllocationSize.load(std::memory_order_relaxed);
    // The limit is inclusive: with 100000 set, a request for 99999 bytes still goes through and
    // one for 100000 throws. The value is read once, so the test for 0 and the comparison see the
    // same limit.
    if (refused != 0 && Size >= refused)
        throw std::bad_alloc();
    // malloc(0) may return null, which would look like a failure here, while operator new owes a
    // valid pointer even for size 0. Asking for one byte avoids that.
    if (void* memory = std::malloc(Size == 0 ? 1 : Size))
        return memory;
    throw std::bad_alloc();
}

// Pairs with the malloc in operator new; the default operator would not be bound to use free.
void operator delete(void* Memory) noexcept
{
    std::free(Memory);
}

// The sized form, which compilers may call from C++14 on. It has to be replaced along with the
// other so that both release memory in the same way; free needs no size.
void operator delete(void* Memory, std::size_t) noexcept
{
    std::free(Memory);
}

namespace {

// Everything of the document that Undo and Redo bring back.
struct TDocumentPicture
{
    TSize Size;
    // One byte per cell, row by row: cell (x, y) is at index y * width + x.
    std::vector<uint8_t> Cells;
    QString Name;
    QString Description;
    bool Wrapping = false;
    TRect Selection;
    // The generation counter, which has to go back together with the cells when a Step or a run is
    // undone.
    int StepCount = 0;
};

// What differs between two pictures, in words; empty when nothing does.
std::string Differences(const TDocumentPicture& A, const TDocumentPicture& B)
{
    // The parts are gathered instead of stopping at the first, so a failed comparison names each
    // kind of difference at once.
    std::string text;
    // Cells are compared only between fields of equal size; otherwise one index would mean
    // different cells, or lie past the end of the smaller array.
    if (A.Size != B.Size)
        text += "size; ";
    else if (A.Cells != B.Cells)
        for (size_t i = 0; i < A.Cells.size(); ++i)
            if (A.Cells[i] != B.Cells[i]) {
                // Turns the index back into coordinates: in a field 100 wide, index 205 is cell
                // (5,2). Only the first differing cell is named, to keep the message short.
                text += "cells from (" + std::to_string(int(i) % A.Size.cx) + "," +
                        std::to_string(int(i) / A.Size.cx) + "); ";
                break;
            }
    if (A.Name != B.Name || A.Description != B.Description)
        text += "name or comments; ";
    if (A.Wrapping != B.Wrapping)
        text += "wrapping; ";
    if (A.Selection != B.Selection)
        text += "selection; ";
    if (A.StepCount != B.StepCount)
        text += "step counter; ";
    return text;
}

// Takes a picture of the document before and after an action and compares the two. The inherited
// helpers are made public because TEST_F derives a class of its own for each test, and such a
// class may reach protected members only through its own type, not through the UndoTest& that the
// table's functions receive.
class UndoTest : public FileFieldTest
{
public:
    // For the table of cases, whose actions are written as functions of the test.
    using FieldTest::Drag;
    using FieldTest::LiveCells;
    using FieldTest::Move;
    using FieldTest::Press;
    using FieldTest::Release;
    using FieldTest::Window;

    // Collects the state from three places: cells and size from the game, name, comments and edges
    // from the options, selection and counter from the window. A property that Undo should cover
    // has to be added here and in Differences, or its loss goes unnoticed.
    TDocumentPicture Picture() const
    {
        const TGame& game = Window->Game();
        TDocumentPicture p;
        p.Size = game.Size();
        p.Cells = CellsOf(game);
        const TGameOptions options = Window->Options();
        p.Name = options.Name;
        p.Description = options.Comments;
        p.Wrapping = options.IsWrapping;
        p.Selection = Window->Selection();
        p.StepCount = Window->StepCount();
        return p;
    }

    // Cells of every state 0 to 3 all over the field, as no user action makes them.
    void Scatter()
    {
        // The fixed seed gives the same cells on each run and in each case, so a failure can be
        // repeated.
        std::mt19937 random(19);
        TGame& game = Window->Game();
        for (int y = 0; y < game.Height(); ++y)
            for (int x = 0; x < game.Width(); ++x) {
                const uint32_t r = random() % 100;
                // Of 100 values, 3 give state 2, 3 give state 3, 30 give state 1 and the other 64
                // leave the cell at 0.
                game.SetCellState(x, y, r < 3 ? 2 : r < 6 ? 3 : r < 36 ? 1 : 0);
            }
        // The cells were written straight into the game, which records no undo step, so the view
        // has to be told to paint them.
        Window->PaintBox->Redraw();
    }

    void Describe(const QString& Name, const QString& Comments)
    {
        TGameOptions edited = Window->Options();
        edited.Name = Name;
        edited.Comments = Comments;
        // Goes through the window like a change made in the options dialog, so it is recorded as
        // an undo step of its own, named "Options".
        Window->ApplyOptions(edited, {TGameOptions::goDescription});
    }

    // Keys decides what the drop does: the cases below expect "Add" with Shift and "Open" without
    // a modifier.
    void DropFile(const QString& Name, Qt::KeyboardModifiers Keys)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(PathOf(Name))});
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Keys);
        QApplication::sendEvent(Window.get(), &enter);
        QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Keys);
        QApplication::sendEvent(Window.get(), &drop);
        // A refused drop would leave the document as it was, so it is reported here at its source.
        ASSERT_TRUE(drop.isAccepted());
    }

    void OpenByDialog(QAction* Action, const QString& Name)
    {
        AnswerFileDialog(PathOf(Name));
        Action->trigger();
    }

    // The same action starts and stops the run. qWaitFor keeps handling events meanwhile, so the
    // window can work. How many generations pass depends on timing, so callers may rely on a
    // counter of 3 or more but not on an exact value.
    void RunForAWhile()
    {
        Window->ActionStartStop->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window->StepCount() >= 3; }, 10000));
        Window->ActionStartStop->trigger();
    }

    // Read access only; the budget test reaches the changeable history through the document.
    const TUndoHistory& History() const { return Window->Document->History(); }

    // Status panel 3 shows the live cells once the field is painted again.
    void ExpectPopulationShown(const char* When)
    {
        // Counted from the cells themselves, independently of what the window shows.
        const int live = PopulationOf(Window->Game());
        const auto shown = [this] {
            // "Population " is 11 characters long. The spaces that group the digits go too, so
            // "Population 3 012" reads as 3012. Any other text gives -1, which no count equals.
            QString text = Panel(*Window, 3);
            return text.startsWith("Population ") ? text.mid(11).remove(' ').toInt() : -1;
        };
        // The panel follows the next painting, not the change itself, so the text is awaited for
        // up to 5 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == live; }, 5000))
            << When << ": shows \"" << Panel(*Window, 3).toStdString() << "\", counted " << live;
    }
};

// Has a name and comments besides its 5 cells, so opening it also replaces the "Before"
// description that each case starts with.
const QByteArray Glider = "#N Glider\n#C drifts\n#C south-east\nx = 3, y = 3, rule = B3/S23\n"
                          "bo$2bo$3o!\n";
// The rule's suffix :T40,30 describes a torus of 40 by 30 cells, so this file brings a field size
// and joined edges, not just a pattern.
const QByteArray TorusBlinker = "x = 3, y = 1, rule = B3/S23:T40,30\n3o!\n";

} // namespace

TEST_F(UndoTest, EveryKindOfChangeIsOneStepThatUndoAndRedoTakeBackAndBringBack)
{
    using O = TGameOptions;
    struct Case
    {
        QString step; // the name Undo and Redo show
        // Runs before the first picture is taken, so whatever it changes belongs to the state that
        // Undo must return to.
        std::function<void(UndoTest&)> prepare;
        // The change under test; it has to add exactly one step to the history.
        std::function<void(UndoTest&)> act;
    };
    const auto select = [](const TRect& R) {
        // R is captured by copy, because the rectangle passed to select is a temporary that is
        // gone when the function finally runs.
        return [R](UndoTest& t) {
            t.Window->ActionSelectMode->trigger();
            t.Window->SetSelection(R);
        };
    };
    const auto none = [](UndoTest&) {};
    // 10 wide and 35 high. After a quarter turn the block is 35 wide, which from x = 90 would
    // reach 125, beyond a right edge at 100.
    const TRect nearRightEdge = {90, 5, 100, 40};
    const Case cases[] = {
        {"Pen", none,
         [](UndoTest& t) {
             // The moves between press and release belong to the same stroke and must not become
             // steps of their own. The last one skips a cell, from (2,1) to (4,3).
             t.Window->ActionPenMode->trigger();
             t.Press({1, 1});
             t.Move({2, 1});
             t.Move({4, 3});
             t.Release({4, 3});
         }},
        {"Pen",
         [](UndoTest& t) {
             // Puts known cells under the stroke, one of them in state 3, so that Undo has to
             // restore more than plain live cells.
             t.Window->Game().SetCellState(7, 7, 1);
             t.Window->Game().SetCellState(8, 8, 3);
         },
         [](UndoTest& t) {
             t.Window->ActionPenMode->trigger();
             t.Press({7, 7}, Qt::RightButton);
             t.Move({8, 8}, Qt::RightButton);
             t.Release({8, 8}, Qt::RightButton);
         }},
        {"Random pen", none,
         [](UndoTest& t) {
             t.Window->ActionMagicWandMode->trigger();
             t.Press({50, 50});
             t.Move({52, 50});
             t.Move({53, 52});
             t.Release({53, 52});
         }},
        {"Text", none,
         [](UndoTest& t) {
             t.Window->ActionTextMode->trigger();
             t.Press({20, 40});
             t.Release({20, 40});
         }},
        {"Move", select({10, 10, 30, 25}),
         [](UndoTest& t) {
             // The drag starts inside the selection, which makes it a move by (28, 38) rather than
             // the start of a new selection.
             t.Drag({12, 12}, {40, 50});
         }},
        {"Drag copy", select({10, 10, 30, 25}),
         [](UndoTest& t) {
             // The offset is (68, 78), so the copy of rows 10 to 25 would land on rows 88 to 103,
             // across a bottom edge at 100.
             t.Drag({12, 12}, {80, 90}, Qt::ShiftModifier);
         }},
        {"Cut", select({10, 10, 30, 25}), [](UndoTest& t) { t.Window->ActionCut->trigger(); }},
        {"Paste",
         [](UndoTest& t) {
             t.Window->ActionSelectMode->trigger();
             t.Window->SetSelection({10, 10, 30, 25});
             t.Window->ActionCopy->trigger();
             t.Window->SetSelection({85, 80, 85, 80}); // the block is cut at the edges
         },
         [](UndoTest& t) { t.Window->ActionPaste->trigger(); }},
        {"Delete", select({10, 10, 30, 25}),
         [](UndoTest& t) { t.Window->ActionDelete->trigger(); }},
        {"Turn left", select(nearRightEdge),
         [](UndoTest& t) { t.Window->ActionTransLeft->trigger(); }},
        {"Turn right", select(nearRightEdge),
         [](UndoTest& t) { t.Window->ActionTransRight->trigger(); }},
        {"Turn", select({3, 60, 40, 70}),
         [](UndoTest& t) { t.Window->ActionTransTurn->trigger(); }},
        {"Flip horizontally", select({3, 60, 40, 70}),
         [](UndoTest& t) { t.Window->ActionTransHorz->trigger(); }},
        {"Flip vertically", select({3, 60, 40, 70}),
         [](UndoTest& t) { t.Window->ActionTransVert->trigger(); }},
        {"Add", select({98, 97, 100, 100}),
         [](UndoTest& t) { t.OpenByDialog(t.Window->ActionOpenAdd, "glider.rle"); }},
        {"Add", select({40, 40, 50, 50}),
         [](UndoTest& t) { t.DropFile("glider.rle", Qt::ShiftModifier); }},
        {"Open", select({10, 10, 60, 60}),
         [](UndoTest& t) { t.OpenByDialog(t.Window->ActionOpen, "glider.rle"); }},
        {"Open", select({10, 10, 60, 60}),
         [](UndoTest& t) { t.DropFile("torus.rle", Qt::NoModifier); }},
        {"New", select({10, 10, 60, 60}), [](UndoTest& t) { t.Window->ActionNew->trigger(); }},
        {"Options", select({10, 10, 60, 60}),
         [](UndoTest& t) {
             TGameOptions edited = t.Window->Options();
             // Narrower and higher at once: on a field of 100 by 100, Undo has to bring back 60
             // lost columns with their cells and drop 30 added rows.
             edited.Size = {40, 130};
             t.Window->ApplyOptions(edited, {O::goSize});
         }},
        {"Options", none,
         [](UndoTest& t) {
             TGameOptions edited = t.Window->Options();
             edited.IsWrapping = true;
             t.Window->ApplyOptions(edited, {O::goIsWrapping});
         }},
        {"Options", none, [](UndoTest& t) { t.Describe("Other", "third\nfourth"); }},
        {"Step", none, [](UndoTest& t) { t.Window->ActionStep->trigger(); }},
        {"Step",
         [](UndoTest& t) {
             TGameOptions edited = t.Window->Options();
             // With this option a generation takes two Steps, one that marks the cells and one
             // that commits the marks. Each is a step of the history.
             edited.ShowPass1 = true;
             t.Window->ApplyOptions(edited, {O::goShowPass1});
         },
         [](UndoTest& t) { t.Window->ActionStep->trigger(); }}, // the first pass: the marks
        {"Step",
         [](UndoTest& t) {
             TGameOptions edited = t.Window->Options();
             edited.ShowPass1 = true;
             t.Window->ApplyOptions(edited, {O::goShowPass1});
             // The marking pass is done in advance, so the first picture already holds the marks
             // and Undo has to return to them, not to the generation before.
             t.Window->ActionStep->trigger();
         },
         [](UndoTest& t) { t.Window->ActionStep->trigger(); }}, // the marks committed
        {"Run", none, [](UndoTest& t) { t.RunForAWhile(); }},
    };
    WriteFile("glider.rle", Glider);
    WriteFile("torus.rle", TorusBlinker);
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << number++ << ": " << c.step.toStdString());
        // Each case gets a window with a history of its own, so steps of an earlier case cannot be
        // mistaken for its own.
        Window = OpenWindow();
        Scatter();
        Describe("Before", "first\nsecond");
        c.prepare(*this);
        const TDocumentPicture before = Picture();
        // Describe, and in some cases prepare, have recorded steps already, so only the increase
        // is checked.
        const int steps = History().UndoCount();
        c.act(*this);
        const TDocumentPicture after = Picture();
        // Without a real change the comparisons after Undo and Redo would hold even if both did
        // nothing.
        ASSERT_NE(Differences(before, after), "") << "the action changed nothing";
        EXPECT_EQ(History().UndoCount(), steps + 1);
        EXPECT_EQ(Window->ActionUndo->text(), "Undo " + c.step);
        ExpectPopulationShown("after the change");

        Window->ActionUndo->trigger();
        EXPECT_EQ(Differences(Picture(), before), "");
        ExpectPopulationShown("after Undo");
        EXPECT_EQ(Window->ActionRedo->text(), "Redo " + c.step);
        // Matters where the action resized the field: the size panel has to return to the old
        // measures too.
        EXPECT_EQ(Panel(*Window, 0), QString("%1x%2").arg(before.Size.cx).arg(before.Size.cy));

        Window->ActionRedo->trigger();
        EXPECT_EQ(Differences(Picture(), after), "");
        // Only one step was undone, so bringing it back leaves nothing to redo.
        EXPECT_FALSE(Window->ActionRedo->isEnabled());
        ExpectPopulationShown("after Redo");
    }
}

TEST_F(UndoTest, UndoneRunReturnsToItsFirstGenerationAndCounter)
{
    // A blinker and three cells that grow into a block: under B3/S23 the pattern neither dies out
    // nor comes to rest, so the run goes on.
    SetCells({{10, 10}, {11, 10}, {12, 10}, {30, 30}, {31, 30}, {30, 31}});
    Window->ActionStep->trigger();
    Window->ActionStep->trigger();
    ASSERT_EQ(Window->StepCount(), 2);
    // The counter stands at 2 here, so an Undo that simply set it to 0 would be noticed.
    const TDocumentPicture before = Picture();
    RunForAWhile();
    EXPECT_EQ(Window->StepCount() >= 3, true);
    Window->ActionUndo->trigger();
    EXPECT_EQ(Differences(Picture(), before), "");
    EXPECT_EQ(Panel(*Window, 1), "2");
    // The run was one step however many generations it took, so the next Undo meets the single
    // Step before it.
    Window->ActionUndo->trigger(); // the second Step
    EXPECT_EQ(Window->StepCount(), 1);
}

TEST_F(UndoTest, UndoWhileRunningStopsTheRunFirst)
{
    Scatter();
    const TDocumentPicture before = Picture();
    // Filming is switched on as well, because stopping the run has to end the film before the
    // field is taken back.
    Window->ActionFilm->trigger();
    AnswerFileDialog(QString()); // the film's save question at the stop: dropped
    Window->ActionStartStop->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->StepCount() >= 2; }, 10000));
    // A single trigger both stops the run and takes it back; the step is complete only once the
    // run has ended.
    Window->ActionUndo->trigger();
    EXPECT_FALSE(Window->Running());
    EXPECT_FALSE(Window->Filming());
    EXPECT_EQ(Window->ActionStartStop->text(), "Start");
    EXPECT_EQ(Differences(Picture(), before), "");
}

TEST_F(UndoTest, ANewChangeClearsRedoAndSavingLeavesTheHistory)
{
    // Set past the history: this cell is still there at the end, when no step is left to undo.
    SetCells({{5, 5}});
    Window->ActionPenMode->trigger();
    Press({1, 1});
    Release({1, 1});
    Press({2, 2});
    Release({2, 2});
    Window->ActionUndo->trigger();
    EXPECT_TRUE(Window->ActionRedo->isEnabled());
    AnswerFileDialog(PathOf("saved.cells"));
    Window->ActionSaveAs->trigger();
    EXPECT_TRUE(Window->ActionRedo->isEnabled());
    // Two strokes less the undone one. Saving neither adds a step nor drops the one waiting for
    // Redo.
    EXPECT_EQ(History().UndoCount(), 1);

    Press({3, 3});
    Release({3, 3});
    EXPECT_FALSE(Window->ActionRedo->isEnabled());
    EXPECT_EQ(Window->ActionRedo->text(), "Redo");
    // The strokes at (3,3) and (1,1) are left; the one at (2,2) went with Redo.
    Window->ActionUndo->trigger();
    Window->ActionUndo->trigger();
    EXPECT_EQ(Cell(1, 1), 0);
    EXPECT_EQ(Cell(5, 5), 1);
    EXPECT_FALSE(Window->ActionUndo->isEnabled());
    EXPECT_EQ(Window->ActionUndo->text(), "Undo");
}

TEST_F(UndoTest, AChangeWhoseStepFindsNoMemoryIsMadeAndEmptiesTheHistory)
{
    // Stored before OpenWindow, so that the windows opened below start with a field of 1000 by
    // 1000.
    Store("Options/SizeX", "1000");
    Store("Options/SizeY", "1000");
    struct Case
    {
        const char* what;
        std::function<void(UndoTest&)> act;
        // Tells whether the change took effect although its step could not be kept.
        std::function<bool(UndoTest&)> made;
    };
    const Case cases[] = {
        {"New", [](UndoTest& t) { t.Window->ActionNew->trigger(); },
         [](UndoTest& t) { return t.LiveCells() == 0; }},
        {"Run", [](UndoTest& t) { t.RunForAWhile(); },
         [](UndoTest& t) { return t.Window->StepCount() >= 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window = OpenWindow();
        Scatter();
        Window->ActionPenMode->trigger();
        Press({2, 2});
        Release({2, 2});
        ASSERT_EQ(History().UndoCount(), 1);
        // A whole-field step of this field needs 125 000 bytes at one bit per cell.
        RefusedAllocationSize = 100000;
        c.act(*this);
        // The limit is in force only during the action, so opening the window and the checks have
        // their memory.
        RefusedAllocationSize = 0;
        EXPECT_TRUE(c.made(*this));
        // The earlier pen stroke goes as well: with the step after it missing, undoing it would
        // meet a field it was not recorded on.
        EXPECT_EQ(History().UndoCount(), 0);
        EXPECT_FALSE(Window->ActionUndo->isEnabled());
        // Memory back, the history records again.
        Press({4, 4});
        Release({4, 4});
        EXPECT_EQ(History().UndoCount(), 1);
        Window->ActionUndo->trigger();
        // Undoing the new stroke leads back to the state right after the change, not to the one
        // before it.
        EXPECT_TRUE(c.made(*this));
    }
}

TEST_F(UndoTest, AHistoryOverItsBudgetDropsItsOldestSteps)
{
    Window->ActionNew->trigger(); // a whole field: the largest step here
    // New is the only step so far, so the total is the size of its step.
    const qsizetype newStep = History().Bytes();
    Window->ActionPenMode->trigger();
    for (int i = 0; i < 6; ++i) {
        Press({i, 0});
        Release({i, 0});
    }
    const qsizetype all = History().Bytes();
    // New and six strokes, one for each press and release.
    ASSERT_EQ(History().UndoCount(), 7);
    // Room for the strokes but not for New as well: New, the oldest, goes.
    Window->Document->History().SetBudget(all - newStep / 2);
    // The budget is half of New's step below the total. Dropping New frees twice the shortage, so
    // all six strokes can stay.
    EXPECT_EQ(History().UndoCount(), 6);
    EXPECT_LE(History().Bytes(), History().Budget());
    for (int i = 0; i < 6; ++i)
        Window->ActionUndo->trigger();
    // The six undos end at the empty field that New left; New itself can no longer be undone.
    EXPECT_EQ(LiveCells(), 0);
    EXPECT_FALSE(Window->ActionUndo->isEnabled());

    // A step larger than the whole budget empties the history, yet the change is made.
    Window->Document->History().SetBudget(64);
    Press({9, 9});
    Release({9, 9});
    EXPECT_EQ(Cell(9, 9), 1);
    // Both directions are counted, since a step left for Redo would be as useless as one left for
    // Undo.
    EXPECT_EQ(History().UndoCount() + History().RedoCount(), 0);
    EXPECT_FALSE(Window->ActionUndo->isEnabled());
}

TEST_F(UndoTest, APenStrokeOnALargeFieldKeepsOnlyItsCells)
{
    TGameOptions edited = Window->Options();
    // 25 000 000 cells, which take over 3 MB even at one bit each, so a stroke that kept the whole
    // field would far exceed the limit below.
    edited.Size = {5000, 5000};
    Window->ApplyOptions(edited, {TGameOptions::goSize});
    const int steps = History().UndoCount();
    // Resizing has recorded a step of its own, so the stroke is measured as the difference.
    const qsizetype before = History().Bytes();
    Window->ActionPenMode->trigger();
    Press({0, 0});
    for (int x = 1; x < 10; ++x)
        Move({x, 0});
    Release({9, 0});
    EXPECT_EQ(History().UndoCount(), steps + 1);
    EXPECT_LT(History().Bytes() - before, 1024);
}

TEST_F(UndoTest, TheEditMenuStartsWithUndoAndRedoAndTheirShortcuts)
{
    QMenu* edit = nullptr;
    for (QAction* top : Window->menuBar()->actions())
        if (top->text() == "Edit")
            edit = top->menu();
    ASSERT_NE(edit, nullptr);
    // The entries are indexed below, so a shorter menu has to end the test here.
    ASSERT_GE(edit->actions().size(), 3);
    EXPECT_EQ(edit->actions()[0], Window->ActionUndo);
    EXPECT_EQ(edit->actions()[1], Window->ActionRedo);
    EXPECT_TRUE(edit->actions()[2]->isSeparator());
    EXPECT_EQ(Window->ActionUndo->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
    // The parentheses keep the preprocessor from splitting the list at its comma into two macro
    // arguments.
    EXPECT_EQ(Window->ActionRedo->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    EXPECT_FALSE(Window->ActionUndo->isEnabled());
    EXPECT_FALSE(Window->ActionRedo->isEnabled());

    // The shortcuts reach the actions from the field view.
    Window->ActionPenMode->trigger();
    Press({1, 1});
    Release({1, 1});
    // Shortcuts are delivered only in the active window.
    Window->activateWindow();
    QTest::keyClick(Window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Cell(1, 1), 0);
    QTest::keyClick(Window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Cell(1, 1), 1);
}
