#include "core/LifeEngine.h"

#include "core/LifeKernel.h"

#include <algorithm>

namespace {

constexpr int TileWidth = LifeKernel::TileWidth;
constexpr int TileHeight = 16;
// How many rows ahead of the row whose sums are built the field's memory is prefetched.
constexpr int PrefetchRows = 2;

bool IsLive(uint8_t v)
{
    return v == 1 || v == 2;
}

bool AnyBit(const uint64_t* Bits, int Words)
{
    for (int k = 0; k < Words; ++k)
        if (Bits[k])
            return true;
    return false;
}

// The first index from From on, below Count, whose bit equals Set; Count when there is none.
// Bits past Count are clear.
int NextBit(const uint64_t* Bits, int From, int Count, bool Set)
{
    if (From >= Count)
        return Count;
    int k = From / 64;
    uint64_t word = (Set ? Bits[k] : ~Bits[k]) & (~0ull << (From % 64));
    while (word == 0) {
        if (++k * 64 >= Count)
            return Count;
        word = Set ? Bits[k] : ~Bits[k];
    }
    return std::min(k * 64 + __builtin_ctzll(word), Count);
}

// Calls Visit(First, Last) for every run of set bits among the first Count bits, Last exclusive.
template <typename TVisit>
void ForEachRun(const uint64_t* Bits, int Count, TVisit Visit)
{
    for (int t = NextBit(Bits, 0, Count, true); t < Count;) {
        const int end = NextBit(Bits, t, Count, false);
        Visit(t, end);
        t = NextBit(Bits, end, Count, true);
    }
}

// The column just past tile Last - 1, clipped to a row of Width cells: computed in 64 bits, since
// a field almost 2^31 cells wide has tiles whose end lies past the largest int.
int TileEnd(int Last, int Width)
{
    return int(std::min<int64_t>(int64_t(Last) * TileWidth, Width));
}

} // namespace

int TLifeEngine::Mark(const TRasterView& Field, bool Wrapping)
{
    return NeighbourPass(Field, Wrapping, LifeKernel::rlMark);
}

int TLifeEngine::Advance(const TRasterView& Field, bool Wrapping)
{
    return NeighbourPass(Field, Wrapping, LifeKernel::rlWhole);
}

void TLifeEngine::Commit(const TRasterView& Field)
{
    Fit(Field);
    MapOccupiedTiles(Field);
    const LifeKernel::TKernels& kernels = LifeKernel::Kernels();
    for (int ty = 0; ty < FTilesY; ++ty) {
        // Only marks change, and a tile without a non-zero cell holds none.
        if (!AnyBit(OccupiedRow(ty), FWords))
            continue;
        std::copy_n(OccupiedRow(ty), FWords, FRowTiles.begin());
        const int last = std::min(FHeight, (ty + 1) * TileHeight);
        for (int y = ty * TileHeight; y < last; ++y) {
            uint8_t* row = Field.Row(y);
            ForEachRun(FRowTiles.data(), FTilesX, [&](int t0, int t1) {
                const int x0 = t0 * TileWidth;
                const int x1 = TileEnd(t1, FWidth);
                kernels.Commit(row + x0, x1 - x0, FTileBytes.data() + t0);
            });
        }
        StoreTileRow(ty);
    }
}

// Rows are computed from the top down, in place. The neighbour sums of a row are built from its
// cells before the row itself is rewritten and kept in a ring of three, so every row is computed
// from the old cells of the rows above and below it. Row 0's sums are kept apart: the last row of
// a wrapping field needs them after row 0 was rewritten.
int TLifeEngine::NeighbourPass(const TRasterView& Field, bool Wrapping, uint8_t Rule)
{
    Fit(Field);
    MapOccupiedTiles(Field);
    MarkActiveAroundOccupied(Wrapping);
    std::fill(FOccupied.begin(), FOccupied.end(), 0);
    const LifeKernel::TKernels& kernels = LifeKernel::Kernels();
    const int h = FHeight;

    BuildRowSums(Field, 0, Wrapping, FFirstRow);
    if (Wrapping)
        BuildRowSums(Field, h - 1, Wrapping, FLastRow);
    TRowSums above = Wrapping ? FLastRow : FZeroRow;
    TRowSums current = FFirstRow;
    int marked = 0;
    for (int y = 0; y < h; ++y) {
        const int next = y + 1;
        TRowSums below;
        if (next == h)
            below = Wrapping ? FFirstRow : FZeroRow;
        else if (next == h - 1 && Wrapping)
            below = FLastRow;
        else {
            below = FRing[next % 3];
            BuildRowSums(Field, next, Wrapping, below);
        }
        const int ty = y / TileHeight;
        const uint64_t* active = ActiveRow(ty);
        uint8_t* row = Field.Row(y);
        ForEachRun(active, FTilesX, [&](int t0, int t1) {
            const int x0 = t0 * TileWidth;
            const int x1 = TileEnd(t1, FWidth);
            const LifeKernel::TNeighbourRows rows = {above.Sums + x0, current.Sums + x0,
                                                     below.Sums + x0, current.Flags + 1 + x0};
            marked += kernels.Apply(LifeKernel::TRule(Rule), rows, row + x0, x1 - x0,
                                    FTileBytes.data() + t0);
        });
        if ((y % TileHeight == TileHeight - 1 || y == h - 1) && AnyBit(active, FWords))
            StoreTileRow(ty);
        above = current;
        current = below;
    }
    return marked;
}

