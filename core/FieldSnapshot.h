#pragma once
// Cells kept compactly while they are not shown: one bit per cell for alive or not, and the rare
// cells of any other state beside it (the marks 2 and 3 of a shown first pass, foreign values).
// A block full of such cells is kept byte for byte instead.

#include "core/Raster.h"
#include "core/Types.h"

#include <QtGlobal>
#include <cstdint>
#include <vector>

class TGame;

// The cells of one rectangle of a field.
class TCellBlock
{
public:
    // The cells of Area, which must lie inside Field.
    static TCellBlock Take(const TRasterView& Field, const TRect& Area);
    // Writes the cells back with the block's top left cell at At; the block must fit there.
    void Put(const TRasterView& Field, TPoint At) const;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The memory the block holds.
    qsizetype Bytes() const;

private:
    int FWidth = 0;
    int FHeight = 0;
    // Row by row from the top, each row (width + 7) / 8 bytes, cell x at bit x % 8.
    std::vector<uint8_t> FAlive;
    // Cells in a state other than 0 and 1: index row * width + column, and the state.
    std::vector<uint32_t> FOtherIndex;
    std::vector<uint8_t> FOtherState;
    // Every cell as it is, when too many are in other states for the lists above to pay.
    std::vector<uint8_t> FRaw;
};

// A whole field: its size, its cells and whether a second pass is due; not the name, comments
// or colours.
class TFieldSnapshot
{
public:
    static TFieldSnapshot Take(const TGame& Game);
    // Gives Game this size, these cells and this pending pass.
    void Restore(TGame& Game) const;

    TSize Size() const { return FSize; }
    qsizetype Bytes() const { return FCells.Bytes(); }

private:
    TSize FSize;
    bool FPending = false;
    TCellBlock FCells;
};
