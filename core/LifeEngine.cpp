#include "core/LifeEngine.h"

#include "core/WorkPool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <tuple>

namespace {

constexpr int TileWidth = LifeKernel::TileWidth;
constexpr int TileHeight = 16;
constexpr uint16_t AllRows = 0xFFFF;
// How many rows ahead of the row whose sums are built the field's memory is prefetched.
constexpr int PrefetchRows = 2;
// The widest strip: the engine keeps a few rows of sums as wide as a strip for each band. A
// multiple of 64 tiles, so that every strip starts on a word of the tile maps.
constexpr int StripUnit = 64 * TileWidth;
std::atomic<int> MaxStripWidth{1 << 20};

std::atomic<int> MinimumBandTiles{256};
// A generation whose planned rows of tiles come to at least one in this many of the field's is
// computed whole, as bits.
constexpr int64_t DenseShare = 4;
// The most words of live bits kept from one generation computed whole to the next (32 MB, a
// field of 2^28 cells at most); tests lower it.
std::atomic<int64_t> MaxBitPlaneWords{int64_t(1) << 22};

bool IsLive(uint8_t v)
{
    return v == 1 || v == 2;
}

// What committing the cell adds to the live cells: a birth mark 1, a death mark -1.
int MarkWeight(uint8_t v)
{
    return int(v == 3) - int(v == 2);
}

bool AnyBit(const uint64_t* Bits, int Words)
{
    for (int k = 0; k < Words; ++k)
        if (Bits[k])
            return true;
    return false;
}

int CountBits(const uint64_t* Bits, int Words)
{
    int count = 0;
    for (int k = 0; k < Words; ++k)
        count += __builtin_popcountll(Bits[k]);
    return count;
}

// The first index from From on, below Count, whose byte is not zero; Count when there is none.
// Eight bytes at a time: a field's tile rows are mostly empty.
int NextNonZero(const uint8_t* Bytes, int From, int Count)
{
    for (; From + 8 <= Count; From += 8) {
        uint64_t eight;
        std::memcpy(&eight, Bytes + From, sizeof eight);
        if (eight)
            return From + __builtin_ctzll(eight) / 8;
    }
    for (; From < Count; ++From)
        if (Bytes[From])
            return From;
    return Count;
}

// The first index from From on, below Count, whose bit equals Set; Count when there is none.
// Bits past Count are clear; no word past the one holding bit Count - 1 is read.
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

// Calls Visit(First, Last) for every run of set bits from From to Count, Last exclusive.
template <typename TVisit>
void ForEachRun(const uint64_t* Bits, int From, int Count, TVisit Visit)
{
    for (int t = NextBit(Bits, From, Count, true); t < Count;) {
        const int end = NextBit(Bits, t, Count, false);
        Visit(t, end);
        t = NextBit(Bits, end, Count, true);
    }
}

// The rows whose sums rows Rows of a tile row read, bit r + 1 for row r (from -1 to 16).
uint32_t SumsRows(uint16_t Rows)
{
    return uint32_t(Rows) | uint32_t(Rows) << 1 | uint32_t(Rows) << 2;
}

// Rows and the rows next to them, within the tile.
uint32_t GrowRows(uint16_t Rows)
{
    return Rows | Rows << 1 | Rows >> 1;
}

bool TileBit(const uint64_t* Bits, int Tile)
{
    return Bits[Tile / 64] >> (Tile % 64) & 1;
}

// The column just past tile Last - 1, clipped to a row of Width cells: computed in 64 bits, since
// a field almost 2^31 cells wide has tiles whose end lies past the largest int.
int TileEnd(int Last, int Width)
{
    return int(std::min<int64_t>(int64_t(Last) * TileWidth, Width));
}

// Out = the tiles of row Row of Map and of the rows above and below it, widened by one tile to
// each side: the tiles with such a tile among their eight neighbours or themselves.
void Dilate(const uint64_t* Above, const uint64_t* Row, const uint64_t* Below, int Words,
            int TilesX, bool Wrapping, uint64_t* Out)
{
    const int lastBit = (TilesX - 1) % 64;
    uint64_t carry = 0;
    for (int k = 0; k < Words; ++k) {
        const uint64_t here = Row[k] | (Above ? Above[k] : 0) | (Below ? Below[k] : 0);
        const uint64_t next =
            k + 1 < Words ? Row[k + 1] | (Above ? Above[k + 1] : 0) | (Below ? Below[k + 1] : 0)
                          : 0;
        Out[k] = here | (here << 1) | carry | (here >> 1) | (next << 63);
        carry = here >> 63;
    }
    if (Wrapping) {
        const uint64_t first = Row[0] | (Above ? Above[0] : 0) | (Below ? Below[0] : 0);
        const int w = Words - 1;
        const uint64_t last = Row[w] | (Above ? Above[w] : 0) | (Below ? Below[w] : 0);
        if (first & 1)
            Out[w] |= 1ull << lastBit;
        if (last >> lastBit & 1)
            Out[0] |= 1;
    }
    if (lastBit != 63)
        Out[Words - 1] &= (2ull << lastBit) - 1;
}

// Out |= Here, and the tiles right of those in ToRight and left of those in ToLeft (across the
// field's edge when wrapping). Bits past TilesX stay clear.
void Spread(const uint64_t* Here, const uint64_t* ToRight, const uint64_t* ToLeft, int Words,
            int TilesX, bool Wrapping, uint64_t* Out)
{
    const int lastBit = (TilesX - 1) % 64;
    for (int k = 0; k < Words; ++k) {
        const uint64_t fromLeft = k > 0 ? ToRight[k - 1] >> 63 : 0;
        const uint64_t fromRight = k + 1 < Words ? ToLeft[k + 1] << 63 : 0;
        Out[k] |= Here[k] | (ToRight[k] << 1) | fromLeft | (ToLeft[k] >> 1) | fromRight;
    }
    if (Wrapping) {
        if (ToLeft[0] & 1)
            Out[Words - 1] |= 1ull << lastBit;
        if (ToRight[Words - 1] >> lastBit & 1)
            Out[0] |= 1;
    }
    if (lastBit != 63)
        Out[Words - 1] &= (2ull << lastBit) - 1;
}

} // namespace

// The live flags (from the strip's column -1, so Flags[x + 1] is the strip's column x) and the
// neighbour sums of one row, as far as the tiles computed around that row need them.
struct TLifeEngine::TRowSums
{
    uint8_t* Flags = nullptr;
    uint8_t* Sums = nullptr;
};

