// One repaint of the field view at 8 pixels per cell with the grid and the pitch marks: a
// 4096 x 4096 field against a 100 x 100 field, in the same window whose view shows the whole of
// the small field. A repaint should cost what the window shows, not what the field holds: the
// ratio printed at the end is the figure (at most 2).

#include "bench/BenchWindow.h"
#include "ui/FieldView.h"

#include <QApplication>
#include <cstdio>

namespace {

void Repaint(benchmark::State& State)
{
    const int side = static_cast<int>(State.range(0));
    QTemporaryDir config;
    const auto window = OpenBenchWindow(config, {{"SizeX", QString::number(side)},
                                                 {"SizeY", QString::number(side)},
                                                 {"CellSize", "8"},
                                                 {"IsRaster", "1"},
                                                 {"IsPitch", "1"}});
    FillSoup(window->Game());
    window->resize(1000, 1000);
    window->show();
    QApplication::processEvents();
    for (auto _ : State)
        window->PaintBox->repaint();
    State.SetLabel(QString("%1x%2 view of a %3x%3 field")
                       .arg(window->PaintBox->width())
                       .arg(window->PaintBox->height())
                       .arg(side)
                       .toStdString());
}

} // namespace

BENCHMARK(Repaint)->Arg(100)->Arg(4096)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const auto figures = RunWindowBenchmarks(argc, argv);
    const auto small = figures.find("Repaint/100");
    const auto large = figures.find("Repaint/4096");
    if (small != figures.end() && large != figures.end())
        std::printf("repaint of 4096x4096 / repaint of 100x100: %.2f (target: at most 2)\n",
                    large->second.Seconds / small->second.Seconds);
    return 0;
}
