// Starting and closing with a large settings file: the program's options are read, one is changed,
// and all of them are written back and flushed, as the window does at start-up and exit. The file
// holds N further values in the options' own group, the worst place for name look-ups. The
// reference, timed in turn in the same run, is QSettings alone opening the same file, reading the
// options and writing the changed one. The "ratio" counter is the program's time over the
// reference's: it stays flat as N grows when reading and writing cost time in proportion to the
// file's size.

#include "settings/Options.h"
#include "settings/RegFns.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>

namespace {

const char* const Group = "Software/Veltrix/Morvane/Options/";

// A fresh configuration folder holding a settings file of Count extra values, so that no
// settings file parsed before is reused.
std::unique_ptr<QTemporaryDir> SettingsFolder(int Count)
{
    auto Folder = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", Folder->path().toLocal8Bit());
    QByteArray Text = "[Software]\n";
    for (int I = 0; I < Count; ++I)
        Text += "Veltrix\\Morvane\\Options\\Value" + QByteArray::number(I) + "=" +
                QByteArray::number(I * 7) + "\n";
    QDir().mkpath(Folder->path() + "/Veltrix");
    QFile File(HiveFileName(rkCurrentUser));
    File.open(QIODevice::WriteOnly);
    File.write(Text);
    return Folder;
}

double Seconds(const std::function<void()>& Action)
{
    const auto Start = std::chrono::steady_clock::now();
    Action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void StartAndExit()
{
    TRegIniFile Reg;
    Reg.OpenKey("\\Software\\Veltrix\\Morvane", true);
    TGameOptions Options;
    Options.LoadFromRegistry("Options", &Reg);
    Options.Speed = Options.Speed % 9 + 1;
    Options.SaveToRegistry("Options", &Reg);
    Reg.Flush();
}

void QSettingsAlone()
{
    QSettings Settings(HiveFileName(rkCurrentUser), QSettings::IniFormat);
    for (const char* Name : {"SizeX", "SizeY", "SpaceColor", "AliveColor", "NewColor", "OldColor",
                             "CellSize", "IsRaster", "RasterColor", "IsPitch", "Speed",
                             "IsWrapping", "StopOnDead", "ShowPass1", "GifDelay", "GifSize"})
        benchmark::DoNotOptimize(Settings.value(QString(Group) + Name));
    Settings.setValue(QString(Group) + "Speed", "3");
    Settings.sync();
}

void Settings(benchmark::State& State)
{
    const int Count = int(State.range(0));
    double Program = 0;
    double Reference = 0;
    for (auto _ : State) {
        auto Folder = SettingsFolder(Count);
        const double Time = Seconds(StartAndExit);
        Program += Time;
        Folder = SettingsFolder(Count);
        Reference += Seconds(QSettingsAlone);
        State.SetIterationTime(Time);
    }
    State.counters["reference_ms"] = Reference * 1000 / double(State.iterations());
    State.counters["ratio"] = Program / Reference;
}

} // namespace

BENCHMARK(Settings)->Arg(10000)->Arg(40000)->Arg(160000)->UseManualTime()->Unit(
    benchmark::kMillisecond);

BENCHMARK_MAIN();
