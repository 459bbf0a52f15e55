// The engine's generation against the plain reference (LifeReference), byte for byte and count
// for count: every cell value 0 to 255, every width up to past two tiles, bordered and wrapping,
// pass by pass and whole, with each set of kernels (AVX-512, AVX2, portable); and the skipping of
// empty tiles on sparse fields, over many generations, with writes of every kind in between.

#include "core/GameCore.h"
#include "core/LifeEngine.h"
#include "core/LifeKernel.h"
#include "core/LifeReference.h"
#include "core/WorkPool.h"
#include "tests/core/CellPicture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace {

// The engine's game and the reference's, given the same field and the same writes.
class TTwin
{
public:
    TGame Fast;
    TGame Reference;

    TTwin(TSize Size, bool Wrapping)
    {
        Write([&](TGame& g) {
            g.SetSize(Size);
            g.SetWrapping(Wrapping);
        });
    }

    void Write(const std::function<void(TGame&)>& Change)
    {
        Change(Fast);
        Change(Reference);
    }

    // One generation of both. Shown: the field is looked at between the passes (the engine then
    // writes its marks before Pass2). Between: a write to both between the passes.
    ::testing::AssertionResult Generation(bool Shown,
                                          const std::function<void(TGame&)>& Between = {})
    {
        Fast.Pass1();
        const int marked = LifeReference::Pass1(Reference);
        if (Shown) {
            if (auto same = Same("after Pass1", marked); !same)
                return same;
        }
        if (Between) {
            Write(Between);
            // As the engine carried it through the writes, before anything looks at the field.
            if (Fast.Population() != PopulationOf(Reference))
                return ::testing::AssertionFailure()
                       << "between the passes: Population " << Fast.Population()
                       << ", the reference has " << PopulationOf(Reference) << " live cells";
        }
        Fast.Pass2();
        LifeReference::Pass2(Reference);
        return Same("after Pass2", marked);
    }

    // Count generations of both that nothing looks at but the count each returns; then the
    // fields are compared.
    ::testing::AssertionResult UnseenGenerations(int Count)
    {
        int marked = 0;
        for (int generation = 0; generation < Count; ++generation) {
            Fast.Pass1();
            Fast.Pass2();
            marked = LifeReference::Pass1(Reference);
            LifeReference::Pass2(Reference);
            if (Fast.ActiveCells() != marked)
                return ::testing::AssertionFailure()
                       << "unseen generation " << generation << ": ActiveCells "
                       << Fast.ActiveCells() << ", the reference marked " << marked;
        }
        return Same("after the unseen generations", marked);
    }

private:
    ::testing::AssertionResult Same(const char* When, int Marked) const
    {
        // The count first: asking for it alone must bring the marks about.
        if (Fast.ActiveCells() != Marked)
            return ::testing::AssertionFailure() << When << ": ActiveCells " << Fast.ActiveCells()
                                                 << ", the reference marked " << Marked;
        // The population the engine kept, before anything looks at the field.
        const int population = Fast.Population();
        const std::vector<uint8_t> fast = CellsOf(Fast);
        const std::vector<uint8_t> reference = CellsOf(Reference);
        const int w = Fast.Width();
        if (population != PopulationOf(Reference))
            return ::testing::AssertionFailure()
                   << When << ": Population " << population << ", the reference has "
                   << PopulationOf(Reference) << " live cells";
        for (size_t i = 0; i < fast.size(); ++i)
            if (fast[i] != reference[i])
                return ::testing::AssertionFailure()
                       << When << ": cell (" << i % w << ", " << i / w << ") is " << int(fast[i])
                       << ", the reference has " << int(reference[i]);
        return ::testing::AssertionSuccess();
    }
};

// Mostly dead and live cells, so that the rule has work, and among them marks and values up to
// 255.
uint8_t RandomCell(std::mt19937& Random)
{
    switch (Random() % 8) {
    case 0:
    case 1:
    case 2:
        return 0;
    case 3:
    case 4:
    case 5:
        return 1;
    case 6:
        return 2 + Random() % 2;
    default:
        return Random() % 256;
    }
}

class EngineIdentity : public ::testing::TestWithParam<LifeKernel::TKernelChoice>
{
protected:
    void SetUp() override
    {
        if (!LifeKernel::Choose(GetParam()))
            GTEST_SKIP() << "this processor does not run these kernels";
    }
    void TearDown() override
    {
        LifeKernel::Choose(LifeKernel::kcBest);
        UseThreads(0);
        TLifeEngine::SetMaximumStripWidth(1 << 20);
        TLifeEngine::SetMaximumBitPlaneWords(int64_t(1) << 22);
    }