// One band of tile rows and what its thread needs of its own, on cache lines of its own (its
// counts change at every run of cells).
struct alignas(64) TLifeEngine::TBand
{
    int FirstTileRow = 0;
    int EndTileRow = 0;
    // Its part of the list of tile rows with work: FActiveRows[ListBegin .. ListEnd).
    int ListBegin = 0;
    int ListEnd = 0;
    std::vector<uint8_t> Memory;
    TRowSums Ring[3];
    // The sums of the rows just above and just below the band, made before any band rewrites
    // its rows.
    TRowSums Above, Below;
    std::vector<uint64_t> RowTiles;
    // Per tile of a strip: the rows in which the tile holds a non-zero cell; the columns in which
    // a cell changed in a row between its first and last / in its first row / in its last row;
    // the rows in which a cell changed.
    std::vector<uint16_t> TileOccupied;
    std::vector<uint64_t> TileChanged, TileChangedTop, TileChangedBottom;
    std::vector<uint16_t> TileChangedRows;
    LifeKernel::TCounts Counts;
    // The dense path's rows: a ring of three and the rows just outside the band, summed before
    // any band rewrites its rows; and the next bits of the row being computed.
    struct TBitRow
    {
        TLineWords LiveStore, Ones, Twos;
        // LiveStore, or the row in the engine's bit plane.
        const uint64_t* Live = nullptr;
        bool Plain = true;
    };
    TBitRow BitRing[3], BitAbove, BitBelow;
    TLineWords BitNext;

    void FitBitRows(int Words)
    {
        for (TBitRow* row : {&BitRing[0], &BitRing[1], &BitRing[2], &BitAbove, &BitBelow})
            for (TLineWords* plane : {&row->LiveStore, &row->Ones, &row->Twos})
                plane->resize(Words);
        BitNext.resize(Words);
    }

    TBand(int StripWidth, int StripTiles, int Words)
        : RowTiles(Words), TileOccupied(StripTiles), TileChanged(StripTiles),
          TileChangedTop(StripTiles), TileChangedBottom(StripTiles), TileChangedRows(StripTiles)
    {
        const size_t flagsBytes = size_t(StripWidth) + 2 + LifeKernel::Padding;
        const size_t sumsBytes = size_t(StripWidth) + LifeKernel::Padding;
        TRowSums* rows[] = {&Ring[0], &Ring[1], &Ring[2], &Above, &Below};
        Memory.assign(std::size(rows) * (flagsBytes + sumsBytes), 0);
        uint8_t* memory = Memory.data();
        for (TRowSums* row : rows) {
            row->Flags = memory;
            row->Sums = memory + flagsBytes;
            memory += flagsBytes + sumsBytes;
        }
    }
};

TLifeEngine::TLifeEngine() = default;
TLifeEngine::~TLifeEngine() = default;

void TLifeEngine::SetMaximumStripWidth(int Cells)
{
    MaxStripWidth = std::max(Cells / StripUnit, 1) * StripUnit;
}

void TLifeEngine::SetMaximumBitPlaneWords(int64_t Words)
{
    MaxBitPlaneWords = Words;
}

void TLifeEngine::SetMinimumBandTiles(int Tiles)
{
    MinimumBandTiles = std::max(Tiles, 1);
}

int TLifeEngine::Mark(const TRasterView& Field, bool Wrapping)
{
    return NeighbourPass(Field, Wrapping, LifeKernel::rlMark);
}

int TLifeEngine::Advance(const TRasterView& Field, bool Wrapping)
{
    return NeighbourPass(Field, Wrapping, LifeKernel::rlWhole);
}

int TLifeEngine::Population(const TRasterView& Field)
{
    Fit(Field);
    if (!FSurveyed)
        Survey(Field);
    return int(FPopulation);
}

void TLifeEngine::Fit(const TRasterView& Field)
{
    if (Field.Width == FWidth && Field.Height == FHeight)
        return;
    FWidth = Field.Width;
    FHeight = Field.Height;
    FTilesX = int((int64_t(FWidth) + TileWidth - 1) / TileWidth);
    FTilesY = int((int64_t(FHeight) + TileHeight - 1) / TileHeight);
    FWords = (FTilesX + 63) / 64;
    FOccupied.assign(size_t(FTilesY) * FWords, 0);
    FChanged.assign(FOccupied.size(), 0);
    FChangedTop.assign(FOccupied.size(), 0);
    FChangedBottom.assign(FOccupied.size(), 0);
    FChangedLeft.assign(FOccupied.size(), 0);
    FChangedRight.assign(FOccupied.size(), 0);
    FActive.assign(FOccupied.size(), 0);
    FOccupiedRows.assign(size_t(FTilesY) * FTilesX, 0);
    FChangedRows.assign(FOccupiedRows.size(), 0);
    FRuns.clear();
    FPreviousRuns.clear();
    FRunBegin.assign(FTilesY, 0);
    FRunEnd.assign(FTilesY, 0);
    FRowRows.assign(FTilesY, 0);
    FRowWork.assign(FTilesY, 0);
    FRowCost.assign(FTilesY, 0);
    FRowOccupied.assign(FTilesY, 0);
    FRowPlanned.assign(FTilesY, 0);
    FRowWritten.assign(FTilesY, 0);
    FWrittenRows.clear();
    FActiveRows.clear();
    FStripWidth = std::min(FWidth, MaxStripWidth.load());
    FStrips.clear();
    for (int64_t left = 0; left < FWidth; left += FStripWidth) {
        TStrip strip;
        strip.Left = int(left);
        strip.Right = int(std::min<int64_t>(left + FStripWidth, FWidth));
        strip.FirstTile = left / TileWidth;
        strip.EndTile = int((int64_t(strip.Right) + TileWidth - 1) / TileWidth);
        FStrips.push_back(strip);
    }
    FSavedColumns.assign(FStrips.size() > 1 ? size_t(FHeight) * FStrips.size() : 0, 0);
    FZeroSums.assign(size_t(FStripWidth) + LifeKernel::Padding, 0);
    FBands.clear();
    FBitPlane.clear();
    FPlainRows.clear();
    FOwed.clear();
    FOwes = false;
    FBitPlaneValid = false;
    FLastDense = false;
    FSurveyed = false;
}

void TLifeEngine::EnsureBands(int Count)
{
    const int stripTiles = (FStripWidth + TileWidth - 1) / TileWidth;
    while (int(FBands.size()) < Count)
        FBands.push_back(std::make_unique<TBand>(FStripWidth, stripTiles, FWords));
}

// Splits the tile rows FirstRow .. EndRow evenly into at most Count bands, each at least
// MinimumBandTiles tiles; returns the number of bands.
int TLifeEngine::PlanEvenBands(int Count)
{
    const int64_t tiles = int64_t(FTilesX) * FTilesY;
    const int64_t most = std::max<int64_t>(tiles / MinimumBandTiles.load(), 1);
    const int bands = int(std::min<int64_t>({Count, most, FTilesY}));
    EnsureBands(bands);
    for (int b = 0; b < bands; ++b) {
        FBands[b]->FirstTileRow = int(int64_t(FTilesY) * b / bands);
        FBands[b]->EndTileRow = int(int64_t(FTilesY) * (b + 1) / bands);
        FBands[b]->Counts = {};
    }
    return bands;
}

