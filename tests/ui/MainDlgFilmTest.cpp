/*
 * Films the field through the main window's Film command and reads the written GIF back to check
 * it. A first trigger starts a film, steps or a run add frames, and a second trigger, or a run
 * that ends by itself, asks for a file name. That question is modal, so its answer is arranged
 * before the call that opens it. Tests of stored options write them first and then replace the
 * fixture's window.
 */
#include "tests/ui/WindowFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMessageBox>

namespace {

class FilmTest : public FileFieldTest
{
protected:
    // The frames of a written film, as Qt's GIF reader decodes them.
    static QList<QImage> Frames(const QString& Path)
    {
        QImageReader reader(Path, "gif");
        QList<QImage> frames;
        // A null image marks the end of the film but also a decoding error, so a damaged film
        // gives a shorter list; callers check the count before they index a frame.
        for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read())
            frames << frame;
        return frames;
    }

    // Stops the film with the Film command and saves it under Name.
    void StopFilmAndSave(const QString& Name)
    {
        // A film must be in progress: otherwise the trigger would start one and this answer would
        // wait for a dialog that does not come.
        AnswerFileDialog(PathOf(Name));
        Window->ActionFilm->trigger();
    }
};

} // namespace

TEST_F(FilmTest, FilmOfTheWholeFieldHasOneFramePerGeneration)
{
    SetCells({{10, 10}, {11, 10}, {12, 10}});
    Window->ActionFilm->trigger();
    EXPECT_TRUE(Window->ActionFilm->isChecked());
    Window->ActionStep->trigger();
    Window->ActionStep->trigger();
    StopFilmAndSave("run.gif");
    EXPECT_FALSE(Window->ActionFilm->isChecked());

    const QList<QImage> frames = Frames(PathOf("run.gif"));
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[0].size(), QSize(400, 400));
    // Cells are 4 x 4 blocks in their state colours: the blinker lies flat, then stands upright.
    const QRgb alive = qRgb(0, 0, 255), space = qRgb(255, 255, 255);
    // Cell 10 covers pixels 40 to 43, so 10 * 4 + 1 = 41 lies inside its block.
    EXPECT_EQ(frames[0].pixel(10 * 4 + 1, 10 * 4 + 1), alive);
    EXPECT_EQ(frames[0].pixel(11 * 4 + 1, 9 * 4 + 1), space);
    EXPECT_EQ(frames[1].pixel(11 * 4 + 1, 9 * 4 + 1), alive);
    EXPECT_EQ(frames[1].pixel(10 * 4 + 1, 10 * 4 + 1), space);
    EXPECT_EQ(frames[2].pixel(10 * 4 + 1, 10 * 4 + 1), alive);
}

TEST_F(FilmTest, RegionIsTheSelectionWhenTheFilmStarts)
{
    Store("Options/GifSize", "3");
    Window.reset();
    Window = OpenWindow();
    Window->ActionSelectMode->trigger();
    Drag({20, 20}, {30, 25});
    Window->ActionFilm->trigger();
    Drag({0, 0}, {50, 50}); // a later selection does not move the film
    Window->ActionStep->trigger();
    StopFilmAndSave("region.gif");
    const QList<QImage> frames = Frames(PathOf("region.gif"));
    ASSERT_EQ(frames.size(), 2);
    // The first drag spans 10 x 5 cells, at 3 pixels each 30 x 15; the later one would give 150 x
    // 150.
    EXPECT_EQ(frames[1].size(), QSize(30, 15));
}

TEST_F(FilmTest, ShowingPassOneFilmsTheMarksAsFramesOfTheirOwn)
{
    Store("Options/ShowPass1", "1");
    Window.reset();
    Window = OpenWindow();
    SetCells({{10, 10}, {11, 10}, {12, 10}});
    Window->ActionFilm->trigger();
    Window->ActionStep->trigger();
    Window->ActionStep->trigger();
    StopFilmAndSave("marks.gif");
    const QList<QImage> frames = Frames(PathOf("marks.gif"));
    // With pass one shown a generation takes two steps, so the frames are the start, the marks and
    // one finished generation.
    ASSERT_EQ(frames.size(), 3);
    // The middle frame shows the born cells in the born colour (lime by default).
    EXPECT_EQ(frames[1].pixel(11 * 4 + 1, 9 * 4 + 1), qRgb(0, 255, 0));
}

