#include "core/GameCore.h"
#include "tests/TestSupport.h"
#include "tests/core/CellPicture.h"
#include "tests/core/FileFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

std::string Repeat(const std::string& Text, int Times)
{
    std::string out;
    for (int i = 0; i < Times; ++i)
        out += Text;
    return out;
}

// Loads Bytes as an ".rle" file into Game.
void LoadRle(TGame& Game, const std::string& Bytes)
{
    QTemporaryDir dir;
    WriteFileBytes(dir.filePath("p.rle"), QByteArray::fromStdString(Bytes));
    Game.LoadFromFile(dir.filePath("p.rle"));
}

} // namespace

TEST(RleFile, ReadsTheFormatsVariations)
{
    struct TCase
    {
        std::string bytes;
        QString name;
        QStringList comments;
        TCellPicture cells;
    };
    const TCase cases[] = {
        {"#N Glider\n#C A small ship.\n#c second\n#O someone\nx = 3, y = 3, rule = B3/S23\n"
         "bob$2bo$3o!\n",
         "Glider",
         {"A small ship.", "second", "#O someone"},
         {".1.", "..1", "111"}},
        // CR LF line ends, blanks around every header item, no rule.
        {"#N  Two rows \r\n#C\r\n  x=3 ,  y =  2  \r\n2o$obo!\r\n",
         "Two rows",
         {""},
         {"11.", "1.1"}},
        // Line breaks and blanks between items, empty rows counted, a row end after the last row.
        {"\n\nx = 5, y = 4\n 2b\n3o $\n\n o b\r\no 2$\t2o$!",
         "",
         {},
         {"..111", "1.1..", ".....", "11..."}},
        // The usual spellings of B3/S23.
        {"x = 1, y = 1, rule = b3/s23\no!", "", {}, {"1"}},
        {"x = 1, y = 1, rule = 23/3\no!", "", {}, {"1"}},
        {"x = 1, y = 1, rule = B3S23\no!", "", {}, {"1"}},
        {"x = 1, y = 1, rule = S23/B3\no!", "", {}, {"1"}},
        {"x = 1, y = 1, rule=B3/S32\no!", "", {}, {"1"}},
        // Under a two-state rule any letter but "b" is a live cell.
        {"x = 5, y = 1\nxbA2z!", "", {}, {"1.111"}},
        // Text after "!" is not read; a pattern without live cells is a dead field.
        {"x = 2, y = 2\n!\nbo$2o! not read", "", {}, {"..", ".."}},
        // This source file is UTF-8, as are these names.
        {"\xEF\xBB\xBF#N Grüße\nx = 1, y = 1\no!", "Grüße", {}, {"1"}},
    };
    for (const TCase& c : cases) {
        TGame game;
        LoadRle(game, c.bytes);
        EXPECT_EQ(game.Name(), c.name) << c.bytes;
        EXPECT_EQ(game.Comments(), c.comments) << c.bytes;
        EXPECT_EQ(PictureOf(game), c.cells) << c.bytes;
    }
}

TEST(RleFile, ReplacesTheCellsOfAGameOfTheSameSize)
{
    auto game = MakeGame({"232", "111"});
    game->SetName("old");
    LoadRle(*game, "x = 3, y = 2\nbo!");
    EXPECT_EQ(PictureOf(*game), (TCellPicture{".1.", "..."}));
    EXPECT_EQ(game->Name(), "");
}

TEST(RleFile, BoundedGridSizesTheFieldCentresThePatternAndSetsTheEdges)
{
    struct TCase
    {
        std::string bytes;
        bool wrappingBefore;
        bool wrappingAfter;
        TCellPicture cells;
    };
    const TCase cases[] = {
        {"x = 2, y = 1, rule = B3/S23:T5,3\n2o!", false, true, {".....", ".11..", "....."}},
        {"x = 3, y = 3, rule = B3/S23:P4,4\nbo$2bo$3o!",
         true,
         false,
         {"....", "..1.", "...1", ".111"}},
        {"x = 1, y = 1, rule = b3/s23:t2,2\no!", false, true, {"..", ".1"}},
        // A pattern as large as its grid fills it exactly.
        {"x = 3, y = 2, rule = 23/3:P3,2\n3o$o!", true, false, {"111", "1.."}},
        // Without a grid the edges stay as they were.
        {"x = 1, y = 1, rule = B3/S23\no!", true, true, {"1"}},
        {"x = 1, y = 1\no!", false, false, {"1"}},
    };
    for (const TCase& c : cases) {
        TGame game;
        game.SetWrapping(c.wrappingBefore);
        LoadRle(game, c.bytes);
        EXPECT_EQ(PictureOf(game), c.cells) << c.bytes;
        EXPECT_EQ(game.Wrapping(), c.wrappingAfter) << c.bytes;
    }
}

