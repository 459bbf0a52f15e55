/*
 * Tests writing a region of the field as RLE text and reading a pattern from text, either RLE or
 * rows of dots and O's. ReadPatternText has three outcomes: a game holding the pattern, null when
 * the text is no pattern, and an exception when it is a pattern but cannot be taken, for instance
 * because it exceeds the field size passed in. The round trips use seeded random games and compare
 * live cells, since the text keeps no marks.
 */
#include "core/PatternText.h"

#include "core/GameCore.h"
#include "tests/core/CellPicture.h"

#include <gtest/gtest.h>
#include <random>

namespace {

const TCellPicture Glider = {".1.", "..1", "111"};

std::unique_ptr<TGame> RandomGame(int Width, int Height, unsigned Seed)
{
    std::mt19937 random(Seed);
    auto game = std::make_unique<TGame>();
    game->SetSize({Width, Height});
    // About a third of the cells are set. random() % 3 % 2 gives 0, 1, 0 for remainders 0, 1, 2,
    // so a set cell is 1 twice as often as 2; the 2s check that dying cells are written as dead.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            game->SetCellState(x, y, random() % 3 == 0 ? TCellState(1 + random() % 3 % 2) : 0);
    return game;
}

// The live cells (states 1 and 3) of Region as "1", the others as ".".
TCellPicture LiveCells(const TGame& Game, const TRect& Region)
{
    TCellPicture picture;
    // Right and Bottom are exclusive, so {1, 1, 4, 4} covers 3 x 3 cells.
    for (int y = Region.Top; y < Region.Bottom; ++y) {
        std::string row;
        for (int x = Region.Left; x < Region.Right; ++x) {
            const int state = Game.GetCellState(x, y);
            row += state == 1 || state == 3 ? '1' : '.';
        }
        picture.push_back(row);
    }
    return picture;
}

} // namespace

TEST(PatternText, ARegionWrittenAsTextReadsBackAsTheSameRegion)
{
    auto game = RandomGame(200, 120, 7);
    // The whole field, an inner part of 137 x 53 cells, the single cell in the last corner and a
    // strip one cell wide.
    const TRect regions[] = {
        {0, 0, 200, 120}, {13, 7, 150, 60}, {199, 119, 200, 120}, {5, 5, 6, 80}};
    for (const TRect& region : regions) {
        const QByteArray text = PatternRegionText(*game, region, "soup");
        SCOPED_TRACE(text.left(80).toStdString());
        EXPECT_TRUE(text.startsWith(
            "#N soup\nx = " + QByteArray::number(region.Right - region.Left) +
            ", y = " + QByteArray::number(region.Bottom - region.Top) + ", rule = B3/S23\n"));
        for (const QByteArray& line : text.split('\n'))
            EXPECT_LE(line.size(), 70);
        const auto pasted = ReadPatternText(QString::fromUtf8(text), game->Size());
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(pasted->Size(), (TSize{region.Right - region.Left, region.Bottom - region.Top}));
        EXPECT_EQ(PictureOf(*pasted), LiveCells(*game, region));
    }
    // The region leaves out row 0 and column 0. The 3 counts as live, so its row gives 2bo; dead
    // cells at a row's end are not written, and an empty name gives no "#N" line.
    auto glider = MakeGame({"....", "..1.", "...3", ".111"});
    EXPECT_EQ(PatternRegionText(*glider, {1, 1, 4, 4}, ""),
              "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n");
}

