#include "ui/LongWork.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

std::atomic<int> ShowDelay{500};

// Steps of the progress bar.
constexpr int Steps = 1000;

// Between two rounds of events while the work goes on: often enough for the window to follow
// (a repaint, a resize), seldom enough to cost the work nothing.
constexpr qint64 EventPeriodMs = 40;

// Neither Escape nor the close box hides the dialog while the work goes on: both ask to cancel,
// as the Cancel button does, and the work ends the dialog.
class TProgressDialog : public QProgressDialog
{
public:
    using QProgressDialog::QProgressDialog;

    void reject() override { emit canceled(); }

protected:
    void closeEvent(QCloseEvent* Event) override
    {
        Event->ignore();
        emit canceled();
    }
};

} // namespace

int TLongWork::ShowDelayMs()
{
    return ShowDelay;
}

void TLongWork::SetShowDelayMs(int Value)
{
    ShowDelay = std::max(Value, 0);
}

TLongWork::TLongWork(QWidget* Window, const QString& Label, bool Cancellable)
    : FWindow(Window), FLabel(Label), FCancellable(Cancellable), FScope(*this)
{
    FStarted.start();
}

TLongWork::~TLongWork() = default;

bool TLongWork::Reached(double Fraction, bool Stoppable)
{
    FSeenStoppable = FSeenStoppable || Stoppable;
    if (!FDialog) {
        if (FStarted.elapsed() < ShowDelay)
            return true;
        ShowDialog();
    }
    if (!Stoppable && FSeenStoppable && FDialog->findChild<QPushButton*>())
        FDialog->findChild<QPushButton*>()->setEnabled(false);
    // The bar only moves forward: a part that reports again from its start does not move it back.
    const int value = 1 + int(std::lround(std::clamp(Fraction, 0.0, 1.0) * (Steps - 1)));
    if (value > FDialog->value())
        FDialog->setValue(value);
    KeepWindowPainted();
    return !(Stoppable && FCancelRequested);
}

void TLongWork::ShowDialog()
{
    FDialog = std::make_unique<TProgressDialog>(
        FLabel, FCancellable ? QStringLiteral("Cancel") : QString(), 0, Steps, FWindow);
    FDialog->setObjectName("ProgressDialog");
    FDialog->setWindowTitle(QCoreApplication::applicationName());
    FDialog->setWindowModality(Qt::WindowModal);
    FDialog->setAutoReset(false);
    FDialog->setAutoClose(false);
    FDialog->setMinimumDuration(0);
    if (!FCancellable)
        FDialog->setCancelButton(nullptr);
    // Cancel only asks: the dialog stays, and with it the block on the window, until the work
    // has stopped.
    QObject::disconnect(FDialog.get(), &QProgressDialog::canceled, FDialog.get(),
                        &QProgressDialog::cancel);
    QObject::connect(FDialog.get(), &QProgressDialog::canceled, FDialog.get(),
                     [this] { RequestCancel(); });
    FDialog->setValue(0);
    FDialog->show();
    // The first round of events paints the dialog at once.
    FLastEvents = {};
}

void TLongWork::RequestCancel()
{
    auto* button = FDialog->findChild<QPushButton*>();
    if (!FCancellable || FCancelRequested || !button || !button->isEnabled())
        return;
    FCancelRequested = true;
    button->setEnabled(false);
    FDialog->setLabelText(QStringLiteral("Cancelling..."));
}

void TLongWork::KeepWindowPainted()
{
    if (FLastEvents.isValid() && FLastEvents.elapsed() < EventPeriodMs)
        return;
    QCoreApplication::processEvents();
    FLastEvents.start();
}
