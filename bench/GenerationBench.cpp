// One full generation (pass 1 and pass 2) of a 2048 x 2048 random field, bordered and wrapping,
// with the engine's passes and with the plain reference. Compare the cells per second of the two
// rows of the same field kind: the ratio is what counts, not the absolute figure.

#include "core/GameCore.h"
#include "core/LifeReference.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr int FieldSide = 2048;

void FillRandomSoup(TGame& Game)
{
    std::mt19937 random(42);
    for (int y = 0; y < Game.Height(); ++y)
        for (int x = 0; x < Game.Width(); ++x)
            Game.SetCellState(x, y, random() % 3 == 0 ? 1 : 0);
}

template <bool UseEngine>
void Generation(benchmark::State& State)
{
    TGame game;
    game.SetSize({FieldSide, FieldSide});
    game.SetWrapping(State.range(0) != 0);
    FillRandomSoup(game);
    for (auto _ : State) {
        if constexpr (UseEngine) {
            game.Pass1();
            game.Pass2();
        } else {
            LifeReference::Pass1(game);
            LifeReference::Pass2(game);
        }
        benchmark::DoNotOptimize(game.Bitmap().Memory());
    }
    State.SetItemsProcessed(State.iterations() * int64_t(FieldSide) * FieldSide);
    State.SetLabel(State.range(0) ? "wrapping" : "bordered");
}

} // namespace

BENCHMARK(Generation<true>)->Name("Engine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Generation<false>)->Name("Reference")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
