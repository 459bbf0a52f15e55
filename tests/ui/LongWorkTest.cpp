/*
 * Checks the progress dialog that long commands show, and what is left behind when the user
 * cancels. The fixture removes the delay before the dialog and makes work report at the finest
 * step, so that a small field is enough. Each test sets up a handler for the dialog first and then
 * triggers the command; the handler runs while the command is still working. Once the command
 * returns, the test compares the field, the history, the files and the window's panels with what
 * they should be.
 */
#include "core/Progress.h"
#include "tests/ui/WindowFixture.h"
#include "ui/Document.h"
#include "ui/LongWork.h"

#include <QAction>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

namespace {

// The progress dialog shows at once and work reports every row, so that small fields show it.
class LongWorkTest : public FileFieldTest
{
protected:
    void SetUp() override
    {
        FileFieldTest::SetUp();
        // Both settings are reached without a window, so they outlive the test. They are noted
        // here before they are changed and put back in TearDown, or later tests would run with
        // them.
        FSavedDelay = TLongWork::ShowDelayMs();
        FSavedGranularity = ProgressGranularity();
        TLongWork::SetShowDelayMs(0);
        SetProgressGranularity(1);
    }
    void TearDown() override
    {
        TLongWork::SetShowDelayMs(FSavedDelay);
        SetProgressGranularity(FSavedGranularity);
        FileFieldTest::TearDown();
    }

    // Chooses Path in the next file dialog, then presses Cancel in the progress dialog as soon as
    // it shows, noting its label.
    void ChooseThenCancel(const QString& Path)
    {
        WhenModal<QFileDialog>([this, Path](QFileDialog* dialog) {
            // Set up before ChooseFile, so that this handler is already waiting when the chosen
            // file starts the work.
            WhenModal<QProgressDialog>(
                [this](QProgressDialog* progress) {
                    ProgressLabel = progress->labelText();
                    auto* cancel = progress->findChild<QPushButton*>();
                    // A failed ASSERT leaves just this lambda. The test itself goes on, already
                    // marked as failed.
                    ASSERT_TRUE(cancel && cancel->isEnabled());
                    QTest::mouseClick(cancel, Qt::LeftButton);
                },
                0);
            ChooseFile(dialog, Path);
        });
    }

    // Keeps its text until another progress dialog is handled. As each label holds the file's
    // name, one left from an earlier file does not pass for the next.
    QString ProgressLabel;

private:
    int FSavedDelay = 0;
    qint64 FSavedGranularity = 0;
};

} // namespace

TEST_F(LongWorkTest, CancelDuringOpenLeavesFieldNameFileNameAndHistoryAsTheyWere)
{
    QByteArray first = "!Name: first\r\n";
    // Every third row from row 0 is full and the others are empty: 7 full rows of 30 give 210 live
    // cells in a field of 30 by 20.
    for (int row = 0; row < 20; ++row)
        first += row % 3 ? QByteArray(30, '.') + "\r\n" : QByteArray(30, 'O') + "\r\n";
    WriteFile("first.cells", first);
    WriteFile("other.cells", "!Name: other\r\nOO\r\nOO\r\n");
    AnswerFileDialog(PathOf("first.cells"));
    Window->ActionOpen->trigger();
    ASSERT_EQ(Window->Game().Size(), (TSize{30, 20}));
    // Noted after the first opening, so that any difference further down comes from the cancelled
    // one.
    const int live = LiveCells();
    const int undoSteps = Window->Document->History().UndoCount();

    ChooseThenCancel(PathOf("other.cells"));
    Window->ActionOpen->trigger();
    EXPECT_EQ(ProgressLabel, "Opening \"other.cells\"...");
    EXPECT_EQ(Window->Game().Size(), (TSize{30, 20}));
    EXPECT_EQ(LiveCells(), live);
    EXPECT_EQ(Window->Document->Name(), "first");
    EXPECT_EQ(Window->Document->FileName(), PathOf("first.cells"));
    EXPECT_EQ(Window->Document->History().UndoCount(), undoSteps);
    // This caption belongs to the first opening. The count above shows that the cancelled one
    // added no step of its own.
    EXPECT_EQ(Window->Document->History().UndoCaption(), "Open");
    EXPECT_EQ(Panel(*Window, 0), "30x20");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // no message: cancelling is no error
}

