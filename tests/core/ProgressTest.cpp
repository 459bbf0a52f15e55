/*
 * Runs loads, saves and block transforms under a TProgressScope and checks what they report and
 * what a refusal leaves behind. A TProgressRecorder is the listener: it notes the reports, and its
 * answer to one decides whether the work goes on. TProgressGranularity makes reports frequent
 * enough for these small fields and restores the former step when the test ends. Loads and saves
 * may be stopped, which shows as TCancelled, and must then leave the game or the file as it was.
 * Transforms report too, but offer no point to stop at.
 */
#include "core/GameCore.h"
#include "core/Progress.h"
#include "tests/core/CellPicture.h"
#include "tests/core/FileFixtures.h"
#include "tests/core/ProgressRecorder.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

const char* const Formats[] = {"p.cells", "p.rle", "p.bmp"};

// A field of Width x Height cells with a pattern that tells rows and columns apart.
std::unique_ptr<TGame> Diagonals(int Width, int Height, int Period)
{
    auto game = std::make_unique<TGame>();
    game->SetSize({Width, Height});
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            game->SetCellState(x, y, (x + 2 * y) % Period == 0);
    return game;
}

::testing::AssertionResult RisesWithin0To1(const std::vector<TProgressRecorder::TReport>& Reports)
{
    // Starting at 0 makes a negative first fraction fail as well. Equal neighbours pass, and so
    // does an empty list, so callers check the number of reports separately.
    double last = 0;
    for (const auto& report : Reports) {
        if (report.Fraction < last || report.Fraction > 1)
            return ::testing::AssertionFailure()
                   << "report " << report.Fraction << " after " << last;
        last = report.Fraction;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(Progress, EveryFormatReportsItsReadingAndWritingAsPointsWhereItMayStop)
{
    // 4 * 64 = 256 cells are four rows of the 64-wide field, so its 48 rows give at least 48 / 4 =
    // 12 reports when written.
    const TProgressGranularity everyFourRows(4 * 64);
    const auto saved = Diagonals(64, 48, 5);
    for (const char* name : Formats) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        TProgressRecorder writing;
        {
            // The inner block ends the scope before the load below, so the writing recorder hears
            // nothing of the reading.
            const TProgressScope scope(writing);
            saved->SaveToFile(dir.filePath(name));
        }
        EXPECT_GE(writing.Reports.size(), 48u / 4);
        EXPECT_EQ(writing.StoppablePoints, int(writing.Reports.size()));
        EXPECT_TRUE(RisesWithin0To1(writing.Reports));

        TGame loaded;
        TProgressRecorder reading;
        {
            const TProgressScope scope(reading);
            loaded.LoadFromFile(dir.filePath(name));
        }
        EXPECT_GE(reading.StoppablePoints, 1);
        EXPECT_TRUE(RisesWithin0To1(reading.Reports));
        // Diagonals sets just the states 0 and 1, so a format that keeps no more than dead and
        // live still gives back an equal picture.
        EXPECT_EQ(PictureOf(loaded), PictureOf(*saved));
    }
    // Outside a scope nothing reports, and the last scope's progress is gone.
    TProgressRecorder unused;
    {
        const TProgressScope scope(unused);
    }
    // The unnamed QTemporaryDir lives to the end of this statement, so its directory exists for
    // the whole save.
    saved->SaveToFile(QTemporaryDir().filePath("q.cells"));
    EXPECT_TRUE(unused.Reports.empty());
}

// Bitmaps of other kinds than the program writes, which Qt decodes.
void SaveForeignBitmap(const QString& Name, const QString& Path)
{
    QImage picture(40, 30, Name == "true-colour.bmp" ? QImage::Format_RGB32 : QImage::Format_Mono);
    picture.fill(0);
    // The height, 30, is below the width, 40, so (y, y) stays inside the picture. In the mono
    // picture 1 is a colour index, in the RGB32 one a colour value.
    for (int y = 0; y < picture.height(); ++y)
        picture.setPixel(y, y, 1);
    ASSERT_TRUE(picture.save(Path, "BMP"));
}

TEST(Progress, ACancelledReadLeavesTheGameAsItWas)
{
    const TProgressGranularity everyRow(1);
    for (const char* name : {Formats[0], Formats[1], Formats[2], "true-colour.bmp", "mono.bmp"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        // This compares pointers, not text. It works because the list above copies its first three
        // pointers out of Formats itself.
        const bool foreign =
            std::find(std::begin(Formats), std::end(Formats), name) == std::end(Formats);
        if (foreign)
            SaveForeignBitmap(name, dir.filePath(name));
        else
            Diagonals(40, 30, 3)->SaveToFile(dir.filePath(name));
        {
            // Read whole, a bitmap that Qt decodes reports as Qt reads each of its 30 rows.
            TGame whole;
            TProgressRecorder reading;
            // Declared after the recorder, the scope is destroyed first and doesn't outlive the
            // progress it refers to.
            const TProgressScope scope(reading);
            whole.LoadFromFile(dir.filePath(name));
            ASSERT_EQ(whole.Width(), 40);
            EXPECT_GE(reading.StoppablePoints, foreign ? 30 : 1);
            EXPECT_TRUE(RisesWithin0To1(reading.Reports));
        }
        // Differs from the 40 x 30 files in size and holds states 2 and 3, so a partly applied
        // load would show.
        auto game = MakeGame({"1.2", ".1.", "3.1"});
        game->SetName("kept");
        game->SetComments({"one", "two"});
        // With 2 the first stoppable point passes and the second refuses, so the load is cancelled
        // further in. Both rounds use the same game, and the checks after them cover what either
        // left behind.
        for (int stopAt : {1, 2}) {
            TProgressRecorder refusing(stopAt);
            const TProgressScope scope(refusing);
            EXPECT_THROW(game->LoadFromFile(dir.filePath(name)), TCancelled) << stopAt;
        }
        EXPECT_EQ(PictureOf(*game), (TCellPicture{"1.2", ".1.", "3.1"}));
        EXPECT_EQ(game->Name(), "kept");
        EXPECT_EQ(game->Comments(), (QStringList{"one", "two"}));
    }
}

TEST(Progress, ACancelledWriteLeavesTheFileByteForByteAndNoOtherFile)
{
    const TProgressGranularity everyRow(1);
    // The write must offer at least 150 stoppable points for the last round to throw; the 200 rows
    // provide them at this granularity.
    const auto next = Diagonals(300, 200, 7);
    for (const char* name : Formats)
        for (int stopAt : {1, 5, 150}) {
            SCOPED_TRACE(std::string(name) + " stopped at point " + std::to_string(stopAt));
            QTemporaryDir dir;
            const QString path = dir.filePath(name);
            // Saved before a scope exists, so this first write can't be refused.
            Diagonals(20, 10, 3)->SaveToFile(path);
            const QByteArray before = ReadFileBytes(path);
            TProgressRecorder refusing(stopAt);
            {
                const TProgressScope scope(refusing);
                EXPECT_THROW(next->SaveToFile(path), TCancelled);
            }
            // The recorder goes on counting after a refusal, so equality shows that the work asked
            // no further stoppable point once it was told to stop.
            EXPECT_EQ(refusing.StoppablePoints, stopAt);
            EXPECT_EQ(ReadFileBytes(path), before);
            // Hidden files are listed too, so a leftover temporary file with a leading dot would
            // be noticed.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});

            // A file that was not there is not there afterwards.
            QFile::remove(path);
            TProgressRecorder refusingAgain(stopAt);
            const TProgressScope scope(refusingAgain);
            EXPECT_THROW(next->SaveToFile(path), TCancelled);
            EXPECT_TRUE(QDir(dir.path()).isEmpty());
        }
}

// The quarter turns go tile by tile; blocks that end part-way through a tile must come out as
// the plain mapping of each cell says, and region work reports without ever stopping.
TEST(Progress, RegionWorkReportsButGoesToItsEndAndTurnsEveryCellToItsPlace)
{
    const TProgressGranularity everyRow(1);
    // Right and bottom are exclusive: 150 x 70 cells. A quarter turn makes it 70 x 150, reaching
    // row 154, still inside the 200 x 200 field, so no cell is lost.
    const TRect block = {3, 5, 3 + 150, 5 + 70};
    for (TTransformation t : {trLeft, trRight, trTurn, trHorz, trVert}) {
        SCOPED_TRACE(int(t));
        TGame game;
        game.SetSize({200, 200});
        // 31 and 251 share no factor, so the 200 values of a row all differ, and a cell put in the
        // wrong column shows.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                game.SetCellState(x, y, TCellState((x * 31 + y * 17) % 251));
        // Built from the game before Transform changes it. Clearing the block first leaves zeros
        // where the turned block no longer covers the old one.
        TGame expected;
        expected.Assign(game);
        expected.Clear(block);
        const int w = block.Width();
        const int h = block.Height();
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                // Column c, row r of the block goes to column X, row Y of the result. With w =
                // 150, trLeft takes (149, 0) to (0, 0) and (0, 0) to (0, 149).
                const TPoint to = t == trLeft    ? TPoint{r, w - 1 - c}
                                  : t == trRight ? TPoint{h - 1 - r, c}
                                  : t == trTurn  ? TPoint{w - 1 - c, h - 1 - r}
                                  : t == trHorz  ? TPoint{w - 1 - c, r}
                                                 : TPoint{c, h - 1 - r};
                expected.SetCellState(block.Left + to.X, block.Top + to.Y,
                                      game.GetCellState(block.Left + c, block.Top + r));
            }

        // Would refuse at the first stoppable point, but a report with Stoppable false is answered
        // with true, so the transform runs on.
        TProgressRecorder refusing(1);
        {
            const TProgressScope scope(refusing);
            game.Transform(block, t);
        }
        EXPECT_GE(refusing.Reports.size(), size_t(h));
        EXPECT_EQ(refusing.StoppablePoints, 0);
        EXPECT_TRUE(RisesWithin0To1(refusing.Reports));
        EXPECT_EQ(PictureOf(game), PictureOf(expected));
    }
}