// Looks at every cell: which tiles hold a non-zero cell, the population and the marks that no
// pass made.
void TLifeEngine::Survey(const TRasterView& Field)
{
    // Cells still owed were never looked at (a look writes them first), so nobody wrote there
    // since: they are the field's.
    WriteOwedCells(Field);
    FLastDense = false;
    const int bands = PlanEvenBands(TWorkPool::Threads());
    ForgetChanges();
    std::fill(FActive.begin(), FActive.end(), 0);
    std::fill(FRowWork.begin(), FRowWork.end(), 0);
    FActiveRows.clear();
    const LifeKernel::TKernels& kernels = LifeKernel::Kernels();
    TWorkPool::Shared().Run(bands, [&](int b) {
        TBand& band = *FBands[b];
        for (const TStrip& strip : FStrips)
            for (int ty = band.FirstTileRow; ty < band.EndTileRow; ++ty) {
                const int last = std::min(FHeight, (ty + 1) * TileHeight);
                for (int y = ty * TileHeight; y < last; ++y)
                    kernels.Survey(Field.Row(y) + strip.Left, strip.Right - strip.Left,
                                   {band.TileOccupied.data(), uint16_t(1 << (y % TileHeight))},
                                   band.Counts);
                StoreTiles(band, strip, ty, strip.FirstTile, strip.EndTile, AllRows, false);
            }
    });
    for (int ty = 0; ty < FTilesY; ++ty)
        NoteOccupiedRow(ty);
    LifeKernel::TCounts counts;
    for (int b = 0; b < bands; ++b)
        counts += FBands[b]->Counts;
    FPopulation = counts.Live;
    FForeignMarks = counts.Born - counts.Died;
    FSurveyed = true;
    FBitPlaneValid = false;
    FOwes = false;
    std::fill(FOwed.begin(), FOwed.end(), 0);
    FAllChanged = true;
}

void TLifeEngine::NoteFieldCleared(const TRasterView& Field)
{
    Fit(Field);
    std::fill(FOccupied.begin(), FOccupied.end(), 0);
    std::fill(FOccupiedRows.begin(), FOccupiedRows.end(), 0);
    std::fill(FRowOccupied.begin(), FRowOccupied.end(), 0);
    ForgetChanges();
    std::fill(FActive.begin(), FActive.end(), 0);
    std::fill(FRowWork.begin(), FRowWork.end(), 0);
    FActiveRows.clear();
    FPopulation = 0;
    FForeignMarks = 0;
    FSurveyed = true;
    FBitPlaneValid = false;
    FOwes = false;
    std::fill(FOwed.begin(), FOwed.end(), 0);
    FLastDense = false;
    // Nothing is left to change: only what is written from now on, which is noted.
    FAllChanged = false;
}

// The cell's tile is occupied afterwards (it held or now holds a non-zero cell), so the next pass
// plans its tile row and those beside it; the changed maps make it compute the tiles and rows
// that can see the cell.
void TLifeEngine::NoteCellWritten(const TRasterView& Field, int Col, int Row, uint8_t Before,
                                  uint8_t After)
{
    if (!FSurveyed || Before == After)
        return;
    if (Field.Width != FWidth || Field.Height != FHeight) {
        Forget();
        return;
    }
    const int tileX = Col / TileWidth;
    const int tileY = Row / TileHeight;
    const size_t tile = size_t(tileY) * FTilesX + tileX;
    const size_t word = size_t(tileY) * FWords + tileX / 64;
    const uint64_t bit = 1ull << (tileX % 64);
    const uint16_t rowBit = uint16_t(1u << (Row % TileHeight));
    if (After != 0) {
        FOccupiedRows[tile] |= rowBit;
        FOccupied[word] |= bit;
        FRowOccupied[tileY] = 1;
    }
    FChangedRows[tile] |= rowBit;
    FChanged[word] |= bit;
    // The last tile row and the last tile may be short: their last row and column are the field's.
    if (Row % TileHeight == 0)
        FChangedTop[word] |= bit;
    if (Row % TileHeight == TileHeight - 1 || Row == FHeight - 1)
        FChangedBottom[word] |= bit;
    if (Col % TileWidth == 0)
        FChangedLeft[word] |= bit;
    if (Col % TileWidth == TileWidth - 1 || Col == FWidth - 1)
        FChangedRight[word] |= bit;
    if (!FRowWritten[tileY]) {
        FRowWritten[tileY] = 1;
        FWrittenRows.push_back(tileY);
    }
    FPopulation += int(IsLive(After)) - int(IsLive(Before));
    FForeignMarks += MarkWeight(After) - MarkWeight(Before);
    NoteBitWritten(Field, Col, Row, After);
}

// The writer looked at the cell first, which wrote any owed cells; should it not have, they are
// written now, around the new cell.
void TLifeEngine::NoteBitWritten(const TRasterView& Field, int Col, int Row, uint8_t After)
{
    if (!FBitPlaneValid)
        return;
    if (FOwes) {
        WriteOwedCells(Field);
        Field.Row(Row)[Col] = After;
    }
    uint64_t& word = FBitPlane[size_t(Row) * BitWords() + Col / 64];
    const uint64_t bit = 1ull << (Col % 64);
    word = IsLive(After) ? word | bit : word & ~bit;
    if (After > 1)
        FPlainRows[Row] = 0;
}

void TLifeEngine::Commit(const TRasterView& Field)
{
    Fit(Field);
    if (!FSurveyed)
        Survey(Field);
    WriteOwedCells(Field);
    FBitPlaneValid = false;
    const int bands = PlanEvenBands(TWorkPool::Threads());
    const LifeKernel::TKernels& kernels = LifeKernel::Kernels();
    TWorkPool::Shared().Run(bands, [&](int b) {
        TBand& band = *FBands[b];
        for (int ty = band.FirstTileRow; ty < band.EndTileRow; ++ty) {
            // Only marks change, and a tile without a non-zero cell holds none.
            if (!FRowOccupied[ty])
                continue;
            std::copy_n(Bits(FOccupied, ty), FWords, band.RowTiles.begin());
            const uint64_t* tiles = band.RowTiles.data();
            const int last = std::min(FHeight, (ty + 1) * TileHeight);
            for (const TStrip& strip : FStrips) {
                for (int y = ty * TileHeight; y < last; ++y) {
                    uint8_t* row = Field.Row(y);
                    ForEachRun(tiles, strip.FirstTile, strip.EndTile, [&](int t0, int t1) {
                        const int x0 = t0 * TileWidth;
                        const int x1 = TileEnd(t1, FWidth);
                        const int tile = t0 - strip.FirstTile;
                        kernels.Commit(row + x0, x1 - x0, TileMarksOfRow(band, y, tile),
                                       band.Counts);
                    });
                }
                // Marks that no pass made change here too, and the next pass must see it.
                ForEachRun(tiles, strip.FirstTile, strip.EndTile, [&](int t0, int t1) {
                    StoreTiles(band, strip, ty, t0, t1, AllRows, true);
                });
            }
            NoteOccupiedRow(ty);
        }
    });
    LifeKernel::TCounts counts;
    for (int b = 0; b < bands; ++b)
        counts += FBands[b]->Counts;
    FPopulation += counts.Born - counts.Died;
    FForeignMarks = 0;
}

