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

struct TKernels
{
    // Out[i] = 1 where Cells[i] is 1 or 2 (live), else 0, for i < Count; writes past Count.
    void (*LiveFlags)(const uint8_t* Cells, int Count, uint8_t* Out);
    // Out[i] = Flags[i] + Flags[i + 1] + Flags[i + 2] for i < Count; reads and writes past Count.
    void (*TripleSums)(const uint8_t* Flags, int Count, uint8_t* Out);
    // Applies Rule to Cells[0 .. Count) in place. Reads Rows past Count, never Cells.
    void (*Apply)(TRule Rule, const TNeighbourRows& Rows, uint8_t* Cells, int Count,
                  const TTileMarks& Tiles, TCounts& Counts);
    // The second pass on Cells[0 .. Count): 2 becomes 0 and 3 becomes 1.
    void (*Commit)(uint8_t* Cells, int Count, const TTileMarks& Tiles, TCounts& Counts);
    // Only looks: which tiles hold a non-zero cell, and the live cells and marks.
    void (*Survey)(const uint8_t* Cells, int Count, const TTileMarks& Tiles, TCounts& Counts);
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
