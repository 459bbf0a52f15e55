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
// - Stages: a pattern's life from live soup to ash and sparse fields, each against Golly's
//   QuickLife (`bgolly`, a different Life program, on an unbounded plane) running the same
//   pattern over the same generations in this run; skipped with a note when bgolly is missing.
// - Threads: a 4096 x 4096 and a 10000 x 10000 soup on one thread against all.

#include "core/GameCore.h"
#include "core/LifeReference.h"
#include "core/WorkPool.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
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
// clang-format off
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
// clang-format on

// Travels one cell down and right every four generations.
const TPattern Glider = {".O.", "..O", "OOO"};
// Up and left.
const TPattern GliderUpLeft = {"OOO", "O..", ".O."};

const TPattern RPentomino = {".OO", "OO.", ".O."};
const TPattern Acorn = {".O.....", "...O...", "OO..OOO"};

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

void SoupGenerations(benchmark::State& State, int Side, bool Wrapping, bool ReadPopulation)
{
    const auto game = MakeGame(Side, Side, Wrapping);
    FillSoup(*game);
    for (auto _ : State) {
        Generation(*game);
        benchmark::DoNotOptimize(game->ActiveCells());
        // The window's status bar reads the population after every painted generation.
        if (ReadPopulation)
            benchmark::DoNotOptimize(game->Population());
    }
    State.SetItemsProcessed(State.iterations());
    State.SetLabel("items/s = generations/s");
}

void EngineSoup(benchmark::State& State, int Side, bool Wrapping)
{
    SoupGenerations(State, Side, Wrapping, false);
}

