#pragma once
// Fields written as pictures in tests: one string per row, '.' for 0, digits for other states.

#include "core/GameCore.h"

#include <memory>
#include <string>
#include <vector>

using TCellPicture = std::vector<std::string>;

inline void DrawPicture(TGame& Game, const TCellPicture& Picture, int Left = 0, int Top = 0)
{
    for (size_t r = 0; r < Picture.size(); ++r)
        for (size_t c = 0; c < Picture[r].size(); ++c)
            Game.SetCellState(Left + int(c), Top + int(r),
                              Picture[r][c] == '.' ? 0 : TCellState(Picture[r][c] - '0'));
}

inline std::unique_ptr<TGame> MakeGame(const TCellPicture& Picture, bool Wrapping = false)
{
    auto game = std::make_unique<TGame>();
    game->SetSize({int(Picture[0].size()), int(Picture.size())});
    game->SetWrapping(Wrapping);
    DrawPicture(*game, Picture);
    return game;
}

// Every cell's state, row by row.
inline std::vector<uint8_t> CellsOf(const TGame& Game)
{
    std::vector<uint8_t> cells;
    cells.reserve(size_t(Game.Width()) * size_t(Game.Height()));
    for (int y = 0; y < Game.Height(); ++y)
        for (int x = 0; x < Game.Width(); ++x)
            cells.push_back(Game.GetCellState(x, y));
    return cells;
}

// The live cells counted one by one: states 1 and 2 (2 is a live cell marked to die).
inline int PopulationOf(const TGame& Game)
{
    int live = 0;
    for (uint8_t state : CellsOf(Game))
        live += state == 1 || state == 2;
    return live;
}

inline TCellPicture PictureOf(const TGame& Game)
{
    TCellPicture picture;
    for (int r = 0; r < Game.Height(); ++r) {
        std::string row;
        for (int c = 0; c < Game.Width(); ++c) {
            const int v = Game.GetCellState(c, r);
            row += v == 0 ? '.' : char('0' + v);
        }
        picture.push_back(row);
    }
    return picture;
}