    // Threads 1: one band. More: that many bands (if the field has enough tile rows), however
    // few cells each computes.
    static void UseThreads(int Threads)
    {
        TWorkPool::SetThreads(Threads);
        TLifeEngine::SetMinimumBandTiles(Threads > 1 ? 1 : 256);
    }
};

std::string Describe(int Width, int Height, bool Wrapping)
{
    std::ostringstream text;
    text << Width << " x " << Height << (Wrapping ? " wrapping" : " bordered");
    return text.str();
}

} // namespace

TEST_P(EngineIdentity, RandomFieldsOfEveryWidth)
{
    std::mt19937 random(1215);
    for (int w = 1; w <= 130; ++w)
        for (int h : {1, 2, 3, 16, 17, 35})
            for (bool wrapping : {false, true}) {
                TTwin twin({w, h}, wrapping);
                std::vector<uint8_t> cells(size_t(w) * h);
                for (uint8_t& c : cells)
                    c = RandomCell(random);
                twin.Write([&](TGame& g) {
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            g.SetCellState(x, y, cells[size_t(y) * w + x]);
                });
                for (bool shown : {true, false, false, true})
                    ASSERT_TRUE(twin.Generation(shown)) << Describe(w, h, wrapping);
            }
}

// Sizes on every boundary the engine has: tiles (64 x 16 cells), words of 64 tiles (4096
// cells), bands (of whole tile rows) and strips (here 4096 cells wide), one cell short, exact and
// one past; with live cells and marks on all four edges.
TEST_P(EngineIdentity, FieldsOnEveryBoundaryWithCellsOnEveryEdge)
{
    std::mt19937 random(2033);
    for (bool split : {false, true})
        for (int w : {1, 2, 63, 64, 65, 4031, 4032, 4033, 4095, 4096, 4097, 8193})
            for (int h : {1, 2, 15, 16, 17, 33})
                for (bool wrapping : {false, true}) {
                    UseThreads(split ? 3 : 1);
                    TLifeEngine::SetMaximumStripWidth(split ? 4096 : 1 << 20);
                    TTwin twin({w, h}, wrapping);
                    std::vector<std::pair<TPoint, uint8_t>> cells;
                    auto put = [&](int x, int y) {
                        if (x >= 0 && x < w && y >= 0 && y < h)
                            cells.push_back({{x, y}, RandomCell(random)});
                    };
                    for (int x = 0; x < w; ++x)
                        for (int y : {0, 1, h - 2, h - 1})
                            put(x, y);
                    for (int y = 0; y < h; ++y)
                        for (int x : {0, 1, 62, 63, 64, 65, w / 2, w - 2, w - 1})
                            put(x, y);
                    twin.Write([&](TGame& g) {
                        for (const auto& [at, value] : cells)
                            g.SetCellState(at.X, at.Y, value);
                    });
                    for (bool shown : {false, true, false})
                        ASSERT_TRUE(twin.Generation(shown))
                            << Describe(w, h, wrapping) << (split ? " in bands and strips" : "");
                }
}