TEST(PatternText, TextAsTheCommunityWritesItReadsAsItsPattern)
{
    // The rule may be missing, in lower case, without a slash or as survival/birth, where 23/3
    // means B3/S23. Words after the closing "!" and indentation are passed over.
    const QString texts[] = {
        "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!",
        "\r\n\r\n   #N Glider\r\n#C A ship.\r\n#C\r\nx = 3, y = 3, rule = b3/s23\r\nbo$2bo$3o!\r\n",
        "  x = 3, y = 3, rule = 23/3\n bo$2bo$\n  3o!\n\n",
        "#C from a forum\n  #O someone\nx=3,y=3,rule=B3S23\nbo$2bo$3o!",
        "x = 3, y = 3\nbo$2bo$3o!\nA glider, the smallest ship.\n",
        "!Name: Glider\r\n!A ship.\r\n!\r\n.O.\r\n..O\r\nOOO\r\n",
        ".O.\n..O\nOOO",
        "\n\n   .O.\n   ..O\n   OOO\n\n\n",
        "! no name line\n.O\n..O\nOOO\n",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const auto pattern = ReadPatternText(text, {100, 100});
        ASSERT_NE(pattern, nullptr);
        TCellPicture cells = PictureOf(*pattern);
        EXPECT_EQ(cells, Glider);
    }
}

TEST(PatternText, TextThatIsNoPatternGivesNothing)
{
    // Some of these begin like a pattern: "OOO and more" starts with live cells, but the words
    // after them disqualify the whole text.
    const QString texts[] = {
        "",
        "   \r\n\n",
        "hello world",
        "#C only a comment\n",
        "OOO and more\n",
        ".O.\nsome words\n",
        "!Name: x\nO O\n",
        "the x = 3 in a sentence",
        QString(10'000'000, u'w'),
    };
    for (const QString& text : texts)
        EXPECT_EQ(ReadPatternText(text, {100, 100}), nullptr) << text.left(40).toStdString();
}

TEST(PatternText, RefusalsSayWhy)
{
    struct TCase
    {
        QString text;
        QString says;
    };
    // "2o$51$o!" outgrows its header: $ leads to row 1 and 51$ to row 52, so 53 rows are needed
    // where the header says 2 and the field has 50.
    const TCase cases[] = {
        {"x = 3, y = 1, rule = B36/S23\n3o!", "\"B36/S23\""},
        {"#r 34/34\nx = 3, y = 1\n3o!", "\"34/34\""},
        {"x = 3, y = 1\n3o2!", "line 2"},
        {"x = 200, y = 1\n200o!",
         "The pattern of 200 x 1 cells is larger than the field of 100 x 50 cells."},
        {"x = 2, y = 2\n2o$51$o!", "The pattern of 2 x 53 cells is larger"},
        {QString(101, u'O'), "The pattern of 101 x 1 cells is larger"},
    };
    for (const TCase& c : cases) {
        try {
            ReadPatternText(c.text, {100, 50});
            ADD_FAILURE() << "read " << c.text.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(c.says)) << e.Message().toStdString();
        }
    }
}

// Ten megabytes of text: the pattern is read whole, or refused as soon as its header shows it too
// large for the field.
TEST(PatternText, HugeTextIsReadOrRefusedWhole)
{
    auto soup = RandomGame(7000, 3000, 11);
    const QString text = QString::fromUtf8(PatternRegionText(*soup, soup->Rect(), ""));
    // Makes sure the text really is huge; with a shorter one the test would pass without trying
    // its point.
    ASSERT_GT(text.size(), 10'000'000);
    const auto pattern = ReadPatternText(text, {7000, 3000});
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(PictureOf(*pattern), LiveCells(*soup, soup->Rect()));
    try {
        // One column too few is enough for a refusal.
        ReadPatternText(text, {6999, 3000});
        ADD_FAILURE() << "read a pattern larger than the field";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith("The pattern of 7000 x 3000 cells is larger"));
    }
}

TEST(PatternText, APatternThatOutgrowsItsHeaderTwiceIsReadUpToTheFieldsSize)
{
    // The pattern's own bitmap grows by doubling; it must not grow past the field, or the next
    // growth refuses a pattern that fits.
    const auto pattern =
        ReadPatternText(QStringLiteral("x = 1, y = 1\n60bo$80bo$99bo!"), {100, 100});
    ASSERT_NE(pattern, nullptr);
    // The rows need 61, 81 and 100 columns against the header's 1, and the last live cell at
    // column 99 just fits the field's width of 100.
    EXPECT_EQ(pattern->Size(), (TSize{100, 3}));
    EXPECT_EQ(pattern->GetCellState(99, 2), 1);
}
