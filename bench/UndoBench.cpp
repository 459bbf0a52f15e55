// What an undo step costs, in time and in bytes, on soups of 1000 x 1000, 10000 x 10000 and
// 20000 x 20000 cells: recording a whole-field step (New, Open, a size change, a Step, the start
// of a run), undoing it (the field is exchanged with the one kept), and a pen stroke of ten cells;
// against the straightforward yardstick of copying the field's bytes, measured in the same run.
// Beside them, a quarter turn of the whole field (the work of Select all and Turn left, without
// its undo step), against turning it row by row and against the same turn reporting to a
// progress. Main prints the figures and the ratios.

#include "bench/BenchWindow.h"
#include "core/Progress.h"
#include "core/Raster.h"
#include "ui/Document.h"

#include <cstdio>
#include <cstring>

namespace {

const std::vector<int64_t> Sides = {1000, 10000, 20000};

// One soup at a time is kept, so that the largest field is not held twice.
TGame& SoupOfSide(int Side)
{
    static std::unique_ptr<TGame> game;
    if (!game || game->Width() != Side) {
        game.reset();
        game = std::make_unique<TGame>();
        game->SetSize({Side, Side});
        FillSoup(*game);
    }
    return *game;
}

void CopyField(benchmark::State& State)
{
    const TGame& game = SoupOfSide(int(State.range(0)));
    const TRasterView field = game.Bitmap().ReadView();
    std::vector<uint8_t> copy(size_t(game.Bitmap().MemorySize()));
    for (auto _ : State) {
        std::memcpy(copy.data(), field.Row(field.Height - 1), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    State.counters["bytes"] = double(copy.size());
}

void RecordWholeField(benchmark::State& State)
{
    const TGame& game = SoupOfSide(int(State.range(0)));
    qsizetype bytes = 0;
    for (auto _ : State) {
        TUndoStep step("Step", TChangeScope::Field(), game, TDocumentState());
        bytes = step.Bytes();
    }
    State.counters["bytes"] = double(bytes);
}

void UndoWholeField(benchmark::State& State)
{
    TGame& game = SoupOfSide(int(State.range(0)));
    TDocumentState state;
    TUndoStep step("Step", TChangeScope::Field(), game, state);
    // Undo and Redo alternate: each exchanges the field with the one kept.
    for (auto _ : State)
        step.Exchange(game, state);
    if (State.iterations() % 2 != 0)
        step.Exchange(game, state);
}

void PenStroke(benchmark::State& State)
{
    TDocument document;
    document.Change(QString(), TChangeScope::State(), [&](TDocumentEdit& Edit) {
        Edit.Game().SetSize({int(State.range(0)), int(State.range(0))});
    });
    qsizetype bytes = 0;
    for (auto _ : State) {
        for (int x = 0; x < 10; ++x)
            document.Change("Pen", TChangeScope::Stroke(),
                            [x](TDocumentEdit& Edit) { Edit.SetCell(100 + x, 100, csAlive); });
        document.EndStroke();
        bytes = document.History().Bytes();
        document.History().Clear();
    }
    State.counters["bytes"] = double(bytes);
}

// The quarter turn as the plain mapping of each cell says, one source row at a time: each pixel
// written lands in a row of its own.
void TurnLeftRowByRow(benchmark::State& State)
{
    const TGame& game = SoupOfSide(int(State.range(0)));
    const TRasterView field = game.Bitmap().ReadView();
    const int w = field.Width;
    const int h = field.Height;
    const auto turned = game.CreateCompatibleBitmap(h, w);
    const TRasterView out = turned->View();
    for (auto _ : State)
        for (int r = 0; r < h; ++r) {
            const uint8_t* in = field.Row(r);
            for (int c = 0; c < w; ++c)
                out.Row(w - 1 - c)[r] = in[c];
        }
}

void TurnLeft(benchmark::State& State)
{
    TGame& game = SoupOfSide(int(State.range(0)));
    for (auto _ : State)
        game.Transform(game.Rect(), trLeft);
}

class TCountingProgress : public TProgress
{
public:
    bool Reached(double, bool) override
    {
        ++Reports;
        return true;
    }
    int64_t Reports = 0;
};

void TurnLeftWatched(benchmark::State& State)
{
    TGame& game = SoupOfSide(int(State.range(0)));
    TCountingProgress progress;
    const TProgressScope scope(progress);
    for (auto _ : State)
        game.Transform(game.Rect(), trLeft);
    State.counters["reports"] = double(progress.Reports) / double(State.iterations());
}

const std::vector<int64_t> TurnSides = {1000, 10000};

} // namespace

BENCHMARK(CopyField)->ArgsProduct({Sides})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RecordWholeField)->ArgsProduct({Sides})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UndoWholeField)->ArgsProduct({Sides})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PenStroke)->ArgsProduct({Sides})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(TurnLeftRowByRow)->ArgsProduct({TurnSides})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TurnLeft)->ArgsProduct({TurnSides})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TurnLeftWatched)->ArgsProduct({TurnSides})->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    const auto figures = RunWindowBenchmarks(argc, argv);
    const auto of = [&](const char* Name, int64_t Side) -> const TKeepingReporter::TFigures* {
        const auto found =
            figures.find(std::string(Name) + "/" + std::to_string(Side) + "/real_time");
        return found == figures.end() ? nullptr : &found->second;
    };
    std::printf("\nside    field bytes   copy ms  record ms (x copy)  step bytes (/ field)  "
                "undo ms (x copy)  10-cell stroke us, bytes\n");
    for (int64_t side : Sides) {
        const auto* copy = of("CopyField", side);
        const auto* record = of("RecordWholeField", side);
        const auto* undo = of("UndoWholeField", side);
        const auto* pen = of("PenStroke", side);
        if (!copy || !record || !undo || !pen)
            continue;
        const double fieldBytes = copy->Counters.at("bytes").value;
        const double stepBytes = record->Counters.at("bytes").value;
        std::printf("%-6lld %12.0f %9.2f %10.2f (%.2f) %11.0f (%.3f) %10.2f (%.2f) %10.2f, %.0f\n",
                    static_cast<long long>(side), fieldBytes, copy->Seconds * 1e3,
                    record->Seconds * 1e3, record->Seconds / copy->Seconds, stepBytes,
                    stepBytes / fieldBytes, undo->Seconds * 1e3, undo->Seconds / copy->Seconds,
                    pen->Seconds * 1e6, pen->Counters.at("bytes").value);
    }
    std::printf("\nside    copy ms  turn left ms (x copy)  row by row ms (x turn)  "
                "with progress ms (x turn), reports\n");
    for (int64_t side : TurnSides) {
        const auto* copy = of("CopyField", side);
        const auto* turn = of("TurnLeft", side);
        const auto* rows = of("TurnLeftRowByRow", side);
        const auto* watched = of("TurnLeftWatched", side);
        if (!copy || !turn || !rows || !watched)
            continue;
        std::printf("%-6lld %8.2f %12.2f (%.2f) %14.2f (%.2f) %16.2f (%.3f), %.0f\n",
                    static_cast<long long>(side), copy->Seconds * 1e3, turn->Seconds * 1e3,
                    turn->Seconds / copy->Seconds, rows->Seconds * 1e3,
                    rows->Seconds / turn->Seconds, watched->Seconds * 1e3,
                    watched->Seconds / turn->Seconds, watched->Counters.at("reports").value);
    }
    return 0;
}