namespace {

// Patterns placed across tile edges (tiles are 64 x 16 cells) and across the field's edges.
const TCellPicture Glider = {".1.", "..1", "111"};
const TCellPicture GliderUpLeft = {"111", "1..", ".1."};

// Picture upside down: a glider heading the other way vertically.
TCellPicture MirrorRows(TCellPicture Picture)
{
    std::reverse(Picture.begin(), Picture.end());
    return Picture;
}
const TCellPicture RPentomino = {".11", "11.", ".1."};
const TCellPicture Blinker = {"111"};

struct TTimedWrite
{
    int Generation;
    const char* What;
    bool BetweenPasses;
    std::function<void(TGame&)> Change;
};

// Writes through every path that reaches the field, most of them into tiles that were empty.
const std::vector<TTimedWrite> SparseWrites = {
    {5, "cells set one by one", false, [](TGame& g) { DrawPicture(g, Glider, 200, 40); }},
    {12, "pixels written through GetAddress", false,
     [](TGame& g) {
         uint8_t* cell = g.Bitmap().GetAddress(130, 70);
         cell[0] = cell[1] = cell[2] = 1;
     }},
    {19, "marks and a foreign value written through View", false,
     [](TGame& g) {
         const TRasterView field = g.Bitmap().View();
         field.Row(50)[260] = 3;
         field.Row(51)[261] = 2;
         field.Row(52)[100] = 7;
         field.Row(88)[20] = 1;
         field.Row(88)[21] = 1;
         field.Row(88)[22] = 1;
     }},
    {26, "a row segment filled through Memory", false,
     [](TGame& g) {
         std::memset(g.Bitmap().Memory() + 5 * g.Bitmap().BytesPerLine() + 150, 1, 9);
     }},
    {33, "a region moved", false,
     [](TGame& g) {
         g.MoveRect({0, 0, 70, 20}, {120, 30}, false);
     }},
    {40, "a region cleared", false,
     [](TGame& g) {
         g.Clear(TRect{100, 20, 200, 60});
     }},
    {47, "a region turned", false,
     [](TGame& g) {
         g.Transform({60, 10, 100, 30}, trRight);
     }},
    {54, "a cell set through the bitmap", false, [](TGame& g) { g.Bitmap().SetBuffer(5, 5, 3); }},
    {61, "a glider drawn before the marks were seen", true,
     [](TGame& g) { DrawPicture(g, Glider, 240, 75); }},
    {68, "wrapping switched between the passes", true,
     [](TGame& g) { g.SetWrapping(!g.Wrapping()); }},
    {75, "a copy of another game inserted", false,
     [](TGame& g) {
         TGame other;
         other.SetSize({5, 5});
         DrawPicture(other, RPentomino, 1, 1);
         g.Insert(other, {30, 60});
     }},
    {82, "a field bitmap assigned whole", false,
     [](TGame& g) {
         const std::unique_ptr<TPaletteBitmap> copy = g.CreateCopy(g.Rect());
         copy->SetBuffer(290, 3, 1);
         copy->SetBuffer(291, 3, 1);
         copy->SetBuffer(292, 3, 1);
         g.Bitmap().Assign(*copy);
     }},
};

} // namespace

TEST_P(EngineIdentity, SparseFieldsWithWritesInBetween)
{
    for (bool wrapping : {false, true}) {
        // 5 x 6 tiles, the last column and row of tiles partial.
        TTwin twin({300, 90}, wrapping);
        twin.Write([](TGame& g) {
            DrawPicture(g, Glider, 62, 14);        // across a tile corner
            DrawPicture(g, GliderUpLeft, 127, 31); // across another
            DrawPicture(g, Blinker, 63, 50);       // across a tile column edge
            DrawPicture(g, Glider, 297, 87);       // at the right and bottom edges
            DrawPicture(g, GliderUpLeft, 0, 0);    // at the left and top edges
            DrawPicture(g, RPentomino, 180, 45);   // grows over many tiles
        });
        size_t next = 0;
        for (int generation = 0; generation < 150; ++generation) {
            const TTimedWrite* write = nullptr;
            if (next < SparseWrites.size() && SparseWrites[next].Generation == generation)
                write = &SparseWrites[next++];
            if (write && !write->BetweenPasses)
                twin.Write(write->Change);
            const bool shown = generation % 3 == 0;
            ASSERT_TRUE(
                twin.Generation(shown, write && write->BetweenPasses ? write->Change : nullptr))
                << (wrapping ? "wrapping" : "bordered") << ", generation " << generation
                << (write ? std::string(", after ") + write->What : std::string());
        }
    }
}

// A glider in each diagonal direction crosses tile rows and columns, and on a torus the field's
// edges, with nothing else changing near it: the tiles it enters are woken only by what changed
// at the edge of the tile it leaves. The heights end in a full tile row, one of a single row, and
// one of eight rows.
TEST_P(EngineIdentity, GlidersWakeTheTilesTheyEnter)
{
    const TCellPicture gliders[] = {Glider, GliderUpLeft, MirrorRows(Glider),
                                    MirrorRows(GliderUpLeft)};
    for (int height : {48, 33, 40})
        for (bool wrapping : {false, true})
            for (size_t g = 0; g < std::size(gliders); ++g) {
                TTwin twin({150, height}, wrapping);
                twin.Write([&](TGame& game) { DrawPicture(game, gliders[g], 70, height / 2); });
                for (int generation = 0; generation < 4 * height; ++generation)
                    ASSERT_TRUE(twin.Generation(generation % 5 == 0))
                        << "height " << height << (wrapping ? ", wrapping" : ", bordered")
                        << ", glider " << g << ", generation " << generation;
            }
}