int TLifeEngine::NeighbourPass(const TRasterView& Field, bool Wrapping, LifeKernel::TRule Rule)
{
    Fit(Field);
    if (Wrapping != FWrapping) {
        FWrapping = Wrapping;
        FAllChanged = true;
    }
    if (!FSurveyed)
        Survey(Field);
    // After a generation computed whole that changed much of the field, the next is computed
    // whole again without planning: its changes are used up at once.
    const bool staysDense =
        Rule == LifeKernel::rlWhole && FLastDense && !FAllChanged && FStrips.size() == 1 &&
        int64_t(CountBits(FChanged.data(), int(FChanged.size()))) * DenseShare >=
            int64_t(FTilesX) * FTilesY;
    if (staysDense)
        ForgetChanges();
    else
        PlanActiveTiles();
    FAllChanged = false;
    const bool dense =
        Rule == LifeKernel::rlWhole && FStrips.size() == 1 && (staysDense || MostlyActive());
    FLastDense = dense;
    if (dense) {
        PlanAllTiles();
        FitBitPlane();
    } else {
        WriteOwedCells(Field);
        FBitPlaneValid = false;
    }
    const int bands = PlanActiveBands();
    if (dense)
        for (int b = 0; b < bands; ++b)
            FBands[b]->FitBitRows(BitWords());
    if (FStrips.size() > 1)
        SaveStripColumns(Field);
    for (const TStrip& strip : FStrips) {
        TBarrier edges(bands);
        TWorkPool::Shared().Run(bands, [&](int b) {
            if (dense)
                ComputeBandBits(*FBands[b], Field, edges);
            else
                ComputeBand(*FBands[b], strip, Field, Rule, edges);
        });
    }
    if (dense && !FBitPlane.empty()) {
        FBitPlaneValid = true;
        for (size_t k = 0; k < FOwed.size(); ++k)
            FOwed[k] |= FChanged[k];
        FOwes = FOwes || AnyBit(FChanged.data(), int(FChanged.size()));
    }
    for (int ty : FActiveRows)
        NoteOccupiedRow(ty);
    LifeKernel::TCounts counts;
    for (int b = 0; b < bands; ++b)
        counts += FBands[b]->Counts;
    if (Rule == LifeKernel::rlWhole) {
        // Births less deaths, and the marks found in the field, now committed too.
        FPopulation += counts.Born - (counts.Marked - counts.Born) + FForeignMarks;
        FForeignMarks = 0;
    }
    return int(counts.Marked);
}

// The tiles this pass computes: those with a non-zero cell and a changed cell among themselves
// and their eight neighbours (every tile counts as changed after a survey or a change of
// wrapping). Only tile rows next to an occupied tile row are looked at.
void TLifeEngine::PlanActiveTiles()
{
    std::vector<int> previous;
    previous.swap(FActiveRows);
    FPreviousRuns.swap(FRuns);
    FRuns.clear();
    for (int ty : previous) {
        std::fill_n(Bits(FActive, ty), FWords, 0);
        FRowWork[ty] = 0;
    }
    std::vector<uint64_t>& occupiedAround = FScratch[0];
    std::vector<uint64_t>& changedAround = FScratch[1];
    for (std::vector<uint64_t>& scratch : FScratch)
        scratch.resize(FWords);
    auto rowOf = [&](std::vector<uint64_t>& Map, int TileRow) -> const uint64_t* {
        const int ty = TileRowAt(TileRow);
        return ty >= 0 ? Bits(Map, ty) : nullptr;
    };
    auto plan = [&](int Neighbour) {
        const int tileRow = TileRowAt(Neighbour);
        if (tileRow < 0 || FRowPlanned[tileRow])
            return;
        FRowPlanned[tileRow] = 1;
        FPlannedRows.push_back(tileRow);
        Dilate(rowOf(FOccupied, tileRow - 1), Bits(FOccupied, tileRow),
               rowOf(FOccupied, tileRow + 1), FWords, FTilesX, FWrapping, occupiedAround.data());
        uint64_t* active = Bits(FActive, tileRow);
        if (FAllChanged)
            std::copy_n(occupiedAround.data(), FWords, active);
        else {
            ChangesSeenBy(tileRow, changedAround.data());
            // A tile alone between two to compute is computed too: one longer run of the
            // kernels costs less than two short ones.
            for (int k = 0; k < FWords; ++k) {
                const uint64_t wanted = occupiedAround[k] & changedAround[k];
                active[k] = wanted | (occupiedAround[k] & (wanted << 1) & (wanted >> 1));
            }
        }
        if (const int work = CountBits(active, FWords)) {
            FRowWork[tileRow] = work;
            FActiveRows.push_back(tileRow);
            AddRuns(tileRow, active);
        }
    };
    const uint8_t* rowOccupied = FRowOccupied.data();
    for (int ty = NextNonZero(rowOccupied, 0, FTilesY); ty < FTilesY;
         ty = NextNonZero(rowOccupied, ty + 1, FTilesY))
        for (int r = ty - 1; r <= ty + 1; ++r)
            plan(r);
    for (int ty : FPlannedRows)
        FRowPlanned[ty] = 0;
    FPlannedRows.clear();
    std::sort(FActiveRows.begin(), FActiveRows.end());
    // The changes of the last generation are used up: this pass notes its own. They lie in the
    // tile rows the last pass computed, in those where others wrote cells since, or anywhere
    // after a survey.
    if (FAllChanged)
        ForgetChanges();
    else {
        for (int ty : previous)
            for (std::vector<uint64_t>* map :
                 {&FChanged, &FChangedTop, &FChangedBottom, &FChangedLeft, &FChangedRight})
                std::fill_n(Bits(*map, ty), FWords, 0);
        for (const TRun& run : FPreviousRuns)
            std::fill(FChangedRows.begin() + size_t(run.TileRow) * FTilesX + run.First,
                      FChangedRows.begin() + size_t(run.TileRow) * FTilesX + run.End, 0);
        ForgetWrittenChanges();
    }
}

// Whether the planned work covers enough of the field that computing every cell as bits costs
// less than computing the planned rows cell by cell.
bool TLifeEngine::MostlyActive() const
{
    int64_t work = 0;
    for (int ty : FActiveRows)
        work += FRowCost[ty];
    return work * DenseShare >= int64_t(FTilesX) * FHeight;
}

int TLifeEngine::BitWords() const
{
    return int((int64_t(FWidth) + TileWidth - 1) / TileWidth);
}

