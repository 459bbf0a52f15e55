// The generation measured through TGame, each figure against a yardstick measured in the same
// run; the ratios printed at the end are what counts, not the absolute times.
//
// - Generation: one full generation (Pass1 + Pass2) of a 2048 x 2048 random field, half live,
//   bordered and wrapping, against one memcpy of the field's pixel memory and against the plain
//   cell-by-cell reference (column outside, row inside, bounds-checked reads).
// - Sparse: a 4096 x 4096 field holding a glider gun and a few gliders against the same field full
//   of soup.
// - Field: generations per second of a 10000 x 10000 soup and of a 2000 x 2000 field holding one
//   R-pentomino over its first 1100 generations (no yardstick; figures for the README).

#include "core/GameCore.h"
#include "core/LifeReference.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A pattern as rows of text from the top, 'O' for a live cell.
using TPattern = std::vector<const char*>;

// Bill Gosper's glider gun: one glider every 30 generations, travelling down and right.
const TPattern GliderGun = {
    "........................O...........",
    "......................O.O...........",
    "............OO......OO............OO",
    "...........O...O....OO............OO",
    "OO........O.....O...OO..............",
    "OO........O...O.OO....O.O...........",
    "..........O.....O.......O...........",
    "...........O...O....................",
    "............OO......................",
};

// Travels one cell down and right every four generations.
const TPattern Glider = {".O.", "..O", "OOO"};
// Up and left.
const TPattern GliderUpLeft = {"OOO", "O..", ".O."};

const TPattern RPentomino = {".OO", "OO.", ".O."};

void Place(TGame& Game, const TPattern& Pattern, int Left, int Top)
{
    for (int y = 0; y < int(Pattern.size()); ++y)
        for (int x = 0; Pattern[y][x]; ++x)
            if (Pattern[y][x] == 'O')
                Game.SetCellState(Left + x, Top + y, csAlive);
}

std::unique_ptr<TGame> MakeGame(int Width, int Height, bool Wrapping)
{
    auto game = std::make_unique<TGame>();
    game->SetSize({Width, Height});
    game->SetWrapping(Wrapping);
    return game;
}

// Every cell alive with probability one half.
void FillSoup(TGame& Game)
{
    std::mt19937_64 random(42);
    const TRasterView field = Game.Bitmap().View();
    for (int y = 0; y < field.Height; ++y) {
        uint8_t* row = field.Row(y);
        for (int x = 0; x < field.Width; x += 64) {
            const uint64_t bits = random();
            for (int i = 0; i < 64 && x + i < field.Width; ++i)
                row[x + i] = (bits >> i) & 1;
        }
    }
}

// The gun near the top left, its stream crossing the field diagonally, and a few gliders
// elsewhere flying in both diagonal directions.
void PlaceGunAndGliders(TGame& Game)
{
    Game.Clear();
    Place(Game, GliderGun, 100, 100);
    Place(Game, Glider, 3000, 500);
    Place(Game, Glider, 1000, 2500);
    Place(Game, GliderUpLeft, 3500, 3500);
    Place(Game, GliderUpLeft, 2000, 3900);
}

void Generation(TGame& Game)
{
    Game.Pass1();
    Game.Pass2();
}

void EngineSoup(benchmark::State& State, int Side, bool Wrapping)
{
    const auto game = MakeGame(Side, Side, Wrapping);
    FillSoup(*game);
    for (auto _ : State) {
        Generation(*game);
        benchmark::DoNotOptimize(game->ActiveCells());
    }
    State.SetItemsProcessed(State.iterations());
    State.SetLabel("items/s = generations/s");
}

void ReferenceSoup(benchmark::State& State, int Side, bool Wrapping)
{
    const auto game = MakeGame(Side, Side, Wrapping);
    FillSoup(*game);
    for (auto _ : State) {
        LifeReference::Pass1(*game);
        LifeReference::Pass2(*game);
        benchmark::DoNotOptimize(game->Bitmap().Memory());
    }
}

void CopyFieldMemory(benchmark::State& State, int Side)
{
    const auto game = MakeGame(Side, Side, false);
    FillSoup(*game);
    const TPaletteBitmap& field = game->Bitmap();
    std::vector<uint8_t> target(field.MemorySize());
    for (auto _ : State) {
        std::memcpy(target.data(), field.Memory(), target.size());
        benchmark::ClobberMemory();
    }
}

