/*
 * Steps a game by one generation in two passes over its own cells, with no second field. Pass1
 * marks cells while it still reads their neighbours, which works because a mark also tells the old
 * state: 2 was live, 3 was dead. Pass2 must run before the next Pass1, or newborn cells would
 * still count as dead.
 */
#include "core/LifeReference.h"

#include "core/GameCore.h"

namespace LifeReference {

namespace {

struct TOffset
{
    int dx;
    int dy;
};

constexpr TOffset Neighbours[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                   {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

int LiveNeighbours(const TGame& Game, int x, int y)
{
    const TPaletteBitmap& cells = Game.Bitmap();
    const int w = Game.Width();
    const int h = Game.Height();
    int n = 0;
    for (const TOffset& o : Neighbours) {
        // In C++ -1 % w is negative, hence the added w: x = 0, dx = -1, w = 10 gives column 9.
        // Unwrapped, GetBuffer's -1 counts as not live.
        const int v = Game.Wrapping() ? cells.GetRaw((x + o.dx + w) % w, (y + o.dy + h) % h)
                                      : cells.GetBuffer(x + o.dx, y + o.dy);
        if (v == 1 || v == 2)
            ++n;
    }
    return n;
}

} // namespace

int Pass1(TGame& Game)
{
    int marked = 0;
    for (int x = 0; x < Game.Width(); ++x)
        for (int y = 0; y < Game.Height(); ++y) {
            const int n = LiveNeighbours(Game, x, y);
            const int c = Game.GetCellState(x, y);
            if (c == 0 && n == 3) {
                Game.SetCellState(x, y, 3);
                ++marked;
            } else if (c == 1 && (n < 2 || n > 3)) {
                Game.SetCellState(x, y, 2);
                ++marked;
            }
        }
    return marked;
}

void Pass2(TGame& Game)
{
    for (int x = 0; x < Game.Width(); ++x)
        for (int y = 0; y < Game.Height(); ++y) {
            const int c = Game.GetCellState(x, y);
            if (c == 2)
                Game.SetCellState(x, y, 0);
            else if (c == 3)
                Game.SetCellState(x, y, 1);
        }
}

} // namespace LifeReference