void TLifeEngine::FitBitPlane()
{
    if (int64_t(BitWords()) * FHeight > MaxBitPlaneWords.load())
        return;
    const size_t words = size_t(BitWords()) * FHeight;
    if (FBitPlane.size() == words)
        return;
    FBitPlaneValid = false;
    try {
        FBitPlane.assign(words, 0);
        FPlainRows.assign(FHeight, 1);
        FOwed.assign(FOccupied.size(), 0);
    } catch (const std::bad_alloc&) {
        // Without the plane every generation writes its cells at once.
        FBitPlane = {};
        FPlainRows = {};
        FOwed = {};
    }
}

// The plain rows of the owed tiles, from the bit plane (rows holding other values were written
// as they were computed).
void TLifeEngine::WriteOwedCells(const TRasterView& Field)
{
    if (!FOwes || !FBitPlaneValid)
        return;
    const LifeKernel::TKernels& kernels = LifeKernel::Kernels();
    const int words = BitWords();
    auto writeTileRow = [&](int TileRow) {
        uint64_t* owed = Bits(FOwed, TileRow);
        ForEachRun(owed, 0, FTilesX, [&](int First, int End) {
            const int x0 = First * TileWidth;
            const int count = TileEnd(End, FWidth) - x0;
            const int last = std::min(FHeight, (TileRow + 1) * TileHeight);
            for (int y = TileRow * TileHeight; y < last; ++y)
                if (FPlainRows[y])
                    kernels.CellsFromBits(FBitPlane.data() + size_t(y) * words + First, count,
                                          Field.Row(y) + x0);
        });
        std::fill_n(owed, FWords, 0);
    };
    const int bands = PlanEvenBands(TWorkPool::Threads());
    TWorkPool::Shared().Run(bands, [&](int b) {
        for (int ty = FBands[b]->FirstTileRow; ty < FBands[b]->EndTileRow; ++ty)
            writeTileRow(ty);
    });
    FOwes = false;
}

// Every tile on every row, as one run per tile row.
void TLifeEngine::PlanAllTiles()
{
    FRuns.clear();
    FActiveRows.clear();
    for (int ty = 0; ty < FTilesY; ++ty) {
        const uint16_t rows = RowsOfTileRow(ty);
        FRunBegin[ty] = int(FRuns.size());
        FRuns.push_back({ty, 0, FTilesX, rows});
        FRunEnd[ty] = int(FRuns.size());
        FRowRows[ty] = rows;
        FRowWork[ty] = FTilesX;
        FRowCost[ty] = int64_t(FTilesX) * __builtin_popcount(rows);
        FActiveRows.push_back(ty);
    }
}

// The rows of TileRow that exist (the last tile row may be shorter).
uint16_t TLifeEngine::RowsOfTileRow(int TileRow) const
{
    const int64_t rows = std::min<int64_t>(TileHeight, FHeight - int64_t(TileRow) * TileHeight);
    return uint16_t((1u << rows) - 1);
}

// The rows of the tiles First .. End of TileRow that can change in this pass: those next to a row
// of them that changed in the last generation, next to a changed row of the tile beside them when
// that changed in its edge column, their first row when a tile above changed in its last row, and
// their last row when a tile below changed in its first row.
uint16_t TLifeEngine::RowsToCompute(int TileRow, int First, int End) const
{
    if (FAllChanged)
        return RowsOfTileRow(TileRow);
    auto beside = [&](int Column) {
        if (Column < 0 || Column >= FTilesX)
            return FWrapping ? (Column + FTilesX) % FTilesX : -1;
        return Column;
    };
    const int left = beside(First - 1);
    const int right = beside(End);
    const uint16_t* changedRows = FChangedRows.data() + size_t(TileRow) * FTilesX;
    uint16_t changed = 0;
    for (int t = First; t < End; ++t)
        changed |= changedRows[t];
    uint32_t rows = GrowRows(changed);
    if (left >= 0 && TileBit(Bits(FChangedRight, TileRow), left))
        rows |= GrowRows(changedRows[left]);
    if (right >= 0 && TileBit(Bits(FChangedLeft, TileRow), right))
        rows |= GrowRows(changedRows[right]);
    const uint16_t lastRow = uint16_t((RowsOfTileRow(TileRow) + 1u) >> 1);
    for (const auto& [neighbour, edge, row] :
         {std::tuple{TileRow - 1, &FChangedBottom, uint16_t(1)},
          std::tuple{TileRow + 1, &FChangedTop, lastRow}}) {
        const int ty = TileRowAt(neighbour);
        if (ty < 0)
            continue;
        const uint64_t* bits = Bits(*edge, ty);
        if (NextBit(bits, First, End, true) < End || (left >= 0 && TileBit(bits, left)) ||
            (right >= 0 && TileBit(bits, right)))
            rows |= row;
    }
    return uint16_t(rows) & RowsOfTileRow(TileRow);
}

// Notes the runs of the active tiles of TileRow, cut at the edges of strips, each with the rows
// its tiles compute.
void TLifeEngine::AddRuns(int TileRow, const uint64_t* Active)
{
    FRunBegin[TileRow] = int(FRuns.size());
    FRowCost[TileRow] = 0;
    const int stripTiles = FStripWidth / TileWidth;
    ForEachRun(Active, 0, FTilesX, [&](int t0, int t1) {
        while (t0 < t1) {
            const int end =
                FStrips.size() > 1 ? std::min(t1, (t0 / stripTiles + 1) * stripTiles) : t1;
            FRuns.push_back({TileRow, t0, end, RowsToCompute(TileRow, t0, end)});
            FRowCost[TileRow] += int64_t(__builtin_popcount(FRuns.back().Rows)) * (end - t0);
            t0 = end;
        }
    });
    FRunEnd[TileRow] = int(FRuns.size());
    FRowRows[TileRow] = 0;
    for (int r = FRunBegin[TileRow]; r < FRunEnd[TileRow]; ++r)
        FRowRows[TileRow] |= FRuns[r].Rows;
}

// The tiles of TileRow that can see a change of the last generation: a change in a tile is seen
// by the tiles beside it only when it lies in its first or last column, by the tile rows above and
// below only when it lies in its first or last row (and by the tiles diagonal to it only when it
// lies in both; a tile whose last row and last column changed counts as a changed corner).
void TLifeEngine::ChangesSeenBy(int TileRow, uint64_t* Out)
{
    std::fill_n(Out, FWords, 0);
    Spread(Bits(FChanged, TileRow), Bits(FChangedRight, TileRow), Bits(FChangedLeft, TileRow),
           FWords, FTilesX, FWrapping, Out);
    uint64_t* right = FScratch[2].data();
    uint64_t* left = FScratch[3].data();
    for (const auto& [neighbour, edge] :
         {std::pair{TileRow - 1, &FChangedBottom}, std::pair{TileRow + 1, &FChangedTop}}) {
        const int ty = TileRowAt(neighbour);
        if (ty < 0)
            continue;
        const uint64_t* changed = Bits(*edge, ty);
        const uint64_t* changedRight = Bits(FChangedRight, ty);
        const uint64_t* changedLeft = Bits(FChangedLeft, ty);
        for (int k = 0; k < FWords; ++k) {
            right[k] = changed[k] & changedRight[k];
            left[k] = changed[k] & changedLeft[k];
        }
        Spread(changed, right, left, FWords, FTilesX, FWrapping, Out);
    }
}

