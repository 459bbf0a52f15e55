#include "core/GameCore.h"
#include "core/WorkPool.h"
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
        // Under a two-state rule "." is dead too, and "A" and small letters but "b" are live.
        {"x = 5, y = 1\nxbA2z!", "", {}, {"1.111"}},
        {"x = 4, y = 1\n.A2.!", "", {}, {".1.."}},
        // Lines after "!" are comments; a pattern without live cells is a dead field.
        {"x = 2, y = 2\n!\nbo$2o! after\n#C closing\n",
         "",
         {"bo$2o! after", "closing"},
         {"..", ".."}},
        // "#" lines among the cells; no "!" at the end.
        {"x = 3, y = 2\nobo$\n#C inside\n3o\n", "", {"inside"}, {"1.1", "111"}},
        // The comments as written: one blank after the tag goes, further ones stay.
        {"#C  two blanks\n#Cnone\n#C\tx\nx = 1, y = 1\no!",
         "",
         {" two blanks", "none", "\tx"},
         {"1"}},
        // The header's size is a hint: the field takes what the cells need, at least that size.
        {"x = 2, y = 1\n3o$o!", "", {}, {"111", "1.."}},
        {"x = 0, y = 0\n2o!", "", {}, {"11"}},
        {"x = 4, y = 2\no!", "", {}, {"1...", "...."}},
        // A comma after the rule; a grid of 0 x 0 is no grid.
        {"x = 1, y = 1, rule = B3/S23,\no!", "", {}, {"1"}},
        {"x = 2, y = 1, rule = B3/S23:T0,0\n2o!", "", {}, {"11"}},
        {"x = 2, y = 1, rule = B3/S23:P0,0\n2o!", "", {}, {"11"}},
        // "#r" gives the rule too; Life in any spelling.
        {"#r 23/3\nx = 1, y = 1\no!", "", {}, {"1"}},
        {"#r B3/S23\nx = 1, y = 1, rule = b3s23\no!", "", {}, {"1"}},
        // "#CXRLE" is no comment; on a plain file its position counts where the pattern fits.
        {"#CXRLE Pos=-1,-1 Gen=7\nx = 3, y = 3\nbo$2bo$3o!", "", {}, {".1.", "..1", "111"}},
        {"#CXRLE Pos=5,5\nx = 2, y = 1\n2o!", "", {}, {"11"}},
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
        // "T3" is a 3 x 3 torus; with a grid, "x = 0, y = 0" takes the size from the cells.
        {"x = 1, y = 1, rule = B3/S23:T3\no!", false, true, {"...", ".1.", "..."}},
        {"x = 0, y = 0, rule = B3/S23:P4,3\no!", true, false, {"....", "..1.", "...."}},
        // "#CXRLE Pos=X,Y" puts the top-left cell at column X + int(W/2), row Y + int(H/2).
        {"#CXRLE Pos=-2,-1\nx = 1, y = 1, rule = B3/S23:T4,3\no!",
         false,
         true,
         {"1...", "....", "...."}},
        {"#CXRLE Pos=1,0 Gen=12\nx = 1, y = 1, rule = B3/S23:P4,3\no!",
         false,
         false,
         {"....", "...1", "...."}},
        {"#CXRLE Pos=0,-1\nx = 2, y = 2, rule = B3/S23:T4,4\n2o$o!",
         false,
         true,
         {"....", "..11", "..1.", "...."}},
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
        "B36/S23",      "B3/S234",      "LifeHistory",     "B3/S23:K10,10",
        "B3/S23:T10,0", "B3/S23:T0,10", "B3/S23:T10+1,10", "B3/S23:T10,10*",
        "B3/S23:",      "B3/S23:P,3",   "B3/S239",         "3/23",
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
        // A "#r" line counts as the file's rule.
        try {
            LoadRle(*game, "#r " + rule.toStdString() + "\nx = 2, y = 2\n2o$2o!\n");
            ADD_FAILURE() << "loaded #r " << rule.toStdString();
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
        std::string says; // a part of the message
    };
    const std::string longLine = "x = " + Repeat("1234567890", 10) + ", y = 1";
    const TCase cases[] = {
        {"", "header"},
        {"#N only a name\n#C and a comment\n", "header"},
        {"bo$2bo$3o!\n", "line 1: \"bo$2bo$3o!\" is not a header line"},
        {"\n#C\nx = 3\n3o!", "line 3: \"x = 3\" is not a header line"},
        {"x = 3, y = -1\n!", "\"-1\""},
        {"x = three, y = 3\n!", "\"three\""},
        {"x = 99999999999, y = 1\n!", "\"99999999999\""},
        // Text from the file is quoted up to 40 characters.
        {longLine + "\n!", "line 1: the width \"" + longLine.substr(4, 40) + "\u2026\" is not"},
        {"y = 1, " + longLine + "\n!",
         "line 1: \"y = 1, " + longLine.substr(0, 33) + "\u2026\" is not"},
        {"x = 2, y = 2\n99999999999999999999o!", "line 2: the count \"9999999999\" is larger"},
        {"x = 2, y = 1\n0o!", "line 2: \"0o\" is a run of 0 cells"},
        {"x = 3, y = 1\n3o2!", "line 2: \"2!\": a count stands before \"!\""},
        {"x = 2, y = 1\no2", "line 2: the cells end with a count"},
        // Capital letters but "A" are states of rules with more states.
        {"x = 3, y = 1\nobB!", "line 2: \"B\" is a state of a rule with more than two states"},
        {"x = 3, y = 1\n\n2O!", "line 3: \"2O\" is a state"},
        {"x = 3, y = 1\no~o!", "line 2: unexpected \"~\""},
        {"x = 3, y = 1\no\xC3\xA9!", "line 2: unexpected"},
        {"x = 3, y = 3, rule = B3/S23:T2,2\n!", "does not fit its grid"},
        {"x = 2, y = 1, rule = B3/S23:T2,2\n$$3o!", "does not fit its grid of 2 x 2"},
        {"#CXRLE Pos=3,0\nx = 2, y = 1, rule = B3/S23:P4,4\n2o!", "Pos=3,0 puts cells"},
        {"#CXRLE Pos=-3,-2\nx = 1, y = 1, rule = B3/S23:P4,4\no!", "outside its grid of 4 x 4"},
        {"#CXRLE Pos=a,b\nx = 1, y = 1\no!", "line 1: the position \"Pos=a,b\""},
        // One size check, before anything is allocated for the cells.
        {"x = 50000, y = 50000\n!", "line 1: A field of 50000 x 50000 cells "},
        {"x = 1, y = 1, rule = B3/S23:T50000,50000\n!", "A field of 50000 x 50000 cells"},
        {"x = 3, y = 3\n2147483647o!", "line 2: \"2147483647o\": A field of 2147483647 x 3"},
        {"x = 3, y = 3\no$o$999999999o!", "\"999999999o\": A field of 999999999 x 3 cells"},
        {"x = 1, y = 1\n2147483647$o!", "A field of 1 x 2147483648 cells"},
    };
    for (const TCase& c : cases) {
        auto game = MakeGame({"1.", ".3"});
        game->SetName("keep");
        game->Comments() << "c";
        try {
            LoadRle(*game, c.bytes);
            ADD_FAILURE() << "loaded " << c.bytes;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromStdString(c.says)))
                << e.Message().toStdString();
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
        {{"123", "..."},
         false,
         "",
         {},
         "#CXRLE Pos=-1,-1\nx = 3, y = 2, rule = B3/S23:P3,2\nobo!\n"},
        {{"....", ".13.", "....", "...1"},
         true,
         "Glider ä",
         {"first", ""},
         "#N Glider \xC3\xA4\n#CXRLE Pos=-2,-2\n#C first\n#C\nx = 4, y = 4, rule = "
         "B3/S23:T4,4\n$b2o2$3bo!\n"},
        {{"...", "..."}, false, "", {}, "#CXRLE Pos=-1,-1\nx = 3, y = 2, rule = B3/S23:P3,2\n!\n"},
        // Lines stop at 70 characters, and an item is never split.
        {{alternating},
         false,
         "",
         {},
         "#CXRLE Pos=-40,0\nx = 80, y = 1, rule = B3/S23:P80,1\n" + Repeat("ob", 35) +
             "\nobobobobo!\n"},
        {{longItemAtTheEdge},
         false,
         "",
         {},
         "#CXRLE Pos=-36,0\nx = 72, y = 1, rule = B3/S23:P72,1\n" + Repeat("ob", 33) +
             "o2b\n3o!\n"},
    };
    for (const TCase& c : cases) {
        auto game = MakeGame(c.cells, c.wrapping);
        game->SetName(c.name);
        game->SetComments(c.comments);
        EXPECT_EQ(SavedBytes(*game, "p.rle"), QByteArray::fromStdString(c.bytes)) << c.bytes;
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
    // Comments come back as written, with their leading blanks, and "XRLE" stays a comment.
    const QStringList Comments = {"one", "  indented", "", "#O author", "XRLE Pos=1,1", "two"};
    const TSize sizes[] = {{1, 1}, {37, 23}, {100, 100}, {151, 3}};
    for (const TSize& size : sizes) {
        for (bool wrapping : {false, true}) {
            QTemporaryDir dir;
            auto saved = RandomGame(size.cx, size.cy, unsigned(size.cx * 7 + wrapping));
            // Runs longer than a soup's: counts of three digits, live runs up to a row's end.
            for (int x = 2; x < size.cx; ++x)
                saved->SetCellState(x, 0, x < 140 || size.cx < 150 ? csAlive : csSpace);
            saved->SetWrapping(wrapping);
            saved->SetName("Random soup");
            saved->SetComments(Comments);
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
            EXPECT_EQ(fromRle.Comments(), Comments) << what;
            EXPECT_EQ(fromRle.Wrapping(), wrapping) << what;
        }
    }
}

