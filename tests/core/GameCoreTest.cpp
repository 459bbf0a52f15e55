/*
 * Exercises TGame through its public calls: its starting state, access outside the field,
 * resizing, clearing, colours and comments, and then its population count. A generation takes two
 * calls, Pass1 and then Pass2, and the game is pending between them. The last test runs a chain of
 * changes on a single game and compares Population with a separate count after each step.
 */
#include "core/GameCore.h"
#include "tests/TestSupport.h"
#include "tests/core/CellPicture.h"

#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

TEST(Game, StartsAs100By100EmptyFieldWithItsOwnColours)
{
    TGame game;
    EXPECT_EQ(game.Size(), (TSize{100, 100}));
    EXPECT_EQ(game.Rect(), (TRect{0, 0, 100, 100}));
    EXPECT_FALSE(game.Pending());
    EXPECT_FALSE(game.Wrapping());
    EXPECT_EQ(game.ActiveCells(), 0);
    EXPECT_TRUE(game.Name().isEmpty());
    EXPECT_TRUE(game.Comments().isEmpty());
    const TCellColors expected = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};
    EXPECT_EQ(game.Colors(), expected);
    EXPECT_EQ(game.Bitmap().ColorCount(), 4);
    EXPECT_EQ(game.Bitmap().Colors(), TColorArray(expected.begin(), expected.end()));
    EXPECT_EQ(game.Bitmap().GetColor(4), 0x800000); // navy stays in entry 4
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(game.GetCellState(x, y), 0);
}

TEST(Game, CellAccessOutsideTheFieldIsIgnored)
{
    TGame game;
    game.SetSize({4, 4});
    // Each pair lies one step beyond a different edge. Reading there gives 255, and the picture
    // below shows that the writes did not land in a neighbouring row.
    for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 4}}) {
        game.SetCellState(x, y, 1);
        EXPECT_EQ(game.GetCellState(x, y), 255);
    }
    EXPECT_EQ(PictureOf(game), (TCellPicture{"....", "....", "....", "...."}));
}

// Each side is corrected by itself, so {0, 7} becomes 3 x 7. Only a real change of size clears the
// field, name, comments and pending pass; ActiveCells keeps its value.
TEST(Game, ResizingTurnsNonPositiveSidesIntoThreeAndClears)
{
    TGame game;
    game.SetSize({0, -5});
    EXPECT_EQ(game.Size(), (TSize{3, 3}));
    game.SetSize({0, 7});
    EXPECT_EQ(game.Size(), (TSize{3, 7}));

    game.SetCellState(1, 1, 1);
    game.SetName("glider");
    game.Comments() << "one";
    game.SetCellState(0, 0, 1);
    // Leaves the game pending, so the next two resizes can show that the same size keeps the pass
    // and a new one drops it.
    game.Pass1();
    const int active = game.ActiveCells();

    game.SetSize({3, 7}); // the current size: nothing changes
    EXPECT_EQ(game.Name(), "glider");
    EXPECT_EQ(game.Comments(), QStringList{"one"});
    EXPECT_TRUE(game.Pending());

    game.SetSize({5, 2});
    EXPECT_EQ(PictureOf(game), (TCellPicture{".....", "....."}));
    EXPECT_TRUE(game.Name().isEmpty());
    EXPECT_TRUE(game.Comments().isEmpty());
    EXPECT_FALSE(game.Pending());
    EXPECT_EQ(game.ActiveCells(), active);
    EXPECT_EQ(game.Bitmap().ColorCount(), 4);
}

TEST(Game, ClearEmptiesNameCommentsCellsAndThePendingPass)
{
    auto game = MakeGame({"...", "111", "..."});
    game->SetName("blinker");
    game->Comments() << "a"
                     << "b";
    game->SetWrapping(true);
    game->Pass1();
    game->Clear();
    EXPECT_EQ(PictureOf(*game), (TCellPicture{"...", "...", "..."}));
    EXPECT_TRUE(game->Name().isEmpty());
    EXPECT_TRUE(game->Comments().isEmpty());
    EXPECT_TRUE(game->Wrapping());
    // The count from Pass1 outlives Clear. On a wrapped 3 x 3 field every cell neighbours the
    // other eight, so the three living cells stay and the six empty ones, with three neighbours
    // each, are born: 6 changes. Without wrapping it would be 4.
    EXPECT_EQ(game->ActiveCells(), 6);
    EXPECT_TRUE(RaisesMessage([&] { game->Pass2(); }, "Not pending"));
}

TEST(Game, ColoursAreWrittenToTheFirstFourTableEntries)
{
    TGame game;
    const TCellColors colors = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
    game.SetColors(colors);
    EXPECT_EQ(game.Colors(), colors);
    EXPECT_EQ(game.Bitmap().Colors(), TColorArray(colors.begin(), colors.end()));
    // The table holds red and blue in the opposite order to TCellColors, so 0x102030 is stored as
    // 0x302010.
    EXPECT_EQ(game.Bitmap().ColorTable()[0], 0x302010u);
}