void EngineSoupAndPopulation(benchmark::State& State, int Side)
{
    SoupGenerations(State, Side, false, true);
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

int Width(const TPattern& Pattern)
{
    return int(std::string(Pattern[0]).size());
}

void PlaceCentred(TGame& Game, const TPattern& Pattern)
{
    Game.Clear();
    Place(Game, Pattern, Game.Width() / 2 - Width(Pattern) / 2,
          Game.Height() / 2 - int(Pattern.size()) / 2);
}

// A stage of a pattern's life: a field of Side x Side, its cells at the stage's first generation
// (SetUp), and how many generations the stage lasts.
struct TStage
{
    const char* Name;
    int Side;
    bool Wrapping;
    int Generations;
    void (*SetUp)(TGame&);
};

// The 2048 x 2048 soup after Generations generations, computed once and then copied.
void SoupAfter(TGame& Game, int Generations)
{
    static std::map<int, std::vector<uint8_t>> kept;
    std::vector<uint8_t>& cells = kept[Generations];
    const TRasterView field = Game.Bitmap().View();
    const size_t bytes = size_t(field.BytesPerLine) * field.Height;
    if (cells.empty()) {
        FillSoup(Game);
        for (int g = 0; g < Generations; ++g)
            Generation(Game);
        cells.assign(Game.Bitmap().Memory(), Game.Bitmap().Memory() + bytes);
    } else
        std::memcpy(Game.Bitmap().Memory(), cells.data(), bytes);
}

const TStage Stages[] = {
    {"LiveSoup", 2048, false, 100, [](TGame& g) { SoupAfter(g, 5); }},
    {"Ash", 2048, false, 100, [](TGame& g) { SoupAfter(g, 2000); }},
    {"RPentomino", 2000, false, 1103, [](TGame& g) { PlaceCentred(g, RPentomino); }},
    {"Acorn", 4096, false, 5206, [](TGame& g) { PlaceCentred(g, Acorn); }},
    {"GliderGun", 4096, false, 10000, [](TGame& g) { PlaceCentred(g, GliderGun); }},
    {"FourGliders", 10000, true, 10000,
     [](TGame& g) {
         g.Clear();
         Place(g, Glider, 1000, 1000);
         Place(g, Glider, 6000, 2500);
         Place(g, GliderUpLeft, 3000, 7000);
         Place(g, GliderUpLeft, 8500, 8000);
     }},
};

std::string StageName(const TStage& Stage)
{
    return std::string("Stage/") + Stage.Name;
}

// Every generation of the stage once per pass over it, from its first generation again.
void StageRun(benchmark::State& State, const TStage* Stage)
{
    const auto game = MakeGame(Stage->Side, Stage->Side, Stage->Wrapping);
    int generation = Stage->Generations;
    for (auto _ : State) {
        if (generation == Stage->Generations) {
            State.PauseTiming();
            Stage->SetUp(*game);
            generation = 0;
            State.ResumeTiming();
        }
        Generation(*game);
        ++generation;
        benchmark::DoNotOptimize(game->ActiveCells());
    }
    State.SetItemsProcessed(State.iterations());
    State.SetLabel("items/s = generations/s");
}

void SoupOnThreads(benchmark::State& State, int Side, int Threads)
{
    TWorkPool::SetThreads(Threads);
    EngineSoup(State, Side, false);
    TWorkPool::SetThreads(0);
}

// The live cells of Game as an RLE file of a pattern on an unbounded plane.
bool WritePlainRle(const TGame& Game, const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = QByteArray("x = ") + QByteArray::number(Game.Width()) +
                      ", y = " + QByteArray::number(Game.Height()) + ", rule = B3/S23\n";
    QByteArray line;
    auto item = [&](int Count, char Tag) {
        if (Count == 0)
            return;
        const QByteArray piece = (Count > 1 ? QByteArray::number(Count) : QByteArray()) + Tag;
        if (line.size() + piece.size() > 70) {
            text += line + "\n";
            line.clear();
        }
        line += piece;
    };
    // Row ends not written yet: a run of them is written once the next row with a live cell
    // comes; trailing dead cells are left out.
    int rowEnds = 0;
    for (int y = 0; y < Game.Height(); ++y) {
        int dead = 0;
        for (int x = 0; x < Game.Width();) {
            const bool alive = Game.GetCellState(x, y) == 1;
            int run = 1;
            while (x + run < Game.Width() && (Game.GetCellState(x + run, y) == 1) == alive)
                ++run;
            if (alive) {
                item(rowEnds, '$');
                rowEnds = 0;
                item(dead, 'b');
                dead = 0;
                item(run, 'o');
            } else
                dead = run;
            x += run;
        }
        ++rowEnds;
    }
    text += line + "!\n";
    return file.write(text) == text.size();
}

// Golly's QuickLife over the stage: seconds per generation, from bgolly's own time stamps after
// loading and after the last generation; negative when it could not be run.
double QuickLifeSeconds(const TStage& Stage, const QString& Bgolly, const QString& Folder)
{
    const auto game = MakeGame(Stage.Side, Stage.Side, Stage.Wrapping);
    Stage.SetUp(*game);
    const QString path = Folder + "/" + Stage.Name + ".rle";
    if (!WritePlainRle(*game, path))
        return -1;
    const QByteArray command =
        (Bgolly + " -a QuickLife -q -b -m " + QString::number(Stage.Generations) + " -i " +
         QString::number(Stage.Generations) + " '" + path + "' 2>&1")
            .toLocal8Bit();
    double best = -1;
    for (int repetition = 0; repetition < 2; ++repetition) {
        FILE* output = popen(command.constData(), "r");
        if (!output)
            return -1;
        double start = -1;
        double end = -1;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, output)) {
            // bgolly writes the generation with thousands separators: "10,000".
            std::string line(buffer);
            line.erase(std::remove(line.begin(), line.end(), ','), line.end());
            double seconds;
            long generation;
            if (std::sscanf(line.c_str(), "%lf %ld", &seconds, &generation) == 2) {
                if (generation == 0)
                    start = seconds;
                else if (generation == Stage.Generations)
                    end = seconds;
            }
        }
        pclose(output);
        if (start < 0 || end < start)
            return -1;
        const double perGeneration = (end - start) / Stage.Generations;
        if (best < 0 || perGeneration < best)
            best = perGeneration;
    }
    return best;
}