namespace {

// Lightweight spaceships, travelling two cells every four generations along a row: they cross
// tile columns with nothing changing in the tile rows above and below.
const TCellPicture ShipLeft = {".1..1", "1....", "1...1", "1111."};

TCellPicture MirrorColumns(TCellPicture Picture)
{
    for (std::string& row : Picture)
        std::reverse(row.begin(), row.end());
    return Picture;
}

} // namespace

// A tile is woken by the tile beside it only when that one changed in its edge column: ships
// going left and right, inside a tile row and across a tile row edge, through tile columns, the
// narrower last tile of a field and, on a torus, across the field's left and right edges.
TEST_P(EngineIdentity, ShipsWakeTheTilesBesideThem)
{
    const TCellPicture ships[] = {ShipLeft, MirrorColumns(ShipLeft)};
    for (int width : {150, 128})
        for (int threads : {1, 2})
            for (bool wrapping : {false, true})
                for (size_t ship = 0; ship < std::size(ships); ++ship) {
                    UseThreads(threads);
                    TTwin twin({width, 40}, wrapping);
                    twin.Write([&](TGame& g) {
                        DrawPicture(g, ships[ship], 60, 5); // in the middle rows of a tile row
                        DrawPicture(g, ships[ship], 2, 14); // across the edge of two tile rows
                        DrawPicture(g, ships[ship], 120, 28);
                    });
                    for (int generation = 0; generation < 2 * width + 20; ++generation)
                        ASSERT_TRUE(twin.Generation(generation % 9 == 4))
                            << "width " << width << ", " << threads << " thread(s)"
                            << (wrapping ? ", wrapping" : ", bordered") << ", ship " << ship
                            << ", generation " << generation;
                }
}

namespace {

// Still lifes and period-2 oscillators, the most of any settled field.
const TCellPicture Block = {"11", "11"};
const TCellPicture Beehive = {".11.", "1..1", ".11."};
const TCellPicture Toad = {".111", "111."};
const TCellPicture Beacon = {"11..", "11..", "..11", "..11"};
const TCellPicture Acorn = {".1.....", "...1...", "11..111"};

// A field 200 x 100: 4 x 7 tiles, the last column and row of tiles partial, so that bands of
// a few tile rows meet inside it.
struct TLongRun
{
    const char* Name;
    int Generations;
    std::function<void(TGame&, std::mt19937&)> SetUp;
};

const std::vector<TLongRun> LongRuns = {
    {"soup settling into ash", 200,
     [](TGame& g, std::mt19937& random) {
         for (int y = 15; y < 85; ++y)
             for (int x = 20; x < 180; ++x)
                 g.SetCellState(x, y, random() % 3 == 0);
     }},
    {"still lifes and oscillators across tile and band edges", 20,
     [](TGame& g, std::mt19937&) {
         const std::pair<const TCellPicture*, TPoint> placed[] = {
             {&Blinker, {62, 15}},  {&Blinker, {127, 47}}, {&Toad, {63, 31}},
             {&Beacon, {150, 14}},  {&Block, {191, 63}},   {&Beehive, {10, 78}},
             {&Blinker, {197, 50}}, {&Toad, {0, 98}},      {&Beacon, {196, 0}},
         };
         for (const auto& [picture, at] : placed)
             DrawPicture(g, *picture, at.X, at.Y);
     }},
    {"gliders crossing tile, band and field edges", 250,
     [](TGame& g, std::mt19937&) {
         DrawPicture(g, Glider, 60, 12);
         DrawPicture(g, Glider, 150, 60);
         DrawPicture(g, GliderUpLeft, 100, 90);
         DrawPicture(g, GliderUpLeft, 180, 30);
         DrawPicture(g, Blinker, 120, 80);
     }},
    // Tiles computed on only some of their rows: a ship passes rows 1 to 4 of tiles whose rows 8
    // and 9 hold a block and row 13 a blinker, and gliders reach them later; a blinker in the
    // short last tile row and one across the last and first rows of two tile rows.
    {"a ship passing still lifes in rows of its tiles it does not touch", 250,
     [](TGame& g, std::mt19937&) {
         DrawPicture(g, ShipLeft, 150, 17);
         DrawPicture(g, Block, 100, 24);
         DrawPicture(g, Blinker, 70, 29);
         DrawPicture(g, Glider, 60, 2);
         DrawPicture(g, GliderUpLeft, 130, 60);
         DrawPicture(g, Blinker, 30, 97);
         DrawPicture(g, Blinker, 170, 47);
     }},
    {"an acorn growing over many tiles", 200,
     [](TGame& g, std::mt19937&) { DrawPicture(g, Acorn, 100, 50); }},
};

} // namespace

