#pragma once
// The fast generation: the two passes, or both at once in one sweep, over a field's pixel memory,
// with the row kernels of LifeKernel. The results are exactly those of LifeReference, cell for
// cell and count for count.
//
// Work is skipped tile by tile (tiles of 64 x 16 cells). A tile is computed only when it or one
// of its eight neighbours holds a non-zero cell and when it or one of them changed in the last
// generation: a tile whose surroundings all stayed as they were cannot change either, and likewise
// only the rows of a tile next to a row that changed (in it or at a neighbour's edge). Tile rows
// with nothing to compute are passed over whole, so an almost empty field costs in proportion to
// its live area. A busy generation (a quarter of the tiles or more to compute) of rlWhole is
// computed over the whole field as live bits instead, 64 cells a word; the engine keeps those bits
// for the next generation and leaves the changed cells unwritten (owed) until somebody looks.
//
// A large generation is computed in horizontal bands on the threads of TWorkPool, each band from
// the old cells of the rows around it (the rows at its edges are summed before any band rewrites
// them); the result does not depend on the number of bands. Very wide fields are computed in
// vertical strips one after the other, so the engine's own memory stays small at every width.
//
// The engine only trusts what it knows of the field while nobody else wrote to it: whoever lets
// other code reach the pixels calls Forget, and the next pass looks at every cell again; whoever
// writes a single cell or clears the field may tell the engine instead, which then keeps what it
// knows.

#include "core/LifeKernel.h"
#include "core/Raster.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

class TBarrier;

// Vectors of words on whole cache lines: the bit rows are read and written a vector at a time.
template <typename T>
struct TLineAllocator
{
    using value_type = T;
    TLineAllocator() = default;
    template <typename U>
    TLineAllocator(const TLineAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t Count)
    {
        return static_cast<T*>(::operator new(Count * sizeof(T), std::align_val_t(64)));
    }
    void deallocate(T* Memory, size_t) noexcept { ::operator delete(Memory, std::align_val_t(64)); }
    bool operator==(const TLineAllocator&) const = default;
};
using TLineWords = std::vector<uint64_t, TLineAllocator<uint64_t>>;

class TLifeEngine
{
public:
    TLifeEngine();
    ~TLifeEngine();

    // The first pass: marks births (3) and deaths (2) in place; returns the number marked.
    int Mark(const TRasterView& Field, bool Wrapping);
    // The second pass: 2 becomes 0 and 3 becomes 1.
    void Commit(const TRasterView& Field);
    // Both passes in one sweep, leaving what Mark then Commit would leave; returns what Mark
    // would have returned.
    int Advance(const TRasterView& Field, bool Wrapping);
    // The field may have been written by someone else: what the engine knows of it is rebuilt
    // before the next pass.
    void Forget() { FSurveyed = false; }
    // Cell (Col, Row) of Field went from Before to After, written by someone else (a pen, a
    // pattern placed cell by cell): what the engine knows of the field is brought up to date, so
    // that the next pass computes what the write can change instead of looking at every cell.
    // Any value counts, a mark too (as one that no pass made). Nothing to do before a survey;
    // forgets the field when fitted to another size.
    void NoteCellWritten(const TRasterView& Field, int Col, int Row, uint8_t Before, uint8_t After);
    // Every cell of Field was set to 0 by someone else: the engine knows the field without a
    // survey.
    void NoteFieldCleared(const TRasterView& Field);

    // The live cells (states 1 and 2), kept up to date by the passes from the counts they make
    // anyway; the field is counted only when the engine knows nothing of it (after Forget).
    int Population(const TRasterView& Field);
    // True when Population needs no look at the field.
    bool PopulationKnown() const { return FSurveyed; }
    int KnownPopulation() const { return int(FPopulation); }

    // A generation computed whole may leave cells unwritten, known only to the engine, until
    // somebody looks: then WriteOwedCells writes them. Every other pass writes them first itself.
    bool OwesCells() const { return FOwes; }
    void WriteOwedCells(const TRasterView& Field);

