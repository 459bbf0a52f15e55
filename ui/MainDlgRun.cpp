// Run control of the main window: steps, the timer and the speed.

#include "ui/MainDlg.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <algorithm>

namespace {

// Timer interval in milliseconds for the speeds 1 to 10.
constexpr int SpeedIntervals[10] = {820, 700, 400, 200, 100, 50, 20, 10, 5, 1};

} // namespace

void TMainDialog::Step()
{
    if (FGame->Pending()) {
        FGame->Pass2();
        Redraw();
        ++FStepCount;
        if (Filming())
            AddGifFrame();
        ShowCounters();
        if (FGame->ActiveCells() == 0 && FOptions.StopOnDead)
            SetRunning(false);
        return;
    }
    FGame->Pass1();
    if (FOptions.ShowPass1) {
        if (Filming())
            AddGifFrame();
        Redraw();
        return;
    }
    Step();
}

void TMainDialog::ShowCounters()
{
    StatusPanels[1]->setText(QString::number(FStepCount));
    StatusPanels[2]->setText(QString::number(FGame->ActiveCells()));
}

void TMainDialog::SetRunning(bool Value)
{
    if (Value == FRunning)
        return;
    FRunning = Value;
    if (Value)
        Timer->start();
    else
        Timer->stop();
    if (Value) {
        ActionStartStop->setIcon(QIcon(":/icons/ActionStop.svg"));
        ActionStartStop->setText("Stop");
        FStepCount = 0;
        StatusPanels[1]->setText("0");
        ActionStep->setEnabled(false);
        if (FMode == dmSelect)
            DrawSelection(FSelection);
        Step();
    } else {
        ShowPendingRepaint();
        ActionStartStop->setIcon(QIcon(":/icons/ActionStartStop.svg"));
        ActionStartStop->setText("Start");
        SetFilming(false);
        ActionStep->setEnabled(true);
        if (FMode == dmSelect)
            DrawSelection(FSelection);
    }
}

void TMainDialog::ActionStartStopExecute()
{
    SetRunning(!FRunning);
}

void TMainDialog::ActionStepExecute()
{
    Step();
}

void TMainDialog::TimerTimer()
{
    Step();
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
