/*
 * Tests the two passes that make one Life generation: Pass1 marks changing cells in place (1
 * becomes 2 when a cell dies, 0 becomes 3 when one is born) and Pass2 turns the marks into 0 and
 * 1. A table of small fields checks the picture after each pass, and further tests follow a
 * blinker and a glider over several generations. The last test runs the engine in step with
 * LifeReference on random fields. Pass1 leaves the game pending and Pass2 ends that, so the calls
 * have to alternate.
 */
#include "core/GameCore.h"
#include "core/LifeReference.h"
#include "tests/TestSupport.h"
#include "tests/core/CellPicture.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// One generation pass by pass: the picture after Pass1, the marked count, the picture after Pass2.
struct TGenerationCase
{
    const char* name;
    bool wrapping;
    TCellPicture before;
    TCellPicture marked;
    // Counts the cells Pass1 itself marks; a 2 or 3 already present in before is left out. In the
    // case with an outside 3, two 1s become 2, so the count is 2 although three cells carry marks.
    int activeCells;
    TCellPicture after;
};

// On a wrapping 3 x 3 field each cell has the other eight as neighbours. With a column of three, a
// live cell sees 2 and survives, while a dead one sees 3 and is born, giving 6 changes.
const TGenerationCase GenerationCases[] = {
    {"blinker in the middle",
     false,
     {".....", ".....", ".111.", ".....", "....."},
     {".....", "..3..", ".212.", "..3..", "....."},
     4,
     {".....", "..1..", "..1..", "..1..", "....."}},
    {"block is a still life",
     false,
     {"....", ".11.", ".11.", "...."},
     {"....", ".11.", ".11.", "...."},
     0,
     {"....", ".11.", ".11.", "...."}},
    {"blinker along the top border",
     false,
     {".111.", ".....", "....."},
     {".212.", "..3..", "....."},
     3,
     {"..1..", "..1..", "....."}},
    {"blinker along the top edge wraps",
     true,
     {".111.", ".....", ".....", "....."},
     {".212.", "..3..", ".....", "..3.."},
     4,
     {"..1..", "..1..", ".....", "..1.."}},
    {"single cell on a wrapping 1x1 field sees itself eight times", true, {"1"}, {"2"}, 1, {"."}},
    {"single cell on a bordered 1x1 field has no neighbours", false, {"1"}, {"2"}, 1, {"."}},
    {"column of three on a wrapping 3x3 field",
     true,
     {".1.", ".1.", ".1."},
     {"313", "313", "313"},
     6,
     {"111", "111", "111"}},
    {"full wrapping 3x3 field dies",
     true,
     {"111", "111", "111"},
     {"222", "222", "222"},
     9,
     {"...", "...", "..."}},
    {"born mark from outside is not counted and stays",
     false,
     {"....", ".3..", ".11.", "...."},
     {"....", ".3..", ".22.", "...."},
     2,
     {"....", ".1..", "....", "...."}},
    {"dying mark from outside counts as live",
     false,
     {".....", ".2...", ".1...", ".1...", "....."},
     {".....", ".2...", "313..", ".2...", "....."},
     3,
     {".....", ".....", "111..", ".....", "....."}},
    {"values above three are never counted or changed",
     false,
     {"....", ".7..", ".77.", ".1.."},
     {"....", ".7..", ".77.", ".2.."},
     1,
     {"....", ".7..", ".77.", "...."}},
};

class Generation : public ::testing::TestWithParam<TGenerationCase>
{
};

} // namespace

TEST_P(Generation, MarksThenCommits)
{
    const TGenerationCase& c = GetParam();
    auto game = MakeGame(c.before, c.wrapping);
    game->Pass1();
    EXPECT_TRUE(game->Pending());
    EXPECT_EQ(PictureOf(*game), c.marked);
    EXPECT_EQ(game->ActiveCells(), c.activeCells);
    game->Pass2();
    EXPECT_FALSE(game->Pending());
    EXPECT_EQ(PictureOf(*game), c.after);
    // Pass2 keeps the count from Pass1, so it can still be read once the generation is complete.
    EXPECT_EQ(game->ActiveCells(), c.activeCells);
}