    // Tile rows a band gets at least, in computed tiles, before a generation is split into bands
    // (about a 512 x 512 field); tests lower it to make bands of small fields.
    static void SetMinimumBandTiles(int Tiles);
    // Fields wider than this many cells (about a million; tests lower it, to a multiple of 4096)
    // are computed in strips this wide. Applies to fields sized afterwards.
    static void SetMaximumStripWidth(int Cells);
    // The most words of live bits (a word per 64 cells of a row) the engine keeps between
    // generations computed whole (2^22, 32 MB); a larger field has its cells written at every
    // generation. Tests lower it. Applies to fields sized afterwards.
    static void SetMaximumBitPlaneWords(int64_t Words);

private:
    struct TRowSums;
    struct TBand;
    // A run of tiles side by side in one tile row, all computed on the same rows of their tile
    // row (bit r for row r).
    struct TRun
    {
        int TileRow = 0;
        int First = 0;
        int End = 0;
        uint16_t Rows = 0;
    };
    struct TStrip
    {
        int Left = 0;  // first column
        int Right = 0; // column past the last
        int FirstTile = 0;
        int EndTile = 0;
    };

    int FWidth = 0;
    int FHeight = 0;
    int FTilesX = 0;
    int FTilesY = 0;
    int FWords = 0; // 64-bit words per tile row in the maps below
    int FStripWidth = 0;
    // Survey ran since the field was last written by others: the maps and the population hold.
    bool FSurveyed = false;
    // Every tile counts as changed at the next neighbour pass (after a survey, a change of
    // wrapping).
    bool FAllChanged = true;
    bool FWrapping = false;
    int64_t FPopulation = 0;
    // 3s less 2s in the field that no pass of this engine made (found by a survey): what
    // committing them adds to the population.
    int64_t FForeignMarks = 0;

    // One bit per tile, tile rows one after the other. Occupied: the tile may hold a non-zero
    // cell (a clear bit means every cell of it is 0). Changed: a cell of the tile took a new value
    // in the last generation; ChangedTop and ChangedBottom: a cell of its first or its last row
    // did, which is all the tile rows above and below can see of it; ChangedLeft and
    // ChangedRight: likewise its first or last column, for the tiles beside it. Active: the tiles
    // the running pass computes.
    std::vector<uint64_t> FOccupied;
    std::vector<uint64_t> FChanged;
    std::vector<uint64_t> FChangedTop;
    std::vector<uint64_t> FChangedBottom;
    std::vector<uint64_t> FChangedLeft;
    std::vector<uint64_t> FChangedRight;
    std::vector<uint64_t> FActive;
    // One word per tile, tile rows one after the other, bit r for row r of the tile: the rows
    // that may hold a non-zero cell, the rows in which a cell changed in the last generation.
    std::vector<uint16_t> FOccupiedRows;
    std::vector<uint16_t> FChangedRows;
    // The runs of active tiles the running pass computes, and those of the pass before (whose
    // changes are used up once this pass is planned); per tile row with work, its runs:
    // FRuns[FRunBegin[TileRow] .. FRunEnd[TileRow]).
    std::vector<TRun> FRuns;
    std::vector<TRun> FPreviousRuns;
    std::vector<int> FRunBegin;
    std::vector<int> FRunEnd;
    // Per tile row with work: the rows any of its runs computes.
    std::vector<uint16_t> FRowRows;
    // Per tile row: how many of its tiles the running pass computes; whether it holds an occupied
    // tile.
    std::vector<int> FRowWork;
    // Per tile row with work: the rows of tiles it computes (a tile on all its rows counts 16).
    std::vector<int64_t> FRowCost;
    std::vector<uint8_t> FRowOccupied;
    // The tile rows the running pass computes, from the top.
    std::vector<int> FActiveRows;
    // The tile rows with changes noted from writes of others (NoteCellWritten), which the pass
    // that plans with them clears wherever they lie; per tile row, whether it is listed.
    std::vector<int> FWrittenRows;
    std::vector<uint8_t> FRowWritten;
    // Scratch of PlanActiveTiles.
    std::vector<uint8_t> FRowPlanned;
    std::vector<int> FPlannedRows;
    std::vector<uint64_t> FScratch[4];
    std::vector<TStrip> FStrips;
    // Live flags of the column left of each strip but the first, and of column 0, saved before
    // any strip is rewritten (only when there are several strips): Row * strips + strip.
    std::vector<uint8_t> FSavedColumns;
    // Sums of a row outside the field at a border: all 0.
    std::vector<uint8_t> FZeroSums;
    std::vector<std::unique_ptr<TBand>> FBands;
    // The live bits of every cell as the last generation computed whole left them, a row of words
    // per row of cells, and per row whether all its cells are 0 or 1; they hold only while no
    // other pass ran and nobody else wrote to the field. Kept for fields of up to MaxBitPlaneWords.
    TLineWords FBitPlane;
    std::vector<uint8_t> FPlainRows;
    bool FBitPlaneValid = false;
    // The last pass computed the whole field (as bits).
    bool FLastDense = false;
    // Tiles whose cells the bit plane holds newer than the field (one bit per tile, as FOccupied).
    std::vector<uint64_t> FOwed;
    bool FOwes = false;