// Splits the tile rows with work into bands of about equal work, one per thread, when there is
// enough of it; returns the number of bands.
int TLifeEngine::PlanActiveBands()
{
    int64_t work = 0;
    for (int ty : FActiveRows)
        work += FRowWork[ty];
    const int64_t most = std::max<int64_t>(work / MinimumBandTiles.load(), 1);
    const int bands = int(std::min<int64_t>(
        {TWorkPool::Threads(), most, std::max<int64_t>(int64_t(FActiveRows.size()), 1)}));
    EnsureBands(bands);
    // The bands share the rows to compute, not the tiles: a tile may be computed on one row or
    // on all of them.
    work = 0;
    for (int ty : FActiveRows)
        work += FRowCost[ty];
    int next = 0;
    int64_t done = 0;
    for (int b = 0; b < bands; ++b) {
        TBand& band = *FBands[b];
        band.Counts = {};
        band.ListBegin = next;
        const int64_t share = work * (b + 1) / bands;
        while (next < int(FActiveRows.size()) && (b == bands - 1 || done < share))
            done += FRowCost[FActiveRows[next++]];
        band.ListEnd = next;
    }
    for (int b = 0; b < bands; ++b) {
        TBand& band = *FBands[b];
        band.FirstTileRow = b == 0 ? 0 : FBands[b - 1]->EndTileRow;
        band.EndTileRow =
            b == bands - 1
                ? FTilesY
                : (band.ListEnd < int(FActiveRows.size()) ? FActiveRows[band.ListEnd] : FTilesY);
    }
    return bands;
}

void TLifeEngine::SaveStripColumns(const TRasterView& Field)
{
    const size_t strips = FStrips.size();
    for (int y = 0; y < FHeight; ++y) {
        const uint8_t* row = Field.Row(y);
        uint8_t* saved = FSavedColumns.data() + size_t(y) * strips;
        saved[0] = IsLive(row[0]);
        for (size_t s = 1; s < strips; ++s)
            saved[s] = IsLive(row[FStrips[s].Left - 1]);
    }
}

// Rows are computed from the top down, in place. The neighbour sums of a row are built from its
// cells before the row itself is rewritten and kept in a ring of three, so every row is computed
// from the old cells of the rows above and below it. The rows just outside the band are summed
// first, and only then (once every band has done so) does any band rewrite a row.
void TLifeEngine::ComputeBand(TBand& Band, const TStrip& Strip, const TRasterView& Field,
                              LifeKernel::TRule Rule, TBarrier& Edges)
{
    if (Band.ListBegin < Band.ListEnd) {
        const int firstRow = Band.FirstTileRow * TileHeight;
        const int endRow = std::min(FHeight, Band.EndTileRow * TileHeight);
        const int firstTileRow = FActiveRows[Band.ListBegin];
        const int lastTileRow = FActiveRows[Band.ListEnd - 1];
        if (firstTileRow == Band.FirstTileRow && (firstRow > 0 || FWrapping))
            BuildRowSums(Strip, Field, (firstRow - 1 + FHeight) % FHeight, {firstTileRow, 1},
                         Band.Above);
        if (lastTileRow == Band.EndTileRow - 1 && (endRow < FHeight || FWrapping))
            BuildRowSums(Strip, Field, endRow % FHeight,
                         {lastTileRow, (uint32_t(RowsOfTileRow(lastTileRow)) + 1) << 1},
                         Band.Below);
    }
    Edges.Arrive();
    for (int i = Band.ListBegin; i < Band.ListEnd;) {
        int end = i + 1;
        while (end < Band.ListEnd && FActiveRows[end] == FActiveRows[end - 1] + 1)
            ++end;
        ComputeTileRows(Band, Strip, Field, Rule, FActiveRows[i], FActiveRows[end - 1] + 1);
        i = end;
    }
}

// Computes the rows of tile rows FirstTileRow .. EndTileRow of the band, all with work, each run
// of tiles on its own rows. A row just outside them that lies inside the band belongs to a tile
// row without work, which no pass rewrites now.
void TLifeEngine::ComputeTileRows(TBand& Band, const TStrip& Strip, const TRasterView& Field,
                                  LifeKernel::TRule Rule, int FirstTileRow, int EndTileRow)
{
    const LifeKernel::TKernels& kernels = LifeKernel::Kernels();
    const TRowSums zero = {nullptr, FZeroSums.data()};
    const int firstRow = FirstTileRow * TileHeight;
    const int endRow = std::min(FHeight, EndTileRow * TileHeight);
    // The sums of Row for the runs that compute a row next to it.
    auto sums = [&](int Row) -> const TRowSums& {
        const TRowSums& out = Band.Ring[Row % 3];
        const int ty = Row / TileHeight;
        // Row is the last row of the tile row above Row's own, or the first of the one below, only
        // at the edges of its own.
        const int other = Row % TileHeight == 0                ? ty - 1
                          : Row % TileHeight == TileHeight - 1 ? ty + 1
                                                               : -1;
        TNeed needs[2];
        int count = 0;
        for (int t : {ty, other})
            if (t >= FirstTileRow && t < EndTileRow) {
                const uint32_t need = 1u << (Row - t * TileHeight + 1);
                if (SumsRows(FRowRows[t]) & need)
                    needs[count++] = {t, need};
            }
        if (count)
            BuildRowSums(Strip, Field, Row, needs, count, out);
        return out;
    };

    // The sums of the rows around row y: the band's edge rows were summed before any band wrote
    // a row; the others are summed now, from cells that no run rewrote yet (the rows next to a
    // row are summed before that row is computed).
    auto sumsAbove = [&](int y) -> TRowSums {
        if (y == firstRow && FirstTileRow == Band.FirstTileRow)
            return firstRow == 0 && !FWrapping ? zero : Band.Above;
        return sums(y - 1);
    };
    auto sumsBelow = [&](int y) -> TRowSums {
        if (y + 1 == endRow && EndTileRow == Band.EndTileRow)
            return y + 1 == FHeight && !FWrapping ? zero : Band.Below;
        return sums(y + 1);
    };
    // Only the rows some run computes are visited: the sums of a row next to the last one
    // computed are kept, the others summed afresh.
    TRowSums above, current;
    int lastComputed = -2;
    for (int ty = FirstTileRow; ty < EndTileRow; ++ty) {
        for (uint32_t rows = FRowRows[ty] & RowsOfTileRow(ty); rows; rows &= rows - 1) {
            const int y = ty * TileHeight + __builtin_ctz(rows);
            if (y != lastComputed + 1) {
                above = sumsAbove(y);
                current = sums(y);
            }
            const TRowSums below = sumsBelow(y);
            const uint16_t rowBit = uint16_t(1u << (y % TileHeight));
            uint8_t* row = Field.Row(y);
            for (int r = FRunBegin[ty]; r < FRunEnd[ty]; ++r) {
                const TRun& run = FRuns[r];
                if (!(run.Rows & rowBit) || run.First < Strip.FirstTile ||
                    run.First >= Strip.EndTile)
                    continue;
                const int x0 = run.First * TileWidth;
                const int x1 = TileEnd(run.End, FWidth);
                const int local = x0 - Strip.Left;
                const LifeKernel::TNeighbourRows sumRows = {
                    above.Sums + local, current.Sums + local, below.Sums + local,
                    current.Flags + 1 + local};
                kernels.Apply(Rule, sumRows, row + x0, x1 - x0,
                              TileMarksOfRow(Band, y, run.First - Strip.FirstTile), Band.Counts);
            }
            above = current;
            current = below;
            lastComputed = y;
        }
        for (int r = FRunBegin[ty]; r < FRunEnd[ty]; ++r) {
            const TRun& run = FRuns[r];
            if (run.First >= Strip.FirstTile && run.First < Strip.EndTile)
                StoreTiles(Band, Strip, ty, run.First, run.End, run.Rows, true);
        }
    }
}

