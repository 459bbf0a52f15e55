/*
 * Exercises the block operations of TGame: moving, turning, copying, inserting, stamping pictures
 * and assigning whole games. Most tests draw a small field from text, run one operation and
 * compare the whole field as text again, so stray changes outside the block show as well. Digits
 * are cell states and dots are state 0. Rectangles exclude their right and bottom edges, and
 * blocks may hang over the field's edge, where the cells outside are dropped.
 */
#include "core/GameCore.h"
#include "tests/core/CellPicture.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(Region, MoveRectWithClearMovesWithoutSmearing)
{
    auto game = MakeGame({"123..", "456..", "789.."});
    // Old and new place overlap in columns 1 and 2. Copying from left to right in place would read
    // cells already overwritten and smear the 1 across the row.
    game->MoveRect({0, 0, 3, 3}, {1, 0}, true);
    EXPECT_EQ(PictureOf(*game), (TCellPicture{".123.", ".456.", ".789."}));
}

TEST(Region, MoveRectWithoutClearDuplicatesWithTheCopyOnTop)
{
    auto game = MakeGame({"123..", "456..", "789.."});
    // Just column 0 of the old place stays uncovered, so it keeps 1, 4, 7 beside the full copy.
    game->MoveRect({0, 0, 3, 3}, {1, 0}, false);
    EXPECT_EQ(PictureOf(*game), (TCellPicture{"1123.", "4456.", "7789."}));
}

TEST(Region, MoveRectOntoItselfChangesNothingAndDropsWhatLeavesTheField)
{
    auto game = MakeGame({"12.", "34.", "..."});
    game->MoveRect({0, 0, 2, 2}, {0, 0}, true);
    EXPECT_EQ(PictureOf(*game), (TCellPicture{"12.", "34.", "..."}));
    // The cell holding 1 lands on (2, 2), the field's last cell. 2, 3 and 4 fall outside and are
    // lost, since the old place is cleared.
    game->MoveRect({0, 0, 2, 2}, {2, 2}, true);
    EXPECT_EQ(PictureOf(*game), (TCellPicture{"...", "...", "..1"}));
}

namespace {

struct TTransformCase
{
    TTransformation transformation;
    TCellPicture after;
    // The rectangle the block fills afterwards: same top-left corner, with width and height
    // swapped by a quarter turn.
    TRect returned;
};

} // namespace

TEST(Region, TransformTurnsAndMirrorsInPlace)
{
    // The 3 x 1 block (5, 5, 8, 6) holding 1, 2, 3; shown is the 3 x 3 square at (5, 5).
    const TTransformCase cases[] = {
        {trLeft, {"3..", "2..", "1.."}, {5, 5, 6, 8}},
        {trRight, {"1..", "2..", "3.."}, {5, 5, 6, 8}},
        {trTurn, {"321", "...", "..."}, {5, 5, 8, 6}},
        {trHorz, {"321", "...", "..."}, {5, 5, 8, 6}},
        {trVert, {"123", "...", "..."}, {5, 5, 8, 6}},
    };
    for (const auto& c : cases) {
        TGame game;
        game.SetSize({10, 10});
        DrawPicture(game, {"123"}, 5, 5);
        EXPECT_EQ(game.Transform({5, 5, 8, 6}, c.transformation), c.returned)
            << int(c.transformation);
        // Taken as 3 x 3 so that a 3 x 1 and a 1 x 3 result both fit, and cells left behind at the
        // old place would show.
        auto shown = game.CreateCopy({5, 5, 8, 8});
        TGame window;
        window.SetSize({3, 3});
        window.Copy(*shown, {0, 0});
        EXPECT_EQ(PictureOf(window), c.after) << int(c.transformation);
    }
}

