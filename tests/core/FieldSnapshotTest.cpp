// Cells kept for Undo come back byte for byte: alive and dead as bits, marks and foreign values
// beside them, and a block crowded with those kept whole.

#include "core/FieldSnapshot.h"
#include "core/GameCore.h"
#include "tests/core/CellPicture.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// A field of Size where one cell in Other is in a state above 1 (any byte value).
void Scatter(TGame& Game, TSize Size, int Other, uint32_t Seed)
{
    Game.SetSize(Size);
    std::mt19937 random(Seed);
    for (int y = 0; y < Size.cy; ++y)
        for (int x = 0; x < Size.cx; ++x) {
            const uint32_t r = random();
            const int state = r % uint32_t(Other) == 0 ? int(2 + (r >> 8) % 254) : int(r >> 20) & 1;
            Game.SetCellState(x, y, TCellState(state));
        }
}

} // namespace

TEST(FieldSnapshot, RestoresSizeCellsAndPendingByteForByte)
{
    struct Case
    {
        TSize size;
        int other; // one cell in this many above state 1
        bool pending;
    };
    const Case cases[] = {
        {{1, 1}, 1000, false}, {{7, 3}, 5, false}, {{8, 8}, 1000000, true},
        {{61, 17}, 40, false}, {{64, 9}, 2, true}, {{3, 200}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.cx << "x" << c.size.cy << " 1/" << c.other);
        TGame game;
        Scatter(game, c.size, c.other, uint32_t(c.size.cx * 31 + c.size.cy));
        game.SetPending(c.pending);
        const std::vector<uint8_t> before = CellsOf(game);
        const TFieldSnapshot snapshot = TFieldSnapshot::Take(game);

        game.SetSize({5, 5}); // another size and other cells
        game.SetCellState(1, 1, 3);
        game.SetPending(!c.pending);
        snapshot.Restore(game);
        EXPECT_EQ(game.Size(), c.size);
        EXPECT_EQ(game.Pending(), c.pending);
        EXPECT_EQ(CellsOf(game), before);
    }
}

TEST(FieldSnapshot, KeepsAFieldOfStatesZeroAndOneAtOneBitPerCell)
{
    TGame game;
    Scatter(game, {1000, 1000}, 100000, 7);
    EXPECT_LE(TFieldSnapshot::Take(game).Bytes(), 1000 * 1000 / 8 + 1000);
}

TEST(CellBlock, PutsARegionBackWhereverItIsPut)
{
    TGame game;
    Scatter(game, {40, 30}, 6, 3);
    const std::vector<uint8_t> before = CellsOf(game);
    const TRect area = {5, 7, 28, 19};
    const TCellBlock block = TCellBlock::Take(game.Bitmap().ReadView(), area);
    EXPECT_EQ(block.Width(), 23);
    EXPECT_EQ(block.Height(), 12);
    game.Clear(game.Rect());
    block.Put(game.Bitmap().View(), {area.Left, area.Top});
    const std::vector<uint8_t> after = CellsOf(game);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside =
                x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom;
            ASSERT_EQ(after[size_t(y * 40 + x)], inside ? before[size_t(y * 40 + x)] : 0)
                << x << "," << y;
        }
}
