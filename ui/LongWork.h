#pragma once
// Long commands of the window show how far they are. Once the work has taken about half a second,
// a window-modal progress dialog appears; from then on the window is painted again between the
// work's reports (core/Progress.h). The dialog blocks all input to the window, so nothing can
// change the document under the work.

#include "core/Progress.h"

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

class TLongWork : public TProgress
{
public:
    // While it lives, the work of this thread reports here. Cancellable work offers Cancel in the
    // dialog; a request to cancel is heeded at the next point where the work may stop, and Cancel
    // is disabled once the work is past the last such point.
    TLongWork(QWidget* Window, const QString& Label, bool Cancellable);
    ~TLongWork() override;

    bool Reached(double Fraction, bool Stoppable) override;

    // The dialog, once it shows; nullptr before.
    QProgressDialog* Dialog() const { return FDialog.get(); }

    // How long work runs before the dialog appears: 500 ms unless changed (tests make it 0).
    static int ShowDelayMs();
    static void SetShowDelayMs(int Value);

private:
    QWidget* FWindow;
    QString FLabel;
    bool FCancellable;
    bool FCancelRequested = false;
    bool FSeenStoppable = false;
    QElapsedTimer FStarted;
    QElapsedTimer FLastEvents;
    std::unique_ptr<QProgressDialog> FDialog;
    TProgressScope FScope;

    void ShowDialog();
    void RequestCancel();
    void KeepWindowPainted();
};