// Runs written by hand rather than by the writer, in the forms the reader meets: counts of none
// to three digits, some with a leading zero; live runs longer than 32 cells and up to a row's
// end; the same tag twice; row ends with counts; lines cut anywhere, within a count too.
TEST(RleFile, HandWrittenRunsLoadCellForCell)
{
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        const int width = 1 + int(random() % 300);
        const int height = 1 + int(random() % 30);
        TCellPicture expected(size_t(height), std::string(size_t(width), '.'));
        std::string items;
        for (int row = 0; row < height;) {
            for (int col = 0; col < width && random() % 16 != 0;) {
                const bool live = random() % 2 == 0;
                const int count = std::min(
                    width - col, 1 + int(random() % 4 == 0 ? random() % 120 : random() % 3));
                std::string digits = count == 1 && random() % 2 == 0 ? "" : std::to_string(count);
                if (!digits.empty() && random() % 10 == 0)
                    digits = "0" + digits;
                items += digits + (live ? 'o' : 'b');
                if (live)
                    expected[size_t(row)].replace(size_t(col), size_t(count), size_t(count), '1');
                col += count;
            }
            const int rows = std::min(height - row, random() % 5 == 0 ? 2 + int(random() % 3) : 1);
            row += rows;
            if (row < height)
                items += (rows == 1 ? std::string() : std::to_string(rows)) + '$';
        }
        std::string text =
            "x = " + std::to_string(width) + ", y = " + std::to_string(height) + "\n";
        for (size_t at = 0; at < items.size();) {
            const size_t length = 1 + random() % 100;
            text += items.substr(at, length) + '\n';
            at += length;
        }
        text += "!\n";
        TGame game;
        LoadRle(game, text);
        EXPECT_EQ(PictureOf(game), expected) << "seed " << seed << ":\n" << text;
    }
}