TEST(Game, CommentsAreTheGamesOwnListAndTheSetterCopies)
{
    TGame game;
    game.Comments().append("in place");
    EXPECT_EQ(game.Comments(), QStringList{"in place"});
    QStringList mine = {"x", "y"};
    game.SetComments(mine);
    // Changing the caller's list after the call must not reach the game.
    mine.append("z");
    EXPECT_EQ(game.Comments(), (QStringList{"x", "y"}));
}

namespace {

// Pass2 raises an error unless a Pass1 is pending, so the two must alternate.
void RunGenerations(TGame& Game, int Count)
{
    for (int g = 0; g < Count; ++g) {
        Game.Pass1();
        Game.Pass2();
    }
}

// What names the step in the failure message; Change is applied to the game as the earlier steps
// left it.
struct TPopulationStep
{
    const char* What;
    std::function<void(TGame&)> Change;
};

} // namespace

// The population after every kind of change, one after the other on the same game, against a
// count of the cells in states 1 and 2.
TEST(GamePopulation, MatchesACountAfterEveryKindOfChange)
{
    // Has to outlive the steps, since one of them saves to and loads from this folder.
    QTemporaryDir folder;
    const QString file = folder.filePath("pattern.cells");
    const std::vector<TPopulationStep> steps = {
        {"a new game", [](TGame&) {}},
        {"a glider and an R-pentomino drawn with the pen",
         [](TGame& g) {
             DrawPicture(g, {".1.", "..1", "111"}, 5, 5);
             DrawPicture(g, {".11", "11.", ".1."}, 60, 40);
         }},
        {"ten generations", [](TGame& g) { RunGenerations(g, 10); }},
        {"the first pass, its marks not looked at", [](TGame& g) { g.Pass1(); }},
        {"the marks looked at", [](TGame& g) { (void)g.GetCellState(0, 0); }},
        {"the second pass", [](TGame& g) { g.Pass2(); }},
        {"a region moved",
         [](TGame& g) {
             g.MoveRect({50, 30, 80, 60}, {10, 60}, true);
         }},
        {"a region copied",
         [](TGame& g) {
             // The source takes in the 30 x 30 area that the step before moved to {10, 60}.
             g.MoveRect({0, 50, 40, 90}, {55, 5}, false);
         }},
        {"a region turned",
         [](TGame& g) {
             g.Transform({0, 50, 40, 90}, trLeft);
         }},
        {"a region cleared",
         [](TGame& g) {
             // Cuts through the region just turned, which spans columns 0 to 39, so only part of
             // it goes.
             g.Clear(TRect{0, 0, 30, 100});
         }},
        {"marks and a foreign value brought in",
         [](TGame& g) {
             // The two cells in state 2 belong to the population, those in states 3 and 7 do not.
             g.SetCellState(90, 90, 2);
             g.SetCellState(91, 90, 2);
             g.SetCellState(92, 91, 3);
             g.SetCellState(93, 93, 7);
         }},
        {"a generation over them", [](TGame& g) { RunGenerations(g, 1); }},
        {"cells drawn over cells of every state, and outside the field",
         [](TGame& g) {
             // Writes each cell six times, including alive over alive, which must not count twice.
             // Every cell ends empty.
             for (int x = 0; x < 8; ++x)
                 for (TCellState state : {csAlive, csAlive, csSpace, csDying, csBorn, csSpace})
                     g.SetCellState(88 + x, 90, state);
             g.SetCellState(-1, 0, csAlive);
             g.SetCellState(0, g.Height(), csAlive);
         }},
        {"the pixel memory written, then one cell",
         [](TGame& g) {
             // These 20 bytes bypass SetCellState, so a count kept only by that call would miss
             // them when the next cell is set.
             std::memset(g.Bitmap().Memory(), 1, 20);
             g.SetCellState(70, 70, csAlive);
         }},
        {"a row written through the pixel memory",
         [](TGame& g) { std::memset(g.Bitmap().Memory() + 3 * g.Bitmap().BytesPerLine(), 1, 40); }},
        {"saved and opened again",
         [&](TGame& g) {
             g.SaveToFile(file);
             // Empties the game first, so that the cells counted afterwards come from the file.
             g.Clear();
             g.LoadFromFile(file);
         }},
        {"a hundred generations, wrapping",
         [](TGame& g) {
             g.SetWrapping(true);
             RunGenerations(g, 100);
         }},
        {"resized",
         [](TGame& g) {
             g.SetSize({70, 80});
         }},
    };
    TGame game;
    for (const TPopulationStep& step : steps) {
        // The steps depend on their order, so ASSERT stops at the first mismatch instead of
        // reporting its effects on later ones.
        step.Change(game);
        ASSERT_EQ(game.Population(), PopulationOf(game)) << "after " << step.What;
    }
}
