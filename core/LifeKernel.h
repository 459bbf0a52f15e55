#pragma once
// The row kernels of the generation: vector code for whole rows of cells, chosen once for the
// processor the program runs on (AVX-512 or AVX2 where it has them, portable code elsewhere).
// TLifeEngine drives them over a field; nothing else needs them.

#include <cstdint>

namespace LifeKernel {

// Cells are grouped in tiles this many columns wide; the kernels report, tile by tile, whether a
// tile holds a non-zero cell after they ran and whether any of its cells changed.
constexpr int TileWidth = 64;
// Every buffer a kernel reads or writes past its Count must have this many bytes to spare.
constexpr int Padding = 128;

// The neighbour sums of one row of cells, all indexed by the cell's column:
// Above[i], Current[i], Below[i]: live cells among columns i - 1, i, i + 1 of the row above, the
// row itself and the row below; Flags[i]: 1 when cell i itself is live, else 0.
struct TNeighbourRows
{
    const uint8_t* Above;
    const uint8_t* Current;
    const uint8_t* Below;
    const uint8_t* Flags;
};

// rlMark: the first pass (0 with three live neighbours becomes 3, 1 with fewer than two or more
// than three becomes 2). rlWhole: both passes at once (what the first pass would leave, committed).
enum TRule : uint8_t { rlMark, rlWhole };

// What a sweep over a run of cells, one row of its tiles, found, tile by tile: Occupied[t] |= Row
// for each tile t (counted from the run's first cell, which is a tile's left edge) left holding a
// non-zero cell, and, where Changed is not null, Changed[t] |= the tile's cells that took a new
// value, bit i for column i, and ChangedRows[t] |= Row when there are any. Row is the bit of the
// row within its tile.
struct TTileMarks
{
    uint16_t* Occupied;
    uint16_t Row = 1;
    uint64_t* Changed = nullptr;
    uint16_t* ChangedRows = nullptr;
};

// The cells a sweep counted. Apply: Marked, the cells the first pass marks; Born, those of them
// that were dead (0 becoming 3, or 1 with rlWhole). Commit: Born, the 3s that became 1; Died, the
// 2s that became 0. Survey: Live, cells of state 1 or 2; Born, the 3s; Died, the 2s.
struct TCounts
{
    int64_t Marked = 0;
    int64_t Born = 0;
    int64_t Died = 0;
    int64_t Live = 0;

    TCounts& operator+=(const TCounts& Other)
    {
        Marked += Other.Marked;
        Born += Other.Born;
        Died += Other.Died;
        Live += Other.Live;
        return *this;
    }
};

// The dense path keeps a row of cells as live bits, bit j of word k for cell 64 k + j, and as the
// sums by three of those bits (of each cell and its left and right neighbours, 0 to 3) in two
// planes: Ones the low bit of each sum, Twos the high bit.
struct TBitSums
{
    const uint64_t* Ones;
    const uint64_t* Twos;
};

// What ApplyBits reads: the sums of the rows above, the row itself and below; the row's live bits;
// and room for the row's next bits, as many words as the row has.
struct TBitRows
{
    TBitSums Above, Current, Below;
    const uint64_t* Live;
    uint64_t* Next;
    // False: the cells of a plain row are left as they were (whoever keeps the bits writes them
    // later, with CellsFromBits).
    bool WritePlainCells = true;
};

struct TKernels
{
    // The live flags of a row of cells and their sums by three: Flags[i + 1] = 1 where Cells[i]
    // is 1 or 2 (live), else 0, for i < Count, with Flags[0] = Left and Flags[Count + 1] = Right
    // (the flags of the cells just outside); then Sums[i] = Flags[i] + Flags[i + 1] +
    // Flags[i + 2] for i < Count. Writes past Count in both.
    void (*RowSums)(const uint8_t* Cells, int Count, uint8_t Left, uint8_t Right, uint8_t* Flags,
                    uint8_t* Sums);
    // Applies Rule to Cells[0 .. Count) in place. Reads Rows past Count, never Cells.
    void (*Apply)(TRule Rule, const TNeighbourRows& Rows, uint8_t* Cells, int Count,
                  const TTileMarks& Tiles, TCounts& Counts);
    // The second pass on Cells[0 .. Count): 2 becomes 0 and 3 becomes 1.
    void (*Commit)(uint8_t* Cells, int Count, const TTileMarks& Tiles, TCounts& Counts);
    // Only looks: which tiles hold a non-zero cell, and the live cells and marks.
    void (*Survey)(const uint8_t* Cells, int Count, const TTileMarks& Tiles, TCounts& Counts);

    // The dense path, for rlWhole on rows whose tiles are nearly all computed (the run is a whole
    // row of tiles, its first cell a tile's left edge).
    // LiveBits: Bits[k] bit j is 1 where Cells[64 k + j] is 1 or 2, for the Count cells; the bits
    // past Count are 0. Returns whether every cell is 0 or 1.
    bool (*LiveBits)(const uint8_t* Cells, int Count, uint64_t* Bits);
    // BitSums: the sums by three of Count live bits, Left and Right being the bits of the cells
    // just outside. The planes' bits past Count hold anything.
    void (*BitSums)(const uint64_t* Bits, int Count, bool Left, bool Right, uint64_t* Ones,
                    uint64_t* Twos);
    // ApplyBits: rlWhole on Cells[0 .. Count) from the bit rows, writing back only the cells that
    // change, and leaving their live bits in Rows.Next; Plain: every cell is 0 or 1 (LiveBits said
    // so). Notes the tiles and counts as Apply does.
    void (*ApplyBits)(const TBitRows& Rows, uint8_t* Cells, int Count, bool Plain,
                      const TTileMarks& Tiles, TCounts& Counts);
    // CellsFromBits: Cells[i] becomes 1 or 0 as bit i of Bits, for i < Count.
    void (*CellsFromBits)(const uint64_t* Bits, int Count, uint8_t* Cells);
};

// kcBest: the widest set this processor runs. The others name one set each; kcPortable is
// written without any instruction-set extension (what a processor without AVX2 gets).
enum TKernelChoice : uint8_t { kcBest, kcAvx512, kcAvx2, kcPortable };

// The kernels in use: the best set unless Choose said otherwise.
const TKernels& Kernels();
// Switches every engine in the process to the given set (tests and benchmarks compare them);
// returns false and changes nothing when this processor cannot run it.
bool Choose(TKernelChoice Choice);

} // namespace LifeKernel
