#pragma once
// What the window benchmarks share: a main window opened with chosen settings in a fresh
// settings folder, a random soup, and a console reporter that keeps each benchmark's real time
// per iteration, so that main can print the ratios the figures are judged by.

#include "ui/Application.h"
#include "ui/MainDlg.h"

#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

inline std::unique_ptr<TMainDialog>
OpenBenchWindow(const QTemporaryDir& Config,
                const std::vector<std::pair<QString, QString>>& Options)
{
    qputenv("XDG_CONFIG_HOME", Config.path().toUtf8());
    {
        QSettings file(Config.path() + "/Veltrix/Morvane.conf", QSettings::IniFormat);
        for (const auto& [name, value] : Options)
            file.setValue("Software/Veltrix/Morvane/Options/" + name, value);
    }
    return std::make_unique<TMainDialog>();
}

// About one cell in three alive, the same cells on every call.
inline void FillSoup(TGame& Game)
{
    std::mt19937 random(7);
    for (int y = 0; y < Game.Height(); ++y)
        for (int x = 0; x < Game.Width(); ++x)
            Game.SetCellState(x, y, random() % 3 == 0 ? 1 : 0);
}

// The console report, remembering the real time and the counters of each benchmark by name.
class TKeepingReporter : public benchmark::ConsoleReporter
{
public:
    struct TFigures
    {
        double Seconds = 0; // real time per iteration
        benchmark::UserCounters Counters;
    };
    std::map<std::string, TFigures> Figures;

    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& run : Runs)
            if (!run.error_occurred)
                Figures[run.benchmark_name()] = {
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit),
                    run.counters};
        ConsoleReporter::ReportRuns(Runs);
    }
};

// Runs the registered benchmarks in an application on the offscreen platform, set up as the
// program sets itself up, and returns what they measured.
inline std::map<std::string, TKeepingReporter::TFigures> RunWindowBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterModules();
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TKeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Figures;
}
