#include "core/PatternFormats.h"

#include "core/GameCore.h"
#include "tests/TestSupport.h"
#include "tests/core/CellPicture.h"
#include "tests/core/FileFixtures.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PatternFormats, OneRowPerFormatGivesTheDialogFiltersAndTheDroppableNames)
{
    EXPECT_EQ(PatternFileFilters(),
              (QStringList{"Cell Files (*.cells *.bmp *.rle)", "RLE Files (*.rle)"}));
    const std::pair<QString, bool> names[] = {
        {"a.cells", true}, {"a.BMP", true},  {"dir/a.Rle", true}, {"a", false},
        {"a.", false},     {"a.txt", false}, {"a.rle/b", false},  {"a.cells.gz", false},
    };
    for (const auto& [name, droppable] : names)
        EXPECT_EQ(HasPatternExtension(name), droppable) << name.toStdString();
    EXPECT_EQ(&PatternFormatOf("p"), &PatternFormatOf("q.CELLS"));
    EXPECT_TRUE(RaisesMessage([] { PatternFormatOf("p.txt"); }, "Unknown file type."));
}

TEST(PatternFormats, EveryFormatReadsFromBytesWhatItWrote)
{
    auto saved = MakeGame({"1..", ".3.", "..2"});
    saved->SetName("diagonal");
    for (const TPatternFormat& format : PatternFormats()) {
        SCOPED_TRACE(format.Extensions.constFirst().toStdString());
        QByteArray bytes;
        format.Write(*saved, [&bytes](QByteArrayView Bytes) { bytes.append(Bytes); });
        QBuffer source(&bytes);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        TGame loaded;
        format.Read(source, loaded, {});
        EXPECT_EQ(loaded.Size(), saved->Size());
        EXPECT_EQ(loaded.GetCellState(0, 0), 1);
        EXPECT_EQ(loaded.GetCellState(1, 1) != 0, true);
        // The bitmap keeps every state; the text formats write state 2 (dying) as dead.
        EXPECT_EQ(loaded.GetCellState(2, 2), format.Extensions.contains(".bmp") ? 2 : 0);
    }
}

// An RLE pattern without a bounded grid is a pattern on the plane: given a plane it fits in, the
// field keeps the plane's size with the pattern at its centre; other files are the whole field.
TEST(PatternFormats, APlaneTakesAnRleWithoutAGridAndNothingElse)
{
    struct TCase
    {
        const char* name;
        QByteArray bytes;
        TSize plane;
        TSize field;
        TPoint liveCell; // the pattern's one live cell
    };
    const QByteArray cellsFile = "!Name: dot\r\n...\r\n.O.\r\n";
    const TCase cases[] = {
        // Column int(FW/2) - int(W/2), row int(FH/2) - int(H/2).
        {"p.rle", "x = 3, y = 2\nb2o$o!", {10, 7}, {10, 7}, {4, 3}},
        {"p.rle", "x = 3, y = 2\nb2o$o!", {9, 8}, {9, 8}, {3, 4}},
        {"p.rle", "x = 10, y = 2\nb2o$o!", {10, 7}, {10, 7}, {0, 3}},
        // Too large for the plane: the field takes the pattern's size.
        {"p.rle", "x = 11, y = 2\nb2o$o!", {10, 7}, {11, 2}, {0, 1}},
        {"p.rle", "x = 3, y = 2\nb2o$o!", {2, 9}, {3, 2}, {0, 1}},
        // "#CXRLE" counts from the plane's centre.
        {"p.rle", "#CXRLE Pos=-5,-3\nx = 3, y = 2\nb2o$o!", {10, 7}, {10, 7}, {0, 1}},
        // A grid, a ".cells" file: as without a plane.
        {"p.rle", "x = 3, y = 2, rule = B3/S23:P5,4\nb2o$o!", {10, 7}, {5, 4}, {1, 2}},
        {"p.cells", cellsFile, {10, 7}, {3, 2}, {1, 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath(c.name), c.bytes);
        TGame game;
        game.SetWrapping(true);
        ReadPatternFile(game, dir.filePath(c.name), {c.plane, std::nullopt});
        EXPECT_EQ(game.Size(), c.field);
        EXPECT_EQ(game.GetCellState(c.liveCell.X, c.liveCell.Y), 1);
        int live = 0;
        for (int y = 0; y < game.Height(); ++y)
            for (int x = 0; x < game.Width(); ++x)
                live += game.GetCellState(x, y) != 0;
        EXPECT_EQ(live, c.bytes.contains("O") ? 1 : 3);
        EXPECT_EQ(game.Wrapping(), !c.bytes.contains(":P"));
    }
}
