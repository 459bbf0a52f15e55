// How soon the main window answers while a large field runs at speed 10. A second thread posts an
// event to the window's thread every few milliseconds, stamped with the moment it was posted; the
// delay until it is handled is what any input arriving at that moment would wait, whether a click,
// a key or a menu. After a few seconds of running, Stop is posted the same way and timed until the
// run has stopped; a generation still being computed then is shown when it ends, which is timed
// too. Every so often a probe scrolls the view by a cell instead, timed until the view is painted
// at its new place. Each field is a random soup (the most work per generation), shown at the
// default cell size.
//
//   ./build/bench/bench_response [side...]        (default: 10000 20000 46340)
//
// Prints, per field, the generations per second, the longest and the 99th-percentile wait of an
// input, the longest time until a scroll was shown, and the time Stop took; the target is at
// most 100 ms for each. Each field runs three
// times: as the program runs it, with a second thread keeping another core busy meanwhile, and,
// for comparison, with every generation computed on the window's thread (the targets do not
// apply to that one).

#include "bench/BenchWindow.h"
#include "ui/Document.h"
#include "ui/FieldView.h"
#include "ui/ScrollBox.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr int ProbeIntervalMs = 7;
// Every this many probes scrolls the view.
constexpr int ProbesPerScroll = 8;
constexpr int RunMs = 5000;
constexpr double TargetMs = 100;

double MillisecondsSince(TClock::time_point Start)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

// An event that carries the moment it was posted and what to do when it arrives.
class TProbeEvent : public QEvent
{
public:
    static QEvent::Type Kind()
    {
        static const auto kind = QEvent::Type(QEvent::registerEventType());
        return kind;
    }
    enum TAction { paInput, paScroll, paStop };
    TProbeEvent(TAction Action) : QEvent(Kind()), Posted(TClock::now()), Action(Action) {}
    const TClock::time_point Posted;
    const TAction Action;
};

// Receives the probes in the window's thread and keeps how long each waited.
class TProbeReceiver : public QObject
{
public:
    explicit TProbeReceiver(TMainDialog& Window) : FWindow(Window)
    {
        connect(Window.PaintBox, &TFieldView::Painted, this, [this] {
            if (FScrollPending) {
                ScrollsShown.push_back(MillisecondsSince(FScrollPosted));
                FScrollPending = false;
            }
        });
    }
    std::vector<double> Waits;
    std::vector<double> ScrollsShown;
    double StopMs = -1;
    TClock::time_point StopPosted;

    bool event(QEvent* Event) override
    {
        if (Event->type() != TProbeEvent::Kind())
            return QObject::event(Event);
        const auto* probe = static_cast<TProbeEvent*>(Event);
        switch (probe->Action) {
        case TProbeEvent::paStop:
            FWindow.ActionStartStop->trigger();
            StopMs = MillisecondsSince(probe->Posted);
            StopPosted = probe->Posted;
            break;
        case TProbeEvent::paScroll:
            if (!FScrollPending) {
                // Down and up by a step of the scroll bar in turn.
                QScrollBar* bar = FWindow.ScrollBox->verticalScrollBar();
                FScrollDown = !FScrollDown;
                bar->setValue(bar->value() + (FScrollDown ? 1 : -1) * bar->singleStep());
                FScrollPosted = probe->Posted;
                FScrollPending = true;
            }
            [[fallthrough]];
        case TProbeEvent::paInput:
            Waits.push_back(MillisecondsSince(probe->Posted));
            break;
        }
        return true;
    }

private:
    TMainDialog& FWindow;
    bool FScrollPending = false;
    bool FScrollDown = false;
    TClock::time_point FScrollPosted;
};

void FillRawSoup(TPaletteBitmap& Field)
{
    std::mt19937_64 random(7);
    for (int y = 0; y < Field.Height(); ++y) {
        uint8_t* row = Field.GetAddress(0, y);
        for (int x = 0; x < Field.Width(); x += 8) {
            const uint64_t bits = random() & random(); // about one cell in four alive
            for (int i = 0; i < 8 && x + i < Field.Width(); ++i)
                row[x + i] = (bits >> (8 * i)) & 1;
        }
    }
}

double Percentile(std::vector<double> Values, double Fraction)
{
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    return Values[std::min(Values.size() - 1, size_t(Fraction * double(Values.size())))];
}