void TLifeEngine::Fit(const TRasterView& Field)
{
    if (Field.Width == FWidth && Field.Height == FHeight)
        return;
    FWidth = Field.Width;
    FHeight = Field.Height;
    FTilesX = int((int64_t(FWidth) + TileWidth - 1) / TileWidth);
    FTilesY = (FHeight + TileHeight - 1) / TileHeight;
    FWords = (FTilesX + 63) / 64;
    FOccupied.assign(size_t(FTilesY) * FWords, 0);
    FActive.assign(FOccupied.size(), 0);
    FRowTiles.assign(FWords, 0);
    FTileBytes.assign(FTilesX, 0);

    const size_t flagsBytes = size_t(FWidth) + 2 + LifeKernel::Padding;
    const size_t sumsBytes = size_t(FWidth) + LifeKernel::Padding;
    TRowSums* rows[] = {&FZeroRow, &FFirstRow, &FLastRow, &FRing[0], &FRing[1], &FRing[2]};
    FRowMemory.assign(std::size(rows) * (flagsBytes + sumsBytes), 0);
    uint8_t* memory = FRowMemory.data();
    for (TRowSums* row : rows) {
        row->Flags = memory;
        row->Sums = memory + flagsBytes;
        memory += flagsBytes + sumsBytes;
    }
    FMapKnown = false;
}

void TLifeEngine::MapOccupiedTiles(const TRasterView& Field)
{
    if (FMapKnown)
        return;
    const LifeKernel::TKernels& kernels = LifeKernel::Kernels();
    for (int ty = 0; ty < FTilesY; ++ty) {
        const int last = std::min(FHeight, (ty + 1) * TileHeight);
        for (int y = ty * TileHeight; y < last; ++y)
            kernels.FindOccupied(Field.Row(y), FWidth, FTileBytes.data());
        StoreTileRow(ty);
    }
    FMapKnown = true;
}

// A tile can change only when it or one of its eight neighbour tiles holds a non-zero cell.
void TLifeEngine::MarkActiveAroundOccupied(bool Wrapping)
{
    std::vector<uint64_t>& around = FRowTiles;
    const int lastBit = (FTilesX - 1) % 64;
    for (int ty = 0; ty < FTilesY; ++ty) {
        const int up = ty > 0 ? ty - 1 : Wrapping ? FTilesY - 1 : -1;
        const int down = ty + 1 < FTilesY ? ty + 1 : Wrapping ? 0 : -1;
        for (int k = 0; k < FWords; ++k)
            around[k] = OccupiedRow(ty)[k] | (up >= 0 ? OccupiedRow(up)[k] : 0) |
                        (down >= 0 ? OccupiedRow(down)[k] : 0);
        uint64_t* active = ActiveRow(ty);
        for (int k = 0; k < FWords; ++k) {
            const uint64_t fromLeft = (around[k] << 1) | (k > 0 ? around[k - 1] >> 63 : 0);
            const uint64_t fromRight =
                (around[k] >> 1) | (k + 1 < FWords ? around[k + 1] << 63 : 0);
            active[k] = around[k] | fromLeft | fromRight;
        }
        if (Wrapping) {
            if (around[0] & 1)
                active[FWords - 1] |= 1ull << lastBit;
            if (around[FWords - 1] >> lastBit & 1)
                active[0] |= 1;
        }
        if (lastBit != 63)
            active[FWords - 1] &= (2ull << lastBit) - 1;
    }
}

// The tiles whose neighbour sums rows Row - 1 to Row + 1 read.
const uint64_t* TLifeEngine::TilesAroundRow(int Row, bool Wrapping)
{
    const int ty = Row / TileHeight;
    const int up = Row > 0 ? (Row - 1) / TileHeight : Wrapping ? FTilesY - 1 : ty;
    const int down = Row + 1 < FHeight ? (Row + 1) / TileHeight : Wrapping ? 0 : ty;
    if (up == ty && down == ty)
        return ActiveRow(ty);
    for (int k = 0; k < FWords; ++k)
        FRowTiles[k] = ActiveRow(ty)[k] | ActiveRow(up)[k] | ActiveRow(down)[k];
    return FRowTiles.data();
}

void TLifeEngine::BuildRowSums(const TRasterView& Field, int Row, bool Wrapping,
                               const TRowSums& Out)
{
    const LifeKernel::TKernels& kernels = LifeKernel::Kernels();
    const uint8_t* row = Field.Row(Row);
    // The same columns two rows further down are read soon after: ask for them now.
    const uint8_t* later = Row + PrefetchRows < FHeight ? Field.Row(Row + PrefetchRows) : nullptr;
    const int w = FWidth;
    ForEachRun(TilesAroundRow(Row, Wrapping), FTilesX, [&](int t0, int t1) {
        const int x0 = t0 * TileWidth;
        const int x1 = TileEnd(t1, w);
        if (later)
            for (int x = x0; x < x1; x += 64)
                __builtin_prefetch(later + x);
        kernels.LiveFlags(row + x0, x1 - x0, Out.Flags + 1 + x0);
        // The columns left and right of the run; past the field's edge, the opposite edge's
        // cell when wrapping, dead at a border.
        Out.Flags[x0] = x0 > 0 ? IsLive(row[x0 - 1]) : Wrapping && IsLive(row[w - 1]);
        Out.Flags[x1 + 1] = x1 < w ? IsLive(row[x1]) : Wrapping && IsLive(row[0]);
        kernels.TripleSums(Out.Flags + x0, x1 - x0, Out.Sums + x0);
    });
}

void TLifeEngine::StoreTileRow(int TileRow)
{
    uint64_t* bits = OccupiedRow(TileRow);
    std::fill(bits, bits + FWords, 0);
    for (int t = 0; t < FTilesX; ++t)
        if (FTileBytes[t]) {
            bits[t / 64] |= 1ull << (t % 64);
            FTileBytes[t] = 0;
        }
}
