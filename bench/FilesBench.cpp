// Saving and loading a 4096 x 4096 random field as ".cells", ".bmp" and ".rle", each against writing
// or reading the same number of bytes raw through the same route: a save through the program's
// saving file (temporary file, then renamed), a load through QFile in blocks of a megabyte.
// Every row times the format's operation and then the raw one, in turn, in the same run; its
// "ratio" counter is the format's time over the raw time, and "raw_ms" the raw time.

#include "core/FileAccess.h"
#include "core/GameCore.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <random>

namespace {

constexpr int FieldSide = 4096;
constexpr qint64 BlockSize = 1 << 20;

const TGame& RandomField()
{
    static const std::unique_ptr<TGame> game = [] {
        auto g = std::make_unique<TGame>();
        g->SetSize({FieldSide, FieldSide});
        std::mt19937 random(42);
        for (int y = 0; y < FieldSide; ++y)
            for (int x = 0; x < FieldSide; ++x)
                g->SetCellState(x, y, TCellState(random() % 4 == 0 ? random() % 4 : 0));
        return g;
    }();
    return *game;
}

void RawWrite(const QString& Path, qint64 Size)
{
    const QByteArray block(BlockSize, 'O');
    TSavedFile file(Path);
    for (qint64 left = Size; left > 0; left -= BlockSize)
        file.Write(QByteArrayView(block).first(std::min(left, BlockSize)));
    file.Commit();
}

void RawRead(const QString& Path)
{
    QFile file(Path);
    OpenForReading(file);
    QByteArray block(BlockSize, Qt::Uninitialized);
    while (file.read(block.data(), BlockSize) > 0)
        benchmark::DoNotOptimize(block.data());
}

double Seconds(const std::function<void()>& Action)
{
    const auto start = std::chrono::steady_clock::now();
    Action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times Format and Raw in turn; the row's time is Format's.
void Compare(benchmark::State& State, const std::function<void()>& Format,
             const std::function<void()>& Raw)
{
    double format = 0;
    double raw = 0;
    for (auto _ : State) {
        const double seconds = Seconds(Format);
        format += seconds;
        raw += Seconds(Raw);
        State.SetIterationTime(seconds);
    }
    State.counters["raw_ms"] = raw * 1000 / double(State.iterations());
    State.counters["ratio"] = format / raw;
}

QString PatternPath(const char* Extension)
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("field") + QLatin1String(Extension));
}

void Save(benchmark::State& State, const char* Extension)
{
    const QString path = PatternPath(Extension);
    const QString rawPath = path + ".raw";
    RandomField().SaveToFile(path);
    const qint64 size = QFile(path).size();
    Compare(
        State, [&] { RandomField().SaveToFile(path); }, [&] { RawWrite(rawPath, size); });
}

void Load(benchmark::State& State, const char* Extension)
{
    const QString path = PatternPath(Extension);
    RandomField().SaveToFile(path);
    Compare(
        State,
        [&] {
            TGame game;
            game.LoadFromFile(path);
            benchmark::DoNotOptimize(game.Bitmap().Memory());
        },
        [&] { RawRead(path); });
}

} // namespace

BENCHMARK_CAPTURE(Save, cells, ".cells")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, cells, ".cells")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, bmp, ".bmp")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, bmp, ".bmp")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, rle, ".rle")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, rle, ".rle")->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