namespace {

// What a load made of a text: the field's size and cells, or the message it was refused with.
std::string LoadOutcome(const std::string& Bytes)
{
    TGame game;
    try {
        LoadRle(game, Bytes);
    } catch (const Exception& e) {
        return "refused: " + e.Message().toStdString();
    }
    std::string cells = std::to_string(game.Width()) + "x" + std::to_string(game.Height()) + ":";
    for (int y = 0; y < game.Height(); ++y)
        for (int x = 0; x < game.Width(); ++x)
            cells += game.GetCellState(x, y) == 0 ? '.' : '1';
    return cells;
}

// Cells of Width x Height written as RLE by hand, with what the community's files hold between
// the items: line ends at random places (inside counts too), empty rows counted into one row
// end of several digits. Live is the expected field, row by row.
struct TTortuousRle
{
    std::string Body;
    std::vector<std::string> Live;
};

TTortuousRle TortuousRle(int Width, int Height, unsigned Seed)
{
    std::mt19937 random(Seed);
    TTortuousRle out;
    std::string items;
    int pendingRows = 0;
    for (int y = 0; y < Height; ++y) {
        std::string row(size_t(Width), '.');
        // Bands of empty rows, so that row ends carry counts of two and three digits.
        if (y % 97 < 12) {
            out.Live.push_back(row);
            ++pendingRows;
            continue;
        }
        // From the row before with cells, or from the first row.
        const int rowEnds = y > pendingRows ? pendingRows + 1 : pendingRows;
        if (rowEnds > 0)
            items += (rowEnds > 1 ? std::to_string(rowEnds) : "") + "$";
        pendingRows = 0;
        for (int x = 0; x < Width;) {
            const int run = 1 + int(random() % (random() % 4 == 0 ? 120 : 6));
            const int count = std::min(run, Width - x);
            const bool live = random() % 3 == 0;
            if (live)
                std::fill_n(row.begin() + x, count, '1');
            items += (count > 1 ? std::to_string(count) : "") + (live ? "o" : "b");
            x += count;
        }
        out.Live.push_back(row);
    }
    items += "!";
    for (size_t i = 0; i < items.size(); ++i) {
        out.Body += items[i];
        if (random() % 23 == 0)
            out.Body += random() % 2 == 0 ? "\n" : "\r\n";
    }
    return out;
}

} // namespace