// Many generations with skipping at work: the engine computes only tiles whose surroundings
// changed, on one thread and in several bands, and must still match the reference pass by pass,
// marks, counts and population.
TEST_P(EngineIdentity, LongRunsOnOneThreadAndInBands)
{
    for (const TLongRun& run : LongRuns)
        for (int threads : {1, 3})
            for (bool wrapping : {false, true}) {
                UseThreads(threads);
                std::mt19937 random(77);
                TTwin twin({200, 100}, wrapping);
                twin.Write([&](TGame& g) {
                    std::mt19937 same = random;
                    run.SetUp(g, same);
                });
                for (int generation = 0; generation < run.Generations; ++generation)
                    ASSERT_TRUE(twin.Generation(generation % 7 == 3))
                        << run.Name << ", " << threads << " thread(s), "
                        << (wrapping ? "wrapping" : "bordered") << ", generation " << generation;
            }
}

namespace {

// A cell written through the game; a negative column or row counts from the right or bottom
// edge (-1 the last).
struct TCellWrite
{
    int X;
    int Y;
    uint8_t State;
};

struct TCellWrites
{
    const char* What;
    std::vector<TCellWrite> Cells;
};

// Every cell around the blinker centred on (120, 8) takes its state plus Step (mod 4), then plus
// 1: written over the marks of a first pass, and over marks and values written just before.
std::function<void(TGame&)> TurnStatesAroundBlinker(int Step)
{
    return [Step](TGame& g) {
        for (int step : {Step, 1})
            for (int y = 5; y < 12; ++y)
                for (int x = 117; x < 126; ++x)
                    g.SetCellState(x, y, TCellState((g.GetCellState(x, y) + step) % 4));
    };
}

// The field holds blocks (still lifes, which nothing wakes but a write) at (20, 6) inside a
// tile, at (64, 16) on the corner of four tiles, at (0, 20) on the left edge and across the last
// two rows at (100, Height - 2), and a blinker centred on (120, 8); the tile row of rows 32 to
// 47 is empty.
const std::vector<TCellWrites> SingleCellWrites = {
    {"next to a block inside a tile", {{22, 6, 1}}},
    {"a cell of a block killed", {{20, 6, 0}}},
    {"diagonal to a block, in the last row and column of a tile", {{63, 15, 1}}},
    {"beside a block, in the last column of the tile to its left", {{63, 17, 1}}},
    {"above a block, in the last row of the tile row above", {{65, 15, 1}}},
    {"beside a block, in the first row of its tile row", {{66, 16, 1}}},
    {"below a block, in the first column of its tile", {{64, 18, 1}}},
    {"in the narrow last tile, across the field's edge from a block", {{-1, 20, 1}}},
    {"in three corners of the field", {{0, 0, 1}, {-1, -1, 1}, {-1, 0, 1}}},
    {"beside a block in the field's last row", {{102, -1, 1}}},
    {"beside a block in the field's last row but one", {{99, -2, 1}}},
    {"a blinker drawn far from any live cell", {{30, 40, 1}, {31, 40, 1}, {32, 40, 1}}},
    {"a lone cell, a birth mark and a death mark far from any live cell",
     {{90, 44, 1}, {110, 36, 3}, {50, 38, 2}}},
};

class CellWrites : public ::testing::Test
{
protected:
    void TearDown() override
    {
        TWorkPool::SetThreads(0);
        TLifeEngine::SetMinimumBandTiles(256);
    }
};

} // namespace