TEST(Region, TransformsComeBackToTheStartingBlock)
{
    const TCellPicture start = {"12...", "34...", "56...", ".....", "....."};
    auto game = MakeGame(start);
    // A quarter turn swaps the sides, so each turn must be given the rectangle the last one
    // returned. 2 x 3 and 3 x 2 both fit the 5 x 5 field, so no cells get lost on the way.
    TRect r = {0, 0, 2, 3};
    for (int i = 0; i < 4; ++i)
        r = game->Transform(r, trLeft);
    EXPECT_EQ(r, (TRect{0, 0, 2, 3}));
    EXPECT_EQ(PictureOf(*game), start);
    r = game->Transform(game->Transform(r, trLeft), trRight);
    EXPECT_EQ(PictureOf(*game), start);
    // These three undo themselves and keep the block's size.
    for (TTransformation t : {trTurn, trVert, trHorz}) {
        game->Transform(game->Transform(r, t), t);
        EXPECT_EQ(PictureOf(*game), start) << int(t);
    }
}

TEST(Region, QuarterTurnBeyondTheBottomEdgeLosesCells)
{
    TGame game;
    game.SetSize({10, 10});
    DrawPicture(game, {"12345"}, 0, 8);
    // The returned rectangle isn't clipped: it reaches row 12 though the field ends at row 9. Of
    // the column 5, 4, 3, 2, 1 just the 5 and the 4 are kept.
    EXPECT_EQ(game.Transform({0, 8, 5, 9}, trLeft), (TRect{0, 8, 1, 13}));
    EXPECT_EQ(game.GetCellState(0, 8), 5);
    EXPECT_EQ(game.GetCellState(0, 9), 4);
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(game.GetCellState(x, 8), 0) << x;
}

TEST(Region, TransformOfAnEmptyRectangleChangesNothing)
{
    auto game = MakeGame({"12", "34"});
    // Width 0. The rectangle comes back as given, without its sides swapped.
    EXPECT_EQ(game->Transform({1, 1, 1, 2}, trLeft), (TRect{1, 1, 1, 2}));
    EXPECT_EQ(PictureOf(*game), (TCellPicture{"12", "34"}));
}

TEST(Region, CopyAndInsertClipAtTheTopLeft)
{
    auto source = MakeGame({"1234", "5678", "1234", "5678"});
    TGame target;
    target.SetSize({5, 5});
    // Source cell (2, 2), a 3, lands on (0, 0); the first two rows and columns are cut off.
    target.Insert(*source, {-2, -2});
    EXPECT_EQ(PictureOf(target), (TCellPicture{"34...", "78...", ".....", ".....", "....."}));
}

TEST(Region, CopiesReplaceWhatLiesUnderThem)
{
    auto game = MakeGame({"1111", "1111"});
    auto block = game->CreateCompatibleBitmap(2, 1);
    EXPECT_EQ(block->Colors(), game->Bitmap().Colors());
    block->SetBuffer(0, 0, 0);
    block->SetBuffer(1, 0, 3);
    // State 0 in the block isn't transparent: it kills the live cell at (1, 1).
    game->Copy(*block, {1, 1});
    EXPECT_EQ(PictureOf(*game), (TCellPicture{"1111", "1.31"}));
}

TEST(Region, AddBitmapCentresAndTurnsColoursIntoStates)
{
    TGame game;
    game.SetSize({20, 20});
    // A TColor holds red in its lowest byte, so the parts are taken out one by one for qRgb.
    const TColor alive = game.Colors()[1];
    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(qRgb(alive & 0xFF, (alive >> 8) & 0xFF, (alive >> 16) & 0xFF));
    // Centring puts the left edge at 10 - 5 / 2 = 8 and the top at 10 - 4 / 2 = 8, so the 20
    // pixels cover columns 8 to 12 and rows 8 to 11.
    game.AddBitmap(picture, 10, 10, true);
    int live = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (game.GetCellState(x, y) == 1) {
                ++live;
                EXPECT_TRUE(x >= 8 && x <= 12 && y >= 8 && y <= 11) << x << "," << y;
            }
    EXPECT_EQ(live, 20);

    game.Clear();
    // Picture columns 3 and 4 and rows 2 and 3 remain, so (1, 1) is the last cell covered.
    game.Paste(-3, -2, picture);
    EXPECT_EQ(game.GetCellState(1, 1), 1);
    EXPECT_EQ(game.GetCellState(2, 1), 0);
    EXPECT_EQ(game.GetCellState(1, 2), 0);
}