TEST_F(FilmTest, StopOnDeadEndsTheFilmWithTheSaveQuestion)
{
    SetCells({{10, 10}});
    Window->ActionFilm->trigger();
    AnswerFileDialog(PathOf("dead.gif"));
    Window->ActionStartStop->trigger(); // the lone cell dies; the next generation changes nothing
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->Running(); }, 5000));
    EXPECT_FALSE(Window->Filming());
    const QList<QImage> frames = Frames(PathOf("dead.gif"));
    ASSERT_GE(frames.size(), 3);
    EXPECT_EQ(frames.last().pixel(10 * 4 + 1, 10 * 4 + 1), qRgb(255, 255, 255));
}

TEST_F(FilmTest, CancellingTheQuestionDropsTheFilm)
{
    Window->ActionFilm->trigger();
    // Starts as true so that the test fails if no dialog opens.
    bool checkedDuringQuestion = true;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        checkedDuringQuestion = Window->ActionFilm->isChecked();
        dialog->reject();
    });
    Window->ActionFilm->trigger();
    EXPECT_FALSE(checkedDuringQuestion);
    EXPECT_FALSE(Window->Filming());
    EXPECT_TRUE(QDir(Files.path()).isEmpty());
}

TEST_F(FilmTest, FailedWriteAsksAgain)
{
    Window->ActionFilm->trigger();
    QString reported;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        // Each answer is set up before the step that opens its dialog: the message box before the
        // unwritable path is chosen, the second file dialog before the box is accepted.
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            reported = box->text();
            AnswerFileDialog(PathOf("second.gif"));
            box->accept();
        });
        ChooseFile(dialog, PathOf("missing/first.gif"));
    });
    Window->ActionFilm->trigger();
    EXPECT_TRUE(reported.contains("first.gif")) << reported.toStdString();
    EXPECT_TRUE(QFile::exists(PathOf("second.gif")));
    EXPECT_FALSE(Window->Filming());
}

TEST_F(FilmTest, FilmTooLargeForTheFormatDoesNotStart)
{
    // 100 cells of 1000 pixels make a side of 100000, more than the 65535 that GIF's 16-bit sizes
    // can hold.
    Store("Options/GifSize", "1000");
    Window.reset();
    Window = OpenWindow();
    QString reported;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        reported = box->text();
        box->accept();
    });
    Window->ActionFilm->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reported.isEmpty(); }, 3000));
    EXPECT_TRUE(reported.contains("65535")) << reported.toStdString();
    EXPECT_FALSE(Window->Filming());
    // Triggering a checkable action flips its check mark, so a refused start has to clear it
    // again.
    EXPECT_FALSE(Window->ActionFilm->isChecked());
}

TEST_F(FilmTest, ClosingWithoutARunDropsTheFilmWithoutAQuestion)
{
    Window->ActionFilm->trigger();
    bool asked = false;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        asked = true;
        dialog->reject();
    });
    Window->close();
    QTest::qWait(100);
    EXPECT_FALSE(asked);
}

TEST_F(FilmTest, StoredFilmSettingsOutOfRangeAreUsedWithinIt)
{
    Store("Options/GifSize", "0");
    Store("Options/GifDelay", "0");
    Window.reset();
    Window = OpenWindow();
    Window->ActionFilm->trigger();
    ASSERT_TRUE(Window->Filming());
    Window->ActionStep->trigger();
    StopFilmAndSave("stored.gif");
    QImageReader reader(PathOf("stored.gif"), "gif");
    const QImage first = reader.read();
    EXPECT_EQ(first.size(), QSize(100, 100)); // one pixel per cell
    // The delay as the first graphic control block stores it, in hundredths of a second (Qt's
    // reader reports tiny delays as 100 ms, so the bytes are read here).
    QFile film(PathOf("stored.gif"));
    ASSERT_TRUE(film.open(QIODevice::ReadOnly));
    const QByteArray bytes = film.readAll();
    const qsizetype control = bytes.indexOf(QByteArray("\x21\xF9\x04", 3));
    ASSERT_GE(control, 0);
    ASSERT_GT(bytes.size(), control + 6);
    // The low byte comes first: 1 and 0 give 1 | 0 << 8 = 1. The casts keep bytes above 127 from
    // turning negative where char is signed.
    EXPECT_EQ(uint8_t(bytes[control + 4]) | uint8_t(bytes[control + 5]) << 8, 1);
}