TEST(RleFile, CellsDecodedOnSeveralThreadsMatchOneThreadCellForCell)
{
    // Bodies long enough to be cut into parts, one per thread, right after a row end. Every
    // outcome on two and three threads must be the one-thread outcome, refusals with the same
    // message; the files made here are also checked against the cells they were made from.
    constexpr int Width = 500;
    constexpr int Height = 1800;
    const TTortuousRle tortuous = TortuousRle(Width, Height, 5);
    const std::string header =
        "x = " + std::to_string(Width) + ", y = " + std::to_string(Height) + ", rule = B3/S23\n";
    const std::string body = tortuous.Body;
    const size_t late = body.size() * 5 / 6;
    const size_t lateRowEnd = body.find('$', late);
    ASSERT_NE(lateRowEnd, std::string::npos);
    const std::string afterRowEnd = body.substr(0, lateRowEnd + 1);
    const std::string rest = body.substr(lateRowEnd + 1);
    struct TCase
    {
        const char* what;
        std::string bytes;
        // 'C': the cells they were made from, 'L': loaded otherwise, 'R': refused.
        char outcome;
    };
    const TCase cases[] = {
        {"line ends anywhere, counts of several digits", header + body, 'C'},
        {"comment lines among the rows",
         header + body.substr(0, late / 5) + "\n#C among the rows\n" + body.substr(late / 5), 'C'},
        {"one long line",
         header +
             [&] {
                 std::string line;
                 for (char c : body)
                     if (c != '\n' && c != '\r')
                         line += c;
                 return line;
             }(),
         'C'},
        {"a header smaller than the pattern: the bitmap grows",
         "x = 10, y = 10, rule = B3/S23\n" + body, 'L'},
        {"a file shorter than its header", "x = 600, y = 2000, rule = B3/S23\n" + body, 'L'},
        {"\"!\" early, the rest comments", header + afterRowEnd + "!\n" + rest, 'L'},
        // Each of these right after a row end, where a new item starts.
        {"a row end of 0 rows late", header + afterRowEnd + "0$" + rest, 'R'},
        {"a run of 0 cells late", header + afterRowEnd + "0o" + rest, 'R'},
        {"a row end of 0 rows late, its count cut by a line end",
         header + afterRowEnd + "0\n0$" + rest, 'R'},
        {"an unexpected character late", header + body.substr(0, late) + "?" + body.substr(late),
         'R'},
        {"a count larger than any field late", header + afterRowEnd + "99999999999o" + rest, 'R'},
        {"a rule line among the rows",
         header + body.substr(0, late) + "\n#r 34/34\n" + body.substr(late), 'R'},
        {"no \"!\"", header + body.substr(0, body.size() - 1), 'C'},
    };
    for (const TCase& c : cases) {
        TWorkPool::SetThreads(1);
        const std::string one = LoadOutcome(c.bytes);
        EXPECT_EQ(one.rfind("refused: ", 0) == 0, c.outcome == 'R')
            << c.what << ": " << one.substr(0, 100);
        if (c.outcome == 'C') {
            std::string expected = std::to_string(Width) + "x" + std::to_string(Height) + ":";
            for (const std::string& row : tortuous.Live)
                expected += row;
            EXPECT_TRUE(one == expected) << c.what << ": " << one.substr(0, 100);
        }
        for (const int threads : {2, 3}) {
            TWorkPool::SetThreads(threads);
            const std::string several = LoadOutcome(c.bytes);
            EXPECT_EQ(several.size(), one.size()) << c.what << ", " << threads << " threads";
            EXPECT_TRUE(several == one)
                << c.what << ", " << threads << " threads: " << several.substr(0, 200) << " / "
                << one.substr(0, 200);
        }
    }
    TWorkPool::SetThreads(0);
}
