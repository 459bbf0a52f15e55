// Run control of the main window: steps, the timer and the speed.

#include "ui/Document.h"
#include "ui/MainDlg.h"

#include "settings/ErrorReport.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <algorithm>

namespace {

// Timer interval in milliseconds for the speeds 1 to 10.
constexpr int SpeedIntervals[10] = {820, 700, 400, 200, 100, 50, 20, 10, 5, 1};

// 2581 as "2 581": large counts read at a glance.
QString GroupedThousands(int Value)
{
    QString digits = QString::number(Value);
    for (int at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, ' ');
    return digits;
}

} // namespace

// A generation, or with the first pass shown, half of one. Alone it is an undo step of its
// own; within a run it belongs to the run's one step, so a generation costs the history nothing.
void TMainDialog::Step()
{
    bool generated = false;
    Document->Change("Step", TChangeScope::Field(),
                     [&](TDocumentEdit& Edit) { generated = Advance(Edit, FOptions.ShowPass1); });
    ShowStep(generated);
}

// False when only the first pass was made.
bool TMainDialog::Advance(TDocumentEdit& Edit, bool ShowPass1)
{
    TGame& game = Edit.Game();
    if (!game.Pending()) {
        game.Pass1();
        if (ShowPass1)
            return false;
    }
    game.Pass2();
    ++Edit.State().StepCount;
    return true;
}

void TMainDialog::ShowStep(bool Generated)
{
    if (!Generated) {
        if (Filming())
            AddGifFrame();
        Redraw();
        return;
    }
    Redraw();
    if (Filming())
        AddGifFrame();
    ShowCounters();
    if (Game().ActiveCells() == 0 && FOptions.StopOnDead)
        SetRunning(false);
}

int64_t TMainDialog::FBackgroundStepCells = int64_t(1) << 28;

// A step of a run. On a huge field the generation is computed off the window's thread, and the
// timer waits for it: the window answers meanwhile, and shows only whole generations.
void TMainDialog::RunStep()
{
    // A generation that was still being computed when the run last stopped is shown first.
    Document->FinishChangeInBackground();
    if (!FRunning)
        return;
    if (int64_t(Game().Width()) * Game().Height() < FBackgroundStepCells) {
        Step();
        return;
    }
    const bool showPass1 = FOptions.ShowPass1;
    Document->ChangeInBackground(
        [showPass1](TDocumentEdit& Edit) { return Advance(Edit, showPass1); },
        [this](std::future<bool>& Result) { ShowBackgroundStep(Result); });
    Timer->stop();
}

void TMainDialog::ShowBackgroundStep(std::future<bool>& Result)
{
    Guarded([&] {
        bool generated = false;
        try {
            generated = Result.get();
        } catch (...) {
            SetRunning(false);
            throw;
        }
        // Long work holds the field (a film frame would show it half done): it shows the
        // generation when it is done, and starts the timer again.
        if (FInLongWork)
            FDeferredStep = generated;
        else
            ShowStepAndPaint(generated);
    });
    // As on the window's thread, a step that failed to show (a film frame) does not stop the run.
    if (FRunning && !FInLongWork)
        Timer->start();
}

void TMainDialog::ShowStepAndPaint(bool Generated)
{
    ShowStep(Generated);
    // The field view paints before the next generation holds the field.
    PaintBox->ShowPendingRepaint();
    PaintBox->repaint();
}

void TMainDialog::ShowCounters()
{
    StatusPanels[1]->setText(QString::number(StepCount()));
    StatusPanels[2]->setText(QString::number(Game().ActiveCells()));
}

void TMainDialog::ShowPopulation()
{
    // Counting a field that long work is still writing through its pixel memory would leave the
    // game believing it knows cells that are about to change; the paint after the work counts.
    // A generation off the window's thread is not waited for either: its own paint counts.
    if (FInLongWork || Document->ChangingInBackground())
        return;
    const QString text = "Population " + GroupedThousands(Game().Population());
    if (StatusPanels[3]->text() != text)
        StatusPanels[3]->setText(text);
}

void TMainDialog::SetRunning(bool Value)
{
    if (Value == FRunning)
        return;
    if (Value)
        Document->FinishChangeInBackground();
    FRunning = Value;
    PaintBox->SetRunning(Value);
    if (Value)
        Timer->start();
    else
        Timer->stop();
    if (Value) {
        ActionStartStop->setIcon(QIcon(":/icons/ActionStop.svg"));
        ActionStartStop->setText("Stop");
        // The run is one undo step: it keeps the field and the counter as they are now.
        WithProgress("Starting the run...", false, [this] {
            Document->Change("Run", TChangeScope::Run(),
                             [](TDocumentEdit& Edit) { Edit.State().StepCount = 0; });
        });
        StatusPanels[1]->setText("0");
        ActionStep->setEnabled(false);
        if (Mode() == dmSelect)
            PaintBox->DrawSelection(Selection());
        RunStep();
    } else {
        Document->EndRun();
        PaintBox->ShowPendingRepaint();
        ActionStartStop->setIcon(QIcon(":/icons/ActionStartStop.svg"));
        ActionStartStop->setText("Start");
        SetFilming(false);
        ActionStep->setEnabled(true);
        if (Mode() == dmSelect)
            PaintBox->DrawSelection(Selection());
    }
}

void TMainDialog::ActionStartStopExecute()
{
    SetRunning(!FRunning);
}

void TMainDialog::ActionStepExecute()
{
    // Alone, a step keeps the whole field for Undo, which takes a while on a huge field.
    WithProgress("Step...", false, [this] { Step(); });
}

void TMainDialog::TimerTimer()
{
    RunStep();
}

void TMainDialog::UpdateSpeed()
{
    const int speed = std::clamp(FOptions.Speed, 0, 10);
    if (speed != 0)
        Timer->setInterval(SpeedIntervals[speed - 1]);
    else
        SetRunning(false);
    TrackBarSpeed->setValue(speed);
}

void TMainDialog::TrackBarSpeedChange()
{
    FOptions.Speed = TrackBarSpeed->value();
    UpdateSpeed();
}
