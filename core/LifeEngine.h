#pragma once
// The fast generation: the two passes, or both at once in one sweep, over a field's pixel memory,
// with the row kernels of LifeKernel. The engine keeps, per tile of 64 x 16 cells, whether the
// tile may hold a non-zero cell, and skips every tile that cannot change: all of it and its
// neighbours dead, with no marks and no other values. The results are exactly those of
// LifeReference, cell for cell and count for count.
//
// The engine only trusts its tile map while nobody else wrote to the field: whoever lets other
// code reach the pixels calls Forget, and the next pass looks at every tile again.

#include "core/Raster.h"

#include <cstdint>
#include <vector>

class TLifeEngine
{
public:
    // The first pass: marks births (3) and deaths (2) in place; returns the number marked.
    int Mark(const TRasterView& Field, bool Wrapping);
    // The second pass: 2 becomes 0 and 3 becomes 1.
    void Commit(const TRasterView& Field);
    // Both passes in one sweep, leaving what Mark then Commit would leave; returns what Mark
    // would have returned.
    int Advance(const TRasterView& Field, bool Wrapping);
    // The field may have been written by someone else: the tile map is rebuilt before the next
    // pass.
    void Forget() { FMapKnown = false; }

private:
    // The live flags (from column -1, so Flags[x + 1] is column x) and neighbour sums of one
    // row, as far as the tiles computed around that row need them.
    struct TRowSums
    {
        uint8_t* Flags = nullptr;
        uint8_t* Sums = nullptr;
    };

    int FWidth = 0;
    int FHeight = 0;
    int FTilesX = 0;
    int FTilesY = 0;
    int FWords = 0; // 64-bit words per tile row in the maps below
    bool FMapKnown = false;
    // One bit per tile, tile rows one after the other: the tile may hold a non-zero cell (a
    // clear bit means every cell of the tile is 0).
    std::vector<uint64_t> FOccupied;
    // The tiles the running pass computes.
    std::vector<uint64_t> FActive;
    // Scratch: the tiles of one row whose neighbour sums are needed.
    std::vector<uint64_t> FRowTiles;
    // One byte per tile of the tile row being computed, set when the tile holds a non-zero cell.
    std::vector<uint8_t> FTileBytes;
    std::vector<uint8_t> FRowMemory;
    TRowSums FZeroRow, FFirstRow, FLastRow, FRing[3];

    int NeighbourPass(const TRasterView& Field, bool Wrapping, uint8_t Rule);
    void Fit(const TRasterView& Field);
    void MapOccupiedTiles(const TRasterView& Field);
    void MarkActiveAroundOccupied(bool Wrapping);
    const uint64_t* TilesAroundRow(int Row, bool Wrapping);
    void BuildRowSums(const TRasterView& Field, int Row, bool Wrapping, const TRowSums& Out);
    void StoreTileRow(int TileRow);
    uint64_t* OccupiedRow(int TileRow) { return FOccupied.data() + size_t(TileRow) * FWords; }
    uint64_t* ActiveRow(int TileRow) { return FActive.data() + size_t(TileRow) * FWords; }
};