TEST(Region, AssignTakesSizeCellsNameAndCommentsOnly)
{
    auto source = MakeGame({"1.3", "..."});
    source->SetName("src");
    source->Comments() << "c1";
    TGame game;
    // Wrapping, the pending generation and the colours are set on the target before Assign, to see
    // that they survive it.
    game.SetWrapping(true);
    game.SetCellState(0, 0, 1);
    game.Pass1();
    const TCellColors colors = {1, 2, 3, 4};
    game.SetColors(colors);
    game.Assign(*source);
    EXPECT_EQ(PictureOf(game), (TCellPicture{"1.3", "..."}));
    EXPECT_EQ(game.Name(), "src");
    EXPECT_EQ(game.Comments(), QStringList{"c1"});
    EXPECT_TRUE(game.Pending());
    EXPECT_TRUE(game.Wrapping());
    EXPECT_EQ(game.ActiveCells(), 1);
    EXPECT_EQ(game.Colors(), colors);
    // The bitmap has a colour table of its own, which must still agree with the game's colours.
    EXPECT_EQ(game.Bitmap().Colors(), TColorArray(colors.begin(), colors.end()));
}

TEST(Region, BlocksKeepPendingMarks)
{
    auto game = MakeGame({".....", ".111.", ".....", ".....", "....."});
    game->Pass1();
    // The point is the block's new top-left corner, not an offset. Row 2 belongs to both places,
    // so the birth mark there has to be read before it is overwritten.
    game->MoveRect({1, 0, 4, 3}, {1, 2}, true);
    EXPECT_EQ(PictureOf(*game), (TCellPicture{".....", ".....", "..3..", ".212.", "..3.."}));
    EXPECT_TRUE(game->Pending());
}

TEST(Region, StampedPictureReplacesEveryCellUnderIt)
{
    // A 5 x 4 picture whose left two columns are the space colour and the rest the alive colour,
    // stamped onto a field that is alive everywhere.
    struct Case
    {
        TPoint at;
        bool centred;
        TCellPicture after; // the field's top-left 6 x 5 cells
    };
    // Centred on (0, 0), the picture starts at (-2, -2): its two space columns are cut off and the
    // field stays alive. Centred on (2, 2) it starts at (0, 0), and columns 0 and 1 die. Row 4
    // lies below the picture in each case.
    const Case cases[] = {
        {{1, 0}, false, {"1..111", "1..111", "1..111", "1..111", "111111"}},
        {{0, 0}, true, {"111111", "111111", "111111", "111111", "111111"}},
        {{2, 2}, true, {"..1111", "..1111", "..1111", "..1111", "111111"}},
    };
    for (const Case& c : cases) {
        TGame game;
        game.SetSize({6, 5});
        DrawPicture(game, {"111111", "111111", "111111", "111111", "111111"});
        const TColor space = game.Colors()[0], alive = game.Colors()[1];
        QImage picture(5, 4, QImage::Format_RGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                const TColor color = x < 2 ? space : alive;
                picture.setPixel(x, y, qRgb(color & 0xFF, (color >> 8) & 0xFF, color >> 16));
            }
        game.AddBitmap(picture, c.at.X, c.at.Y, c.centred);
        EXPECT_EQ(PictureOf(game), c.after) << c.at.X << "," << c.at.Y;
    }
}

TEST(Region, StampedColoursMatchTheLowestEqualTableEntry)
{
    TGame game;
    game.SetSize({3, 1});
    QImage picture(3, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(0, 0, 128));     // navy: standard entry 4
    picture.setPixel(1, 0, qRgb(255, 0, 0));     // red: the born colour, state 3
    picture.setPixel(2, 0, qRgb(250, 250, 250)); // nearly white: the nearest state, space
    // Set alive first, so that the 0 expected below proves the pixel was written and not skipped.
    game.SetCellState(2, 0, 1);
    game.Paste(0, 0, picture);
    EXPECT_EQ(game.GetCellState(0, 0), 4);
    EXPECT_EQ(game.GetCellState(1, 0), 3);
    EXPECT_EQ(game.GetCellState(2, 0), 0);
}