TEST(RleFile, OtherRulesAndGridsAreRefusedByName)
{
    const QString rules[] = {
        "B36/S23",      "B3/S234",    "LifeHistory",     "B3/S23:K10,10",
        "B3/S23:T10,0", "B3/S23:T10", "B3/S23:T10+1,10", "B3/S23:T10,10*",
        "B3/S23:",      "B3/S23:P,3", "B3/S239",         "3/23",
    };
    for (const QString& rule : rules) {
        auto game = MakeGame({"1.", ".3"}, true);
        game->SetName("keep");
        try {
            LoadRle(*game, "x = 2, y = 2, rule = " + rule.toStdString() + "\n2o$2o!\n");
            ADD_FAILURE() << "loaded " << rule.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains('"' + rule + '"')) << e.Message().toStdString();
        }
        EXPECT_EQ(PictureOf(*game), (TCellPicture{"1.", ".3"})) << rule.toStdString();
        EXPECT_EQ(game->Name(), "keep") << rule.toStdString();
        EXPECT_TRUE(game->Wrapping()) << rule.toStdString();
    }
}

TEST(RleFile, MalformedFilesAreRefusedAndChangeNothing)
{
    struct TCase
    {
        std::string bytes;
        QString says; // a part of the message
    };
    const TCase cases[] = {
        {"", "header"},
        {"#N only a name\n#C and a comment\n", "header"},
        {"bo$2bo$3o!\n", "header"},
        {"x = 3\n3o!", "header"},
        {"x = 0, y = 3\n!", "\"0\""},
        {"x = 3, y = -1\n!", "\"-1\""},
        {"x = three, y = 3\n!", "\"three\""},
        {"x = 99999999999, y = 1\n!", "\"99999999999\""},
        {"x = 2, y = 1\n3o!", "row 1"},
        {"x = 3, y = 2\n3o$ob2o!", "row 2"},
        {"x = 2, y = 1\no$o!", "rows"},
        {"x = 2, y = 2\n3$!", "rows"},
        {"x = 2, y = 2\n99999999999999999999o!", "count"},
        {"x = 2, y = 1\n0o!", "count"},
        {"x = 2, y = 1\n2o2!", "count"},
        {"x = 3, y = 1\no.o!", "\".\""},
        {"x = 3, y = 1\n#C late\no!", "\"#\""},
        {"x = 2, y = 1\n2o", "\"!\""},
        {"x = 2, y = 1\n2o\n\n", "\"!\""},
        {"x = 3, y = 3, rule = B3/S23:T2,2\n!", "does not fit"},
        {"x = 50000, y = 50000\n!", "too large"},
        {"x = 1, y = 1, rule = B3/S23:T50000,50000\n!", "too large"},
        // Checked before anything is allocated for the announced field.
        {"x = 40000, y = 40000\n40001o!", "row 1"},
    };
    for (const TCase& c : cases) {
        auto game = MakeGame({"1.", ".3"});
        game->SetName("keep");
        game->Comments() << "c";
        try {
            LoadRle(*game, c.bytes);
            ADD_FAILURE() << "loaded " << c.bytes;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(c.says)) << e.Message().toStdString();
        }
        EXPECT_EQ(PictureOf(*game), (TCellPicture{"1.", ".3"})) << c.bytes;
        EXPECT_EQ(game->Name(), "keep") << c.bytes;
        EXPECT_EQ(game->Comments(), QStringList{"c"}) << c.bytes;
    }
}

