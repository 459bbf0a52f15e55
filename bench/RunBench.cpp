// The real run of the main window (timer, step, repaint) on a 1024 x 1024 soup at 1 pixel per
// cell and speed 10, against the generation alone on the same soup, measured in the same run.
// The run should reach at least half the lower of two rates: the generation-only rate and the
// 1000 steps per second that speed 10's timer interval of 1 ms allows. Main prints that ratio.

#include "bench/BenchWindow.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int FieldSide = 1024;
constexpr int StepsPerRound = 200;
constexpr double TimerStepsPerSecond = 1000;

// The soup, copied back into the field before every round, so that each round steps the same
// generations.
std::unique_ptr<TPaletteBitmap> Soup()
{
    TGame game;
    game.SetSize({FieldSide, FieldSide});
    FillSoup(game);
    return game.CreateCopy(game.Rect());
}

void RealRun(benchmark::State& State)
{
    QTemporaryDir config;
    const auto window = OpenBenchWindow(config, {{"SizeX", QString::number(FieldSide)},
                                                 {"SizeY", QString::number(FieldSide)},
                                                 {"CellSize", "1"},
                                                 {"Speed", "10"}});
    const auto soup = Soup();
    window->show();
    QApplication::processEvents();
    int64_t steps = 0;
    for (auto _ : State) {
        State.PauseTiming();
        window->Game().Copy(*soup, {0, 0});
        State.ResumeTiming();
        window->ActionStartStop->trigger();
        const QDeadlineTimer deadline(60000);
        // Sleeps until the next event (the run's timer fires every millisecond), as the
        // program's own event loop does; with a time limit, Qt would poll instead.
        while (window->Running() && window->StepCount() < StepsPerRound && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        window->ActionStartStop->trigger();
        QApplication::processEvents();
        steps += window->StepCount();
        if (window->StepCount() < StepsPerRound) {
            State.SkipWithError("the run stopped or fell behind its deadline");
            break;
        }
    }
    State.SetItemsProcessed(steps);
}

void GenerationOnly(benchmark::State& State)
{
    TGame game;
    game.SetSize({FieldSide, FieldSide});
    const auto soup = Soup();
    for (auto _ : State) {
        State.PauseTiming();
        game.Copy(*soup, {0, 0});
        State.ResumeTiming();
        for (int i = 0; i < StepsPerRound; ++i) {
            game.Pass1();
            game.Pass2();
        }
        benchmark::DoNotOptimize(game.Bitmap().Memory());
    }
    State.SetItemsProcessed(State.iterations() * StepsPerRound);
}

} // namespace

BENCHMARK(GenerationOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RealRun)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    const auto figures = RunWindowBenchmarks(argc, argv);
    const auto run = figures.find("RealRun/real_time");
    const auto generation = figures.find("GenerationOnly/real_time");
    if (run == figures.end() || generation == figures.end())
        return 0;
    const double runRate = run->second.Counters.at("items_per_second");
    const double generationRate = generation->second.Counters.at("items_per_second");
    const double bound = std::min(generationRate, TimerStepsPerSecond);
    std::printf("real run %.0f steps/s, generation only %.0f steps/s, timer allows %.0f\n", runRate,
                generationRate, TimerStepsPerSecond);
    std::printf("real run / lower of the two: %.2f (target: at least 0.5)\n", runRate / bound);
    return 0;
}