// Keeps every benchmark's wall time per iteration by name, for the ratios printed at the end; with
// repetitions, the fastest one (the machine may be busy with other work now and then).
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    // A benchmark's name without the "/iterations:N" that a fixed count adds.
    static std::string BaseName(const std::string& Name)
    {
        return Name.substr(0, Name.find("/iterations:"));
    }

    void ReportRuns(const std::vector<Run>& Reports) override
    {
        for (const Run& run : Reports)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                Keep(BaseName(run.benchmark_name()), run.real_accumulated_time / run.iterations);
        ConsoleReporter::ReportRuns(Reports);
    }

    void Keep(const std::string& Name, double Seconds)
    {
        const auto known = FSeconds.find(Name);
        if (known == FSeconds.end() || Seconds < known->second)
            FSeconds[Name] = Seconds;
    }

    double Seconds(const std::string& Name) const
    {
        const auto known = FSeconds.find(Name);
        return known == FSeconds.end() ? -1 : known->second;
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
    benchmark::RegisterBenchmark("Generation/Engine/population", EngineSoupAndPopulation, 2048)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("Generation/Reference/bordered", ReferenceSoup, 2048, false)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("Generation/Reference/wrapping", ReferenceSoup, 2048, true)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("Sparse/Soup/4096", EngineSoup, 4096, false)->Unit(kMillisecond);
    benchmark::RegisterBenchmark("Sparse/GunAndGliders/4096", PatternRun<void (*)(TGame&)>, 4096,
                                 1000, PlaceGunAndGliders)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("Field/Soup/10000", EngineSoup, 10000, false)->Unit(kMillisecond);
    benchmark::RegisterBenchmark("Field/RPentomino/2000", PatternRun<void (*)(TGame&)>, 2000, 1100,
                                 [](TGame& Game) {
                                     Game.Clear();
                                     Place(Game, RPentomino, 1000, 1000);
                                 })
        ->Iterations(1100)
        ->Unit(kMillisecond);
    for (const TStage& stage : Stages)
        benchmark::RegisterBenchmark(StageName(stage).c_str(), StageRun, &stage)
            ->Iterations(stage.Generations)
            ->Unit(kMillisecond);
    for (int side : {4096, 10000}) {
        const std::string name = "Threads/Soup" + std::to_string(side);
        benchmark::RegisterBenchmark((name + "/one").c_str(), SoupOnThreads, side, 1)
            ->Unit(kMillisecond);
        benchmark::RegisterBenchmark((name + "/all").c_str(), SoupOnThreads, side, 0)
            ->Unit(kMillisecond);
    }
}

// Runs bgolly over every stage the benchmarks ran and keeps its times beside theirs, as
// "QuickLife/<stage>".
void MeasureQuickLife(TRatioReporter& Reporter)
{
    const QString bgolly = QStandardPaths::findExecutable("bgolly");
    if (bgolly.isEmpty()) {
        std::printf("\nbgolly (Golly) is not installed: the QuickLife rows are skipped.\n");
        return;
    }
    QTemporaryDir folder;
    for (const TStage& stage : Stages) {
        if (Reporter.Seconds(StageName(stage)) < 0)
            continue;
        const double seconds = QuickLifeSeconds(stage, bgolly, folder.path());
        if (seconds < 0)
            std::printf("bgolly could not run %s\n", stage.Name);
        else
            Reporter.Keep(std::string("QuickLife/") + stage.Name, seconds);
    }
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
    MeasureQuickLife(reporter);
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
        {"engine with / without the population read", "Generation/Engine/population",
         "Generation/Engine/bordered", "target: at most 1.03"},
        {"engine bordered / engine wrapping", "Generation/Engine/bordered",
         "Generation/Engine/wrapping", "target: 0.9 to 1.1"},
        {"soup / gun and gliders, 4096 x 4096", "Sparse/Soup/4096", "Sparse/GunAndGliders/4096",
         "target: at least 20"},
        {"QuickLife / engine, 2048 soup, gens 5-105", "QuickLife/LiveSoup", "Stage/LiveSoup",
         "target: at least 3.5"},
        {"QuickLife / engine, 2048 ash, gens 2000-2100", "QuickLife/Ash", "Stage/Ash",
         "target: at least 2"},
        {"QuickLife / engine, R-pentomino 2000, 1103 gens", "QuickLife/RPentomino",
         "Stage/RPentomino", "target: at least 0.2"},
        {"QuickLife / engine, acorn 4096, 5206 gens", "QuickLife/Acorn", "Stage/Acorn",
         "target: at least 0.2"},
        {"QuickLife / engine, Gosper gun 4096, 10000 gens", "QuickLife/GliderGun",
         "Stage/GliderGun", "target: at least 0.2"},
        {"QuickLife / engine, 4 gliders 10000 torus", "QuickLife/FourGliders", "Stage/FourGliders",
         "target: at least 0.2"},
        {"one thread / all, 4096 soup", "Threads/Soup4096/one", "Threads/Soup4096/all",
         "target: at least 1.7 on 2 cores"},
        {"one thread / all, 10000 soup", "Threads/Soup10000/one", "Threads/Soup10000/all",
         "target: at least 1.7 on 2 cores"},
    };
    for (const TRatio& r : ratios)
        reporter.PrintRatio(r.What, r.Numerator, r.Denominator, r.Target);
    benchmark::Shutdown();
    return 0;
}