// Cells written one by one through the game on a field the engine knows: it keeps what it knows
// and computes what each write can change, so it must still match the reference pass by pass
// (a write it passed over would leave a block or a blinker as it was), with the population it
// shows right after the writes. Written before a generation and between its passes; the widths
// end in a tile of 22 and of 2 columns, the heights in a tile row of 8 rows and of one.
TEST_F(CellWrites, KeepTheEngineExact)
{
    std::vector<std::pair<std::string, std::function<void(TGame&)>>> cases;
    for (const TCellWrites& writes : SingleCellWrites)
        cases.push_back({writes.What, nullptr});
    for (int step : {1, 2, 3})
        cases.push_back({"every state over every state, step " + std::to_string(step),
                         TurnStatesAroundBlinker(step)});
    for (const TSize size : {TSize{150, 72}, TSize{130, 65}})
        for (bool wrapping : {false, true})
            for (int threads : {1, 3})
                for (bool betweenPasses : {false, true})
                    for (size_t c = 0; c < cases.size(); ++c) {
                        TWorkPool::SetThreads(threads);
                        TLifeEngine::SetMinimumBandTiles(threads > 1 ? 1 : 256);
                        const std::string where = cases[c].first + ", " +
                                                  Describe(size.cx, size.cy, wrapping) + ", " +
                                                  std::to_string(threads) + " thread(s)" +
                                                  (betweenPasses ? ", between the passes" : "");
                        std::function<void(TGame&)> write = cases[c].second;
                        if (!write)
                            write = [&, c](TGame& g) {
                                for (const TCellWrite& cell : SingleCellWrites[c].Cells)
                                    g.SetCellState(cell.X < 0 ? size.cx + cell.X : cell.X,
                                                   cell.Y < 0 ? size.cy + cell.Y : cell.Y,
                                                   TCellState(cell.State));
                            };
                        TTwin twin(size, wrapping);
                        twin.Write([&](TGame& g) {
                            for (const TPoint at : {TPoint{20, 6}, TPoint{64, 16}, TPoint{0, 20},
                                                    TPoint{100, size.cy - 2}})
                                DrawPicture(g, Block, at.X, at.Y);
                            DrawPicture(g, Blinker, 119, 8);
                        });
                        for (int generation = 0; generation < 3; ++generation)
                            ASSERT_TRUE(twin.Generation(false)) << where;
                        if (betweenPasses)
                            ASSERT_TRUE(twin.Generation(false, write)) << where;
                        else {
                            twin.Write(write);
                            ASSERT_EQ(twin.Fast.Population(), PopulationOf(twin.Reference))
                                << where;
                        }
                        for (int generation = 0; generation < 12; ++generation)
                            ASSERT_TRUE(twin.Generation(generation % 2 == 1))
                                << where << ", generation " << generation;
                    }
}

// A first pass's marks kept in the field with no pass pending (a field put back so) are
// committed by the next generation like any marks written, and counted: a lone cell marked to
// die is gone from the population too.
TEST(EngineMarksLeft, AreCommittedAndCountedByTheNextGeneration)
{
    for (bool shown : {false, true}) {
        TTwin twin({100, 40}, false);
        twin.Write([](TGame& g) {
            g.SetCellState(10, 10, csAlive);
            DrawPicture(g, Glider, 50, 20);
        });
        twin.Fast.Pass1();
        const int marked = LifeReference::Pass1(twin.Reference);
        ASSERT_EQ(twin.Fast.ActiveCells(), marked);
        twin.Write([](TGame& g) { g.SetPending(false); });
        for (int generation = 0; generation < 3; ++generation)
            ASSERT_TRUE(twin.Generation(shown))
                << (shown ? "shown" : "unseen") << ", generation " << generation;
    }
}