TEST_F(LongWorkTest, CancelDuringSaveLeavesTheFileAsItWasInEveryFormat)
{
    SetCells({{0, 0}, {5, 7}, {99, 99}});
    for (const char* name : {"kept.cells", "kept.rle", "kept.bmp"}) {
        SCOPED_TRACE(name);
        // The old content is not a pattern but plain text with the file's name, so even a partly
        // written file would differ from it.
        const QByteArray previous = QByteArray("the previous content of ") + name;
        WriteFile(name, previous);
        const QString fileName = Window->Document->FileName();
        ChooseThenCancel(PathOf(name));
        Window->ActionSaveAs->trigger();
        EXPECT_EQ(ProgressLabel, QString("Saving \"%1\"...").arg(name));
        QFile file(PathOf(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), previous);
        EXPECT_EQ(Window->Document->FileName(), fileName);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // Hidden files are listed too, so that a temporary file left by a cancelled save would show.
    // entryList sorts by name, which gives the order expected here.
    EXPECT_EQ(QDir(Files.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"kept.bmp", "kept.cells", "kept.rle"}));
}

// A turn cannot stop half-way: its dialog has no Cancel, and a run waits while it works.
TEST_F(LongWorkTest, ALongTurnShowsItsProgressWithoutCancelWhileARunWaits)
{
    SetCells({{0, 0}, {1, 0}, {2, 0}});
    Window->ActionSelectAll->trigger();
    QString label;
    // Starts with the value that fails the check, so that the test does not pass when the dialog
    // never shows.
    bool cancellable = true;
    WhenModal<QProgressDialog>(
        [&](QProgressDialog* progress) {
            label = progress->labelText();
            cancellable = progress->findChild<QPushButton*>() != nullptr;
        },
        0);
    Window->ActionTransLeft->trigger();
    EXPECT_EQ(label, "Turn left...");
    EXPECT_FALSE(cancellable);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The whole field turned left about its top left cell.
    EXPECT_EQ(LiveCells(), 3);
    // In a field of 100 by 100 a left turn takes (x, y) to (y, 99 - x), so the top row's (0, 0),
    // (1, 0) and (2, 0) go to (0, 99), (0, 98) and (0, 97).
    EXPECT_EQ(Cell(0, 99), 1);
    EXPECT_EQ(Cell(0, 98), 1);
    EXPECT_EQ(Cell(0, 97), 1);

    Window->SetRunning(true);
    const int steps = Window->StepCount();
    bool runTimerActive = true;
    WhenModal<QProgressDialog>(
        [&](QProgressDialog*) { runTimerActive = Window->Timer->isActive(); }, 0);
    Window->ActionTransRight->trigger();
    EXPECT_FALSE(runTimerActive);
    EXPECT_TRUE(Window->Timer->isActive());
    // No step of the run slipped in during the turn, although the run is still on and its timer is
    // active again.
    EXPECT_EQ(Window->StepCount(), steps);
    Window->SetRunning(false);
}

// Every command that may keep the whole field for Undo shows its progress; a repaint while it
// works leaves the population shown afterwards true.
TEST_F(LongWorkTest, CommandsThatKeepTheFieldShowProgressAndAPaintMeanwhileLeavesTheCountTrue)
{
    struct TCase
    {
        const char* Label;
        std::function<void(TMainDialog&)> Command;
    };
    const std::vector<TCase> cases = {
        {"Cut...", [](TMainDialog& w) { w.ActionCut->trigger(); }},
        {"Delete...", [](TMainDialog& w) { w.ActionDelete->trigger(); }},
        {"Step...", [](TMainDialog& w) { w.ActionStep->trigger(); }},
        {"Starting the run...",
         [](TMainDialog& w) {
             // The second trigger ends the run that the first one starts, so that no further steps
             // change the field before the population is compared.
             w.ActionStartStop->trigger();
             w.ActionStartStop->trigger();
         }},
        {"Applying the options...",
         [](TMainDialog& w) {
             TGameOptions edited = w.Options();
             edited.Size = {90, 80};
             w.ApplyOptions(edited, {TGameOptions::goSize});
         }},
        {"New...", [](TMainDialog& w) { w.ActionNew->trigger(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // Eight live cells: five in the top left corner and a row of three from (40, 40). The
        // selection covers the first group alone, so Cut and Delete have three cells left to
        // count.
        SetCells({{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {40, 40}, {41, 40}, {42, 40}});
        Window->Document->Select({0, 0, 20, 20});
        QString label;
        WhenModal<QProgressDialog>(
            [&](QProgressDialog* progress) {
                label = progress->labelText();
                // repaint() paints at once, in the middle of the command, while update() would
                // leave the painting until later.
                Window->PaintBox->repaint();
            },
            0);
        c.Command(*Window);
        // Lets events that are still queued run before the panel is read.
        QApplication::processEvents();
        EXPECT_EQ(label, c.Label);
        EXPECT_EQ(Panel(*Window, 3), QString("Population %1").arg(LiveCells()));
    }
}