struct TSetup
{
    const char* Label;
    bool OtherCoreBusy;
    bool GenerationsOnWindowThread;
};

const TSetup Setups[] = {
    {"", false, false},
    {", other core busy", true, false},
    {", generations on the window's thread", false, true},
};

// Keeps a core busy while it lives.
class TBusyCore
{
public:
    explicit TBusyCore(bool Busy)
    {
        if (Busy)
            FThread = std::thread([this] {
                while (!FStop)
                    FSpins.fetch_add(1, std::memory_order_relaxed);
            });
    }
    ~TBusyCore()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }

private:
    std::atomic<bool> FStop = false;
    std::atomic<uint64_t> FSpins = 0;
    std::thread FThread;
};

// False when a figure misses the target.
bool MeasureField(int Side, const TSetup& Setup)
{
    const int64_t savedCells = TMainDialog::BackgroundStepCells();
    if (Setup.GenerationsOnWindowThread)
        TMainDialog::SetBackgroundStepCells(INT64_MAX);
    const auto restore = qScopeGuard([&] { TMainDialog::SetBackgroundStepCells(savedCells); });
    QTemporaryDir config;
    const auto window = OpenBenchWindow(
        config,
        {{"SizeX", QString::number(Side)}, {"SizeY", QString::number(Side)}, {"Speed", "10"}});
    if (window->Game().Width() != Side) {
        std::printf("%d x %d: the field could not be made on this machine\n", Side, Side);
        return false;
    }
    FillRawSoup(window->Game().Bitmap());
    window->show();
    QApplication::processEvents();

    TProbeReceiver receiver(*window);
    const TBusyCore busy(Setup.OtherCoreBusy);
    window->ActionStartStop->trigger();
    const TClock::time_point start = TClock::now();
    std::atomic<bool> posting = true;
    std::thread poster([&] {
        for (int probe = 1; posting; ++probe) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ProbeIntervalMs));
            if (MillisecondsSince(start) >= RunMs) {
                QCoreApplication::postEvent(&receiver, new TProbeEvent(TProbeEvent::paStop));
                return;
            }
            QCoreApplication::postEvent(&receiver, new TProbeEvent(probe % ProbesPerScroll == 0
                                                                       ? TProbeEvent::paScroll
                                                                       : TProbeEvent::paInput));
        }
    });
    const QDeadlineTimer deadline(RunMs + 30000);
    while (window->Running() && !deadline.hasExpired())
        // Without a time limit, so that the loop sleeps until the next event (the probes come
        // every few milliseconds) as the program's own event loop does; with one, Qt polls.
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double runSeconds = MillisecondsSince(start) / 1000;
    posting = false;
    poster.join();
    // A generation still computed when Stop came is shown when it ends.
    while (window->Document->ChangingInBackground() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double lastShownMs = MillisecondsSince(receiver.StopPosted);
    QApplication::processEvents();

    const double longest = Percentile(receiver.Waits, 1.0);
    const double longestScroll = Percentile(receiver.ScrollsShown, 1.0);
    std::printf("%d x %d%s: %.1f generations/s; an input waited at most %.1f ms (99%% within "
                "%.1f ms, %zu inputs); a scroll was shown within %.1f ms (%zu scrolls); Stop "
                "took %.1f ms (target: at most %.0f ms for each), the last generation shown "
                "after %.1f ms\n",
                Side, Side, Setup.Label, window->StepCount() / runSeconds, longest,
                Percentile(receiver.Waits, 0.99), receiver.Waits.size(), longestScroll,
                receiver.ScrollsShown.size(), receiver.StopMs, TargetMs, lastShownMs);
    std::fflush(stdout);
    return Setup.GenerationsOnWindowThread ||
           (receiver.StopMs >= 0 && receiver.StopMs <= TargetMs && longest <= TargetMs &&
            longestScroll <= TargetMs);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterModules();
    TApplication app(argc, argv);
    std::vector<int> sides;
    for (int i = 1; i < argc; ++i)
        sides.push_back(std::atoi(argv[i]));
    if (sides.empty())
        sides = {10000, 20000, 46340};
    bool met = true;
    for (const int side : sides)
        for (const TSetup& setup : Setups)
            met = MeasureField(side, setup) && met;
    return met ? 0 : 1;
}