// A busy field is computed whole, as bits, and its cells are written only when somebody looks:
// runs of generations nobody looks at, with single cells written, a first pass shown and the
// field settling (when the engine goes back to computing tiles) in between.
// A busy field is computed whole, as bits, and its cells are written only when somebody looks:
// runs of generations nobody looks at, with single cells written, a first pass shown, the engine
// made to forget what it knows, and the field settling (when the engine goes back to computing
// tiles) in between; also without the bits kept between generations, when every generation
// writes its cells at once.
TEST_P(EngineIdentity, GenerationsNobodyLooksAt)
{
    std::mt19937 random(4099);
    for (bool keptBits : {true, false})
        for (const TSize size :
             {TSize{200, 100}, TSize{700, 40}, TSize{130, 35}, TSize{64, 16}, TSize{3, 1}})
            for (int threads : {1, 3})
                for (bool wrapping : {false, true}) {
                    UseThreads(threads);
                    TLifeEngine::SetMaximumBitPlaneWords(keptBits ? int64_t(1) << 22 : 0);
                    TTwin twin(size, wrapping);
                    std::vector<uint8_t> cells(size_t(size.cx) * size.cy);
                    for (uint8_t& c : cells)
                        c = random() % 3 == 0;
                    // A few marks and other values, in some rows only.
                    for (int i = 0; i < 4; ++i)
                        cells[random() % cells.size()] = RandomCell(random);
                    auto writeSome = [&](TGame& g) {
                        std::mt19937 same(size.cx * 31 + size.cy);
                        for (int i = 0; i < 6; ++i)
                            g.SetCellState(same() % size.cx, same() % size.cy,
                                           TCellState(same() % 4));
                    };
                    twin.Write([&](TGame& g) {
                        for (int y = 0; y < size.cy; ++y)
                            for (int x = 0; x < size.cx; ++x)
                                g.SetCellState(x, y, cells[size_t(y) * size.cx + x]);
                    });
                    const std::string what = Describe(size.cx, size.cy, wrapping) + ", " +
                                             std::to_string(threads) + " thread(s)" +
                                             (keptBits ? "" : ", no bits kept");
                    ASSERT_TRUE(twin.UnseenGenerations(5)) << what;
                    ASSERT_TRUE(twin.UnseenGenerations(3)) << what;
                    twin.Write(writeSome);
                    ASSERT_TRUE(twin.UnseenGenerations(7)) << what << ", after writes";
                    ASSERT_TRUE(twin.Generation(true)) << what << ", first pass shown";
                    ASSERT_TRUE(twin.UnseenGenerations(4)) << what;
                    // Putting back "no pass due" right after a generation nobody looked at
                    // makes the engine look at the field again, cells it still owes included.
                    twin.Fast.Pass1();
                    twin.Fast.Pass2();
                    LifeReference::Pass1(twin.Reference);
                    LifeReference::Pass2(twin.Reference);
                    twin.Write([](TGame& g) {
                        g.SetPending(true);
                        g.SetPending(false);
                    });
                    ASSERT_TRUE(twin.UnseenGenerations(4)) << what << ", after forgetting";
                    ASSERT_TRUE(twin.UnseenGenerations(150)) << what << ", settling";
                }
}

INSTANTIATE_TEST_SUITE_P(Kernels, EngineIdentity,
                         ::testing::Values(LifeKernel::kcAvx512, LifeKernel::kcAvx2,
                                           LifeKernel::kcPortable),
                         [](const auto& info) {
                             return info.param == LifeKernel::kcAvx512 ? "Avx512"
                                    : info.param == LifeKernel::kcAvx2 ? "Avx2"
                                                                       : "Portable";
                         });

// The widest field there is: every column index, tile end and strip edge must stay within int.
// Cells at both ends, which meet when the field wraps, and around the first strip edge; the same
// cells on a 22-cell field (eight dead cells between the groups, more than two generations
// reach) must behave alike.
TEST(EngineHugeWidth, MatchesANarrowFieldWithTheSameNeighbourhoods)
{
    constexpr int Width = 2147483644;
    constexpr int StripEdge = 1 << 20;
    const std::pair<int, int> columns[] = {{0, 0},          {1, 1},          {StripEdge - 1, 10},
                                           {StripEdge, 11}, {Width - 2, 20}, {Width - 1, 21}};
    // Wrapping only: a look at every cell of a 2 GB field costs seconds, and wrapping reaches
    // the most code (both ends meet).
    for (bool wrapping : {true}) {
        TGame huge;
        huge.SetSize({Width, 1});
        huge.SetWrapping(wrapping);
        TGame narrow;
        narrow.SetSize({22, 1});
        narrow.SetWrapping(wrapping);
        for (const auto& [far, near] : columns) {
            huge.SetCellState(far, 0, 1);
            narrow.SetCellState(near, 0, 1);
        }
        // Two live cells side by side, on a row of height 1: each has its neighbour once, or
        // three times when the field wraps (the row above and below is the row itself).
        for (int generation = 0; generation < 2; ++generation) {
            huge.Pass1();
            narrow.Pass1();
            ASSERT_EQ(huge.ActiveCells(), narrow.ActiveCells());
            huge.Pass2();
            narrow.Pass2();
            ASSERT_EQ(huge.Population(), narrow.Population());
            for (const auto& [far, near] : columns)
                ASSERT_EQ(huge.GetCellState(far, 0), narrow.GetCellState(near, 0))
                    << "column " << far << (wrapping ? ", wrapping" : ", bordered");
        }
    }
}