// Runs the given pattern from its start again every Restart generations, so that every
// measurement covers the same stretch of its history.
template <typename TSetUp>
void PatternRun(benchmark::State& State, int Side, int Restart, TSetUp SetUp)
{
    const auto game = MakeGame(Side, Side, false);
    SetUp(*game);
    int generation = 0;
    for (auto _ : State) {
        if (generation++ == Restart) {
            State.PauseTiming();
            SetUp(*game);
            generation = 1;
            State.ResumeTiming();
        }
        Generation(*game);
        benchmark::DoNotOptimize(game->ActiveCells());
    }
    State.SetItemsProcessed(State.iterations());
    State.SetLabel("items/s = generations/s");
}

// Keeps every benchmark's wall time per iteration by name, for the ratios printed at the end; with
// repetitions, the fastest one (the machine may be busy with other work now and then).
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& Reports) override
    {
        for (const Run& run : Reports)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                Keep(run.benchmark_name(), run.real_accumulated_time / run.iterations);
        ConsoleReporter::ReportRuns(Reports);
    }

    // Prints Numerator / Denominator when both ran.
    void PrintRatio(const char* What, const std::string& Numerator, const std::string& Denominator,
                    const char* Target) const
    {
        const auto n = FSeconds.find(Numerator);
        const auto d = FSeconds.find(Denominator);
        if (n == FSeconds.end() || d == FSeconds.end())
            return;
        std::printf("%-48s %8.2f   (%s)\n", What, n->second / d->second, Target);
    }

private:
    std::map<std::string, double> FSeconds;

    void Keep(const std::string& Name, double Seconds)
    {
        const auto known = FSeconds.find(Name);
        if (known == FSeconds.end() || Seconds < known->second)
            FSeconds[Name] = Seconds;
    }
};

void RegisterAll()
{
    using benchmark::kMillisecond;
    benchmark::RegisterBenchmark("Generation/Memcpy/2048", CopyFieldMemory, 2048)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("Generation/Engine/bordered", EngineSoup, 2048, false)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("Generation/Engine/wrapping", EngineSoup, 2048, true)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("Generation/Reference/bordered", ReferenceSoup, 2048, false)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("Generation/Reference/wrapping", ReferenceSoup, 2048, true)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("Sparse/Soup/4096", EngineSoup, 4096, false)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("Sparse/GunAndGliders/4096", PatternRun<void (*)(TGame&)>, 4096,
                                 1000, PlaceGunAndGliders)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("Field/Soup/10000", EngineSoup, 10000, false)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("Field/RPentomino/2000", PatternRun<void (*)(TGame&)>, 2000,
                                 1100,
                                 [](TGame& Game) {
                                     Game.Clear();
                                     Place(Game, RPentomino, 1000, 1000);
                                 })
        ->Iterations(1100)
        ->Unit(kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RegisterAll();
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios of wall time per generation, from this run (fastest repetition):\n");
    struct TRatio
    {
        const char* What;
        const char* Numerator;
        const char* Denominator;
        const char* Target;
    };
    const TRatio ratios[] = {
        {"engine / memcpy, bordered", "Generation/Engine/bordered", "Generation/Memcpy/2048",
         "target: at most 5"},
        {"engine / memcpy, wrapping", "Generation/Engine/wrapping", "Generation/Memcpy/2048",
         "target: at most 5"},
        {"reference / engine, bordered", "Generation/Reference/bordered",
         "Generation/Engine/bordered", "target: at least 150"},
        {"reference / engine, wrapping", "Generation/Reference/wrapping",
         "Generation/Engine/wrapping", "target: at least 150"},
        {"engine bordered / engine wrapping", "Generation/Engine/bordered",
         "Generation/Engine/wrapping", "target: 0.9 to 1.1"},
        {"soup / gun and gliders, 4096 x 4096", "Sparse/Soup/4096", "Sparse/GunAndGliders/4096",
         "target: at least 20"},
    };
    for (const TRatio& r : ratios)
        reporter.PrintRatio(r.What, r.Numerator, r.Denominator, r.Target);
    benchmark::Shutdown();
    return 0;
}
