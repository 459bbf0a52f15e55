// Painting the field view: the visible 800 x 800 pixels of a 4096 x 4096 field against the whole
// of a 100 x 100 field, both at 8 pixels per cell with the grid. The two times should be close: a
// paint costs what the window shows, not what the field holds.

#include "ui/Application.h"
#include "ui/MainDlg.h"
#include "ui/PaintBox.h"

#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

std::unique_ptr<TMainDialog> OpenWindow(const QTemporaryDir& Config, int FieldSide)
{
    qputenv("XDG_CONFIG_HOME", Config.path().toUtf8());
    {
        QSettings file(Config.path() + "/Veltrix/Morvane.conf", QSettings::IniFormat);
        file.setValue("Software/Veltrix/Morvane/Options/SizeX", QString::number(FieldSide));
        file.setValue("Software/Veltrix/Morvane/Options/SizeY", QString::number(FieldSide));
        file.setValue("Software/Veltrix/Morvane/Options/IsPitch", "1");
    }
    auto window = std::make_unique<TMainDialog>();
    std::mt19937 random(7);
    for (int y = 0; y < FieldSide; ++y)
        for (int x = 0; x < FieldSide; ++x)
            window->Game().SetCellState(x, y, random() % 3 == 0 ? 1 : 0);
    return window;
}

void Paint(benchmark::State& State)
{
    QTemporaryDir config;
    const auto window = OpenWindow(config, static_cast<int>(State.range(0)));
    QImage target(800, 800, QImage::Format_RGB32);
    for (auto _ : State) {
        window->PaintBox->render(&target, QPoint(), QRegion(0, 0, 800, 800));
        benchmark::DoNotOptimize(target.constBits());
    }
    State.SetLabel(State.range(0) == 100 ? "whole 100x100 field" : "800x800 of a 4096x4096 field");
}

} // namespace

BENCHMARK(Paint)->Arg(100)->Arg(4096)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterModules();
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