// Every row of the band's tile rows, the field as a single strip, as in ComputeBand but with the
// rows held as live bits.
void TLifeEngine::ComputeBandBits(TBand& Band, const TRasterView& Field, TBarrier& Edges)
{
    const LifeKernel::TKernels& kernels = LifeKernel::Kernels();
    const int words = BitWords();
    const int firstRow = Band.FirstTileRow * TileHeight;
    const int endRow = std::min(FHeight, Band.EndTileRow * TileHeight);
    auto planeRow = [&](int Row) { return FBitPlane.data() + size_t(Row) * words; };
    // The live bits and sums of the old cells of Row: from the bit plane when it holds, else from
    // the cells.
    auto sum = [&](int Row, TBand::TBitRow& Out, bool OwnRow = true) {
        if (FBitPlaneValid) {
            Out.Live = planeRow(Row);
            Out.Plain = FPlainRows[Row];
        } else {
            if (Row + PrefetchRows < FHeight) {
                const uint8_t* later = Field.Row(Row + PrefetchRows);
                for (int x = 0; x < FWidth; x += 64)
                    __builtin_prefetch(later + x);
            }
            Out.Plain = kernels.LiveBits(Field.Row(Row), FWidth, Out.LiveStore.data());
            Out.Live = Out.LiveStore.data();
            // A row outside the band is another band's to note.
            if (!FBitPlane.empty() && OwnRow)
                FPlainRows[Row] = Out.Plain;
        }
        auto bit = [&](int Column) { return bool(Out.Live[Column / 64] >> (Column % 64) & 1); };
        kernels.BitSums(Out.Live, FWidth, FWrapping && bit(FWidth - 1), FWrapping && bit(0),
                        Out.Ones.data(), Out.Twos.data());
    };
    // The row just outside the band: across the field's edge when wrapping, dead at a border.
    auto sumOutside = [&](int Row, TBand::TBitRow& Out) {
        if (FWrapping || (Row >= 0 && Row < FHeight))
            sum((Row + FHeight) % FHeight, Out, false);
        else {
            std::fill(Out.Ones.begin(), Out.Ones.end(), 0);
            std::fill(Out.Twos.begin(), Out.Twos.end(), 0);
        }
    };
    if (firstRow < endRow) {
        sumOutside(firstRow - 1, Band.BitAbove);
        sumOutside(endRow, Band.BitBelow);
    }
    Edges.Arrive();
    if (firstRow >= endRow)
        return;
    TBand::TBitRow* above = &Band.BitAbove;
    TBand::TBitRow* current = &Band.BitRing[firstRow % 3];
    sum(firstRow, *current);
    for (int y = firstRow; y < endRow; ++y) {
        TBand::TBitRow* below = &Band.BitBelow;
        if (y + 1 < endRow) {
            below = &Band.BitRing[(y + 1) % 3];
            sum(y + 1, *below);
        }
        // With a bit plane the plain rows' cells are written when somebody looks.
        const LifeKernel::TBitRows rows = {{above->Ones.data(), above->Twos.data()},
                                           {current->Ones.data(), current->Twos.data()},
                                           {below->Ones.data(), below->Twos.data()},
                                           current->Live,
                                           Band.BitNext.data(),
                                           FBitPlane.empty()};
        if (FBitPlane.empty() && y + PrefetchRows < endRow) {
            uint8_t* later = Field.Row(y + PrefetchRows);
            for (int x = 0; x < FWidth; x += 64)
                __builtin_prefetch(later + x, 1);
        }
        kernels.ApplyBits(rows, Field.Row(y), FWidth, current->Plain, TileMarksOfRow(Band, y, 0),
                          Band.Counts);
        // Row y is not read again in this pass: the rows around it have their sums already.
        if (!FBitPlane.empty())
            std::copy_n(Band.BitNext.data(), words, planeRow(y));
        if (y % TileHeight == TileHeight - 1 || y == FHeight - 1)
            StoreTiles(Band, FStrips[0], y / TileHeight, 0, FTilesX, RowsOfTileRow(y / TileHeight),
                       true);
        above = current;
        current = below;
    }
}