INSTANTIATE_TEST_SUITE_P(Cases, Generation, ::testing::ValuesIn(GenerationCases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so other
                             // characters become underscores; case names must stay distinct after
                             // that. The cast is needed because isalnum is undefined for a
                             // negative char.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(GenerationOrder, PassesMustAlternate)
{
    auto game = MakeGame({".....", ".111.", "....."});
    EXPECT_TRUE(RaisesMessage([&] { game->Pass2(); }, "Not pending"));
    // A refused pass must leave the cells as they were.
    EXPECT_EQ(PictureOf(*game), (TCellPicture{".....", ".111.", "....."}));
    game->Pass1();
    const TCellPicture marked = PictureOf(*game);
    EXPECT_TRUE(RaisesMessage([&] { game->Pass1(); }, "Pending"));
    EXPECT_EQ(PictureOf(*game), marked);
    game->Pass2();
    EXPECT_TRUE(RaisesMessage([&] { game->Pass2(); }, "Not pending"));
}

TEST(GenerationOrder, BlinkerOscillatesWithFourChangesEachTime)
{
    auto game = MakeGame({".....", ".....", ".111.", ".....", "....."});
    // A blinker has period 2, so an even number of generations brings the start picture back; each
    // turn is 2 deaths and 2 births.
    for (int i = 0; i < 4; ++i) {
        game->Pass1();
        game->Pass2();
        EXPECT_EQ(game->ActiveCells(), 4);
    }
    EXPECT_EQ(PictureOf(*game), (TCellPicture{".....", ".....", ".111.", ".....", "....."}));
}

TEST(GenerationOrder, GliderCrossesAWrappingEdgeUnchanged)
{
    // A glider moves one cell down and right every four generations; after 4 x 8 generations on
    // an 8 x 8 torus it is back where it started.
    const TCellPicture start = {".1......", "..1.....", "111.....", "........",
                                "........", "........", "........", "........"};
    auto game = MakeGame(start, true);
    for (int i = 0; i < 32; ++i) {
        game->Pass1();
        game->Pass2();
        // Sixteen generations are done at i == 15, so the start's live cell (1, 0) is now at (5,
        // 4).
        if (i == 15) { // half way round it stands whole, moved by (4, 4)
            EXPECT_EQ(game->GetCellState(5, 4), 1);
        }
    }
    EXPECT_EQ(PictureOf(*game), start);
}

// The engine's passes against the plain reference, cell for cell, on random soups of many
// shapes, bordered and wrapping, over many generations.
TEST(GenerationReference, MatchesThePlainRuleOnRandomSoups)
{
    std::mt19937 random(20261215);
    const TSize sizes[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2},   {1, 9},   {9, 1},
                           {2, 7}, {3, 3}, {5, 4}, {31, 17}, {64, 64}, {67, 3}};
    for (const TSize size : sizes)
        for (bool wrapping : {false, true}) {
            TGame fast, reference;
            for (TGame* g : {&fast, &reference}) {
                g->SetSize(size);
                g->SetWrapping(wrapping);
            }
            for (int y = 0; y < size.cy; ++y)
                for (int x = 0; x < size.cx; ++x) {
                    // One draw serves both games; drawing per game would start them from different
                    // fields.
                    const TCellState s = random() % 3 == 0 ? 1 : 0;
                    fast.SetCellState(x, y, s);
                    reference.SetCellState(x, y, s);
                }
            for (int generation = 0; generation < 200; ++generation) {
                fast.Pass1();
                const int marked = LifeReference::Pass1(reference);
                // The comparison comes between the passes, while the marks are visible; a wrong
                // commit by Pass2 shows in the next round's picture.
                ASSERT_EQ(PictureOf(fast), PictureOf(reference))
                    << size.cx << "x" << size.cy << (wrapping ? " wrapping" : "") << " gen "
                    << generation;
                ASSERT_EQ(fast.ActiveCells(), marked);
                fast.Pass2();
                LifeReference::Pass2(reference);
            }
        }
}