TEST(RleFile, WritesTheWholeFieldWithItsEdges)
{
    struct TCase
    {
        TCellPicture cells;
        bool wrapping;
        QString name;
        QStringList comments;
        std::string bytes;
    };
    const std::string alternating = Repeat("1.", 40);
    const std::string longItemAtTheEdge = Repeat("1.", 34) + ".111";
    const TCase cases[] = {
        // Live are 1 and 3 (born in the pending generation), dead 0 and 2 (dying).
        {{"123", "..."}, false, "", {}, "x = 3, y = 2, rule = B3/S23:P3,2\nobo!\n"},
        {{"....", ".13.", "....", "...1"},
         true,
         "Glider ä",
         {"first", ""},
         "#N Glider \xC3\xA4\n#C first\n#C\nx = 4, y = 4, rule = B3/S23:T4,4\n$b2o2$3bo!\n"},
        {{"...", "..."}, false, "", {}, "x = 3, y = 2, rule = B3/S23:P3,2\n!\n"},
        // Lines stop at 70 characters, and an item is never split.
        {{alternating},
         false,
         "",
         {},
         "x = 80, y = 1, rule = B3/S23:P80,1\n" + Repeat("ob", 35) + "\nobobobobo!\n"},
        {{longItemAtTheEdge},
         false,
         "",
         {},
         "x = 72, y = 1, rule = B3/S23:P72,1\n" + Repeat("ob", 33) + "o2b\n3o!\n"},
    };
    for (const TCase& c : cases) {
        auto game = MakeGame(c.cells, c.wrapping);
        game->SetName(c.name);
        game->SetComments(c.comments);
        EXPECT_EQ(SavedBytes(*game, "p.rle"), QByteArray::fromStdString(c.bytes))
            << c.bytes;
    }
}

namespace {

std::unique_ptr<TGame> RandomGame(int Width, int Height, unsigned Seed)
{
    std::mt19937 random(Seed);
    auto game = std::make_unique<TGame>();
    game->SetSize({Width, Height});
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            // Mostly dead, so that long runs and empty rows occur too.
            game->SetCellState(x, y, random() % 3 == 0 ? TCellState(random() % 4) : 0);
    return game;
}

TCellPicture LiveCellsOf(const TGame& Game)
{
    TCellPicture picture = PictureOf(Game);
    for (std::string& row : picture)
        for (char& cell : row)
            cell = cell == '1' || cell == '3' ? '1' : '.';
    return picture;
}

} // namespace

TEST(RleFile, RoundTripAndCellsFilesOfTheSamePatternLoadAlike)
{
    const TSize sizes[] = {{1, 1}, {37, 23}, {100, 100}, {151, 3}};
    for (const TSize& size : sizes) {
        for (bool wrapping : {false, true}) {
            QTemporaryDir dir;
            auto saved = RandomGame(size.cx, size.cy, unsigned(size.cx * 7 + wrapping));
            saved->SetWrapping(wrapping);
            saved->SetName("Random soup");
            saved->SetComments({"one", "two"});
            saved->SaveToFile(dir.filePath("p.rle"));
            saved->SaveToFile(dir.filePath("p.cells"));

            TGame fromRle;
            fromRle.SetWrapping(!wrapping);
            fromRle.LoadFromFile(dir.filePath("p.rle"));
            TGame fromCells;
            fromCells.LoadFromFile(dir.filePath("p.cells"));
            const std::string what = std::to_string(size.cx) + "x" + std::to_string(size.cy);
            EXPECT_EQ(PictureOf(fromRle), LiveCellsOf(*saved)) << what;
            EXPECT_EQ(PictureOf(fromRle), PictureOf(fromCells)) << what;
            EXPECT_EQ(fromRle.Name(), "Random soup") << what;
            EXPECT_EQ(fromRle.Comments(), (QStringList{"one", "two"})) << what;
            EXPECT_EQ(fromRle.Wrapping(), wrapping) << what;
        }
    }
}

TEST(RleFile, MessagesQuoteAtMostAShortPieceOfALongLine)
{
    const std::string longText(1 << 20, 'B');
    struct TCase
    {
        const char* what;
        std::string bytes;
        QString says;
    };
    const TCase cases[] = {
        {"rule", "x = 2, y = 2, rule = " + longText + "\n2o$2o!\n", "\"" + QString(40, 'B')},
        {"header line", "x = 2, " + longText + "\n2o$2o!\n", "\"x = 2, " + QString(33, 'B')},
        {"width", "x = " + longText + ", y = 2\n2o$2o!\n", "\"" + QString(40, 'B')},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TGame game;
        try {
            LoadRle(game, c.bytes);
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(c.says + QChar(0x2026) + '"'))
                << e.Message().left(300).toStdString();
            EXPECT_LT(e.Message().size(), 200);
        }
    }
}