void TLifeEngine::BuildRowSums(const TStrip& Strip, const TRasterView& Field, int Row,
                               const TNeed* Needs, int Count, const TRowSums& Out)
{
    const LifeKernel::TKernels& kernels = LifeKernel::Kernels();
    const uint8_t* row = Field.Row(Row);
    // The same columns two rows further down are read soon after: ask for them now.
    const uint8_t* later = Row + PrefetchRows < FHeight ? Field.Row(Row + PrefetchRows) : nullptr;
    const int w = FWidth;
    const size_t strips = FStrips.size();
    const uint8_t* saved = strips > 1 ? FSavedColumns.data() + size_t(Row) * strips : nullptr;
    const size_t stripIndex = size_t(&Strip - FStrips.data());
    auto sum = [&](int First, int End) {
        const int x0 = First * TileWidth;
        const int x1 = TileEnd(End, w);
        const int local = x0 - Strip.Left;
        const int count = x1 - x0;
        if (later)
            for (int x = x0; x < x1; x += 64)
                __builtin_prefetch(later + x);
        // The columns left and right of the run. The strip left of this one is rewritten
        // already: its last column was saved before. Past the field's edge, the opposite
        // edge's cell when wrapping (column 0 saved, when there are several strips), dead at a
        // border.
        uint8_t left, right;
        if (x0 > Strip.Left)
            left = IsLive(row[x0 - 1]);
        else if (x0 > 0)
            left = saved[stripIndex];
        else
            left = FWrapping && IsLive(row[w - 1]);
        if (x1 < w)
            right = IsLive(row[x1]);
        else
            right = FWrapping && (saved ? saved[0] : IsLive(row[0]));
        kernels.RowSums(row + x0, count, left, right, Out.Flags + local, Out.Sums + local);
    };
    auto wanted = [&](const TRun& Run, uint32_t Rows) {
        return (SumsRows(Run.Rows) & Rows) && Run.First >= Strip.FirstTile &&
               Run.First < Strip.EndTile;
    };
    if (Count == 1) {
        for (int r = FRunBegin[Needs[0].TileRow]; r < FRunEnd[Needs[0].TileRow]; ++r)
            if (wanted(FRuns[r], Needs[0].Rows))
                sum(FRuns[r].First, FRuns[r].End);
        return;
    }
    // The runs of both tile rows, merged where they meet or overlap, from the left.
    int next[2] = {Count > 0 ? FRunBegin[Needs[0].TileRow] : 0,
                   Count > 1 ? FRunBegin[Needs[1].TileRow] : 0};
    auto head = [&](int k) -> const TRun* {
        for (; k < Count && next[k] < FRunEnd[Needs[k].TileRow]; ++next[k]) {
            if (wanted(FRuns[next[k]], Needs[k].Rows))
                return &FRuns[next[k]];
        }
        return nullptr;
    };
    int first = 0, end = -1;
    for (;;) {
        const TRun* a = head(0);
        const TRun* b = head(1);
        const int k = !a || (b && b->First < a->First) ? 1 : 0;
        const TRun* run = k ? b : a;
        if (!run)
            break;
        ++next[k];
        if (run->First <= end)
            end = std::max(end, run->End);
        else {
            if (end >= 0)
                sum(first, end);
            first = run->First;
            end = run->End;
        }
    }
    if (end >= 0)
        sum(first, end);
}

void TLifeEngine::StoreTiles(TBand& Band, const TStrip& Strip, int TileRow, int First, int End,
                             uint16_t Rows, bool Changes)
{
    uint64_t* occupied = Bits(FOccupied, TileRow);
    uint64_t* changed = Bits(FChanged, TileRow);
    uint64_t* changedTop = Bits(FChangedTop, TileRow);
    uint64_t* changedBottom = Bits(FChangedBottom, TileRow);
    uint64_t* changedLeft = Bits(FChangedLeft, TileRow);
    uint64_t* changedRight = Bits(FChangedRight, TileRow);
    uint16_t* occupiedRows = FOccupiedRows.data() + size_t(TileRow) * FTilesX;
    uint16_t* changedRows = FChangedRows.data() + size_t(TileRow) * FTilesX;
    // A tile row of one row: its only row is its first and its last.
    const bool oneRow = FHeight - TileRow * TileHeight == 1;
    const uint16_t* tileOccupied = Band.TileOccupied.data() - Strip.FirstTile;
    const uint16_t* tileChangedRows = Band.TileChangedRows.data() - Strip.FirstTile;
    // The rows not computed hold what they held.
    for (int t = First; t < End; ++t)
        occupiedRows[t] = uint16_t((occupiedRows[t] & ~Rows) | tileOccupied[t]);
    if (Changes)
        for (int t = First; t < End; ++t)
            changedRows[t] |= tileChangedRows[t];
    // The last tile of a row may be narrower than the others.
    const int lastTileColumn = int((int64_t(FWidth) - 1) % TileWidth);
    // The bits of the tiles are gathered a word of the maps at a time, without a branch (which
    // tiles change is hard to foresee).
    for (int t = First; t < End;) {
        const int word = t / 64;
        const int stop = std::min(End, (word + 1) * 64);
        uint64_t stored = 0, nonZero = 0, anyChange = 0, top = 0, bottom = 0, left = 0, right = 0;
        for (; t < stop; ++t) {
            const int i = t - Strip.FirstTile;
            const int j = t % 64;
            stored |= 1ull << j;
            nonZero |= uint64_t(occupiedRows[t] != 0) << j;
            Band.TileOccupied[i] = 0;
            if (Changes) {
                const uint64_t firstRow = Band.TileChangedTop[i];
                const uint64_t lastRow = Band.TileChangedBottom[i];
                const uint64_t columns = Band.TileChanged[i] | firstRow | lastRow;
                anyChange |= uint64_t(columns != 0) << j;
                top |= uint64_t(firstRow != 0) << j;
                bottom |= uint64_t(lastRow != 0 || (oneRow && firstRow != 0)) << j;
                left |= (columns & 1) << j;
                right |= (columns >> (t == FTilesX - 1 ? lastTileColumn : TileWidth - 1) & 1) << j;
                Band.TileChanged[i] = Band.TileChangedTop[i] = Band.TileChangedBottom[i] = 0;
                Band.TileChangedRows[i] = 0;
            }
        }
        occupied[word] = (occupied[word] & ~stored) | nonZero;
        changed[word] |= anyChange;
        changedTop[word] |= top;
        changedBottom[word] |= bottom;
        changedLeft[word] |= left;
        changedRight[word] |= right;
    }
}

void TLifeEngine::NoteOccupiedRow(int TileRow)
{
    FRowOccupied[TileRow] = AnyBit(Bits(FOccupied, TileRow), FWords);
}

LifeKernel::TTileMarks TLifeEngine::TileMarksOfRow(TBand& Band, int Row, int Tile) const
{
    uint64_t* changed = Band.TileChanged.data();
    if (Row % TileHeight == 0)
        changed = Band.TileChangedTop.data();
    else if (Row % TileHeight == TileHeight - 1 || Row == FHeight - 1)
        changed = Band.TileChangedBottom.data();
    LifeKernel::TTileMarks marks{Band.TileOccupied.data() + Tile,
                                 uint16_t(1u << (Row % TileHeight))};
    marks.Changed = changed + Tile;
    marks.ChangedRows = Band.TileChangedRows.data() + Tile;
    return marks;
}

void TLifeEngine::ForgetChanges()
{
    for (std::vector<uint64_t>* map :
         {&FChanged, &FChangedTop, &FChangedBottom, &FChangedLeft, &FChangedRight})
        std::fill(map->begin(), map->end(), 0);
    std::fill(FChangedRows.begin(), FChangedRows.end(), 0);
    for (int ty : FWrittenRows)
        FRowWritten[ty] = 0;
    FWrittenRows.clear();
}

// Clears the whole of the tile rows where others wrote cells, the changes of passes there too:
// once a pass is planned, all of them are used up.
void TLifeEngine::ForgetWrittenChanges()
{
    for (int ty : FWrittenRows) {
        for (std::vector<uint64_t>* map :
             {&FChanged, &FChangedTop, &FChangedBottom, &FChangedLeft, &FChangedRight})
            std::fill_n(Bits(*map, ty), FWords, 0);
        std::fill_n(FChangedRows.begin() + size_t(ty) * FTilesX, FTilesX, 0);
        FRowWritten[ty] = 0;
    }
    FWrittenRows.clear();
}