    int NeighbourPass(const TRasterView& Field, bool Wrapping, LifeKernel::TRule Rule);
    void Fit(const TRasterView& Field);
    void EnsureBands(int Count);
    int PlanEvenBands(int Count);
    void Survey(const TRasterView& Field);
    void PlanActiveTiles();
    bool MostlyActive() const;
    void PlanAllTiles();
    // Words in a row of live bits.
    int BitWords() const;
    void FitBitPlane();
    void NoteBitWritten(const TRasterView& Field, int Col, int Row, uint8_t After);
    void ChangesSeenBy(int TileRow, uint64_t* Out);
    // The tile row TileRow (which may lie one past either edge) stands for: across the field's
    // edge when wrapping; -1 past a border.
    int TileRowAt(int TileRow) const
    {
        if (TileRow >= 0 && TileRow < FTilesY)
            return TileRow;
        return FWrapping ? (TileRow + FTilesY) % FTilesY : -1;
    }
    uint16_t RowsToCompute(int TileRow, int First, int End) const;
    void AddRuns(int TileRow, const uint64_t* Active);
    int PlanActiveBands();
    void SaveStripColumns(const TRasterView& Field);
    void ComputeBand(TBand& Band, const TStrip& Strip, const TRasterView& Field,
                     LifeKernel::TRule Rule, TBarrier& Edges);
    void ComputeBandBits(TBand& Band, const TRasterView& Field, TBarrier& Edges);
    void ComputeTileRows(TBand& Band, const TStrip& Strip, const TRasterView& Field,
                         LifeKernel::TRule Rule, int FirstTileRow, int EndTileRow);
    // The runs of a tile row whose sums rows (bit r + 1 for row r of the tile row, from -1 to 16)
    // meet Rows.
    struct TNeed
    {
        int TileRow = 0;
        uint32_t Rows = 0;
    };
    // Builds the sums of Row for the runs in Strip that Needs name, once where they overlap.
    void BuildRowSums(const TStrip& Strip, const TRasterView& Field, int Row, const TNeed* Needs,
                      int Count, const TRowSums& Out);
    void BuildRowSums(const TStrip& Strip, const TRasterView& Field, int Row, TNeed Need,
                      const TRowSums& Out)
    {
        BuildRowSums(Strip, Field, Row, &Need, 1, Out);
    }
    void NoteOccupiedRow(int TileRow);
    // Where the kernels note what they find in Row, from tile Tile of the strip on: changes go to
    // its tile's first, last or other rows.
    LifeKernel::TTileMarks TileMarksOfRow(TBand& Band, int Row, int Tile) const;
    void ForgetChanges();
    void ForgetWrittenChanges();
    // Takes the band's tile words of tiles First .. End of TileRow, computed on Rows, into the
    // maps and clears them. With Changes, the changed words too.
    void StoreTiles(TBand& Band, const TStrip& Strip, int TileRow, int First, int End,
                    uint16_t Rows, bool Changes);
    uint16_t RowsOfTileRow(int TileRow) const;
    uint64_t* Bits(std::vector<uint64_t>& Map, int TileRow)
    {
        return Map.data() + size_t(TileRow) * FWords;
    }
    const uint64_t* Bits(const std::vector<uint64_t>& Map, int TileRow) const
    {
        return Map.data() + size_t(TileRow) * FWords;
    }
};
