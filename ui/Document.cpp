#include "ui/Document.h"

#include "core/Progress.h"

#include <QScopeGuard>
#include <new>

void TDocumentEdit::SetCell(int Col, int Row, TCellState Value)
{
    if (FStep)
        FStep->KeepCell(FGame, Col, Row);
    FGame.SetCellState(Col, Row, Value);
}

TDocument::TDocument(QObject* Parent) : QObject(Parent), FGame(std::make_unique<TGame>())
{
    // One thread, kept: the engine's work goes to the same thread generation after generation.
    FBackgroundThread.setMaxThreadCount(1);
    FBackgroundThread.setExpiryTimeout(-1);
}

TDocument::~TDocument()
{
    FBackgroundThread.waitForDone();
}

void TDocument::ChangeInBackground(const std::function<bool(TDocumentEdit&)>& Edit,
                                   const TBackgroundDone& Done)
{
    FinishChangeInBackground();
    Q_ASSERT(FRunOpen); // the run's one step keeps what the edit changes
    FBackgroundDone = Done;
    auto task = std::make_shared<std::packaged_task<bool()>>([this, Edit] {
        TDocumentEdit edit(*FGame, FState, nullptr);
        return Edit(edit);
    });
    FBackground = task->get_future();
    const quint64 serial = ++FBackgroundSerial;
    FBackgroundThread.start([this, task, serial] {
        (*task)();
        QMetaObject::invokeMethod(
            this,
            [this, serial] {
                if (serial == FBackgroundSerial)
                    FinishChangeInBackground();
            },
            Qt::QueuedConnection);
    });
}

void TDocument::FinishChangeInBackground()
{
    if (!FBackground.valid())
        return;
    std::future<bool> result = std::move(FBackground);
    const TBackgroundDone done = std::move(FBackgroundDone);
    FBackgroundDone = nullptr;
    done(result);
}

void TDocument::Change(const QString& Caption, const TChangeScope& Scope,
                       const std::function<void(TDocumentEdit&)>& Edit)
{
    WaitForBackground();
    if (FRunOpen || Caption.isEmpty()) {
        // Nothing to keep: an open run keeps the whole field as it was at its start.
        TDocumentEdit edit(*FGame, FState, nullptr);
        Edit(edit);
        return;
    }
    const auto changed = qScopeGuard([this] { emit Changed(); });
    const bool stroke = Scope.Kind == TChangeScope::skStroke;
    const bool opens = stroke || Scope.Kind == TChangeScope::skRun;
    if (stroke && FStrokeOpen && FHistory.Open() && FHistory.Open()->Caption() == Caption) {
        TUndoStep* step = FHistory.Open();
        TDocumentEdit edit(*FGame, FState, step);
        const auto grown = qScopeGuard([this] { FHistory.Grown(); });
        Edit(edit);
        return;
    }
    EndStroke();
    // On a large field keeping the cells for the step is a good part of the work. A change is
    // never refused for memory: when its step cannot be kept, the history is emptied and the
    // change made all the same.
    std::unique_ptr<TUndoStep> step;
    try {
        const TProgressPart keeping(0, 0.3);
        step = std::make_unique<TUndoStep>(Caption, Scope, *FGame, FState);
    } catch (const std::bad_alloc&) {
        FHistory.Clear();
    }
    const TProgressPart changing(0.3, 1);
    if (opens) {
        // A stroke or a run is in the history from its start on, and grows there.
        if (step) {
            FHistory.Push(std::move(step));
            FHistory.SetOpen(true);
        }
        FStrokeOpen = stroke;
        FRunOpen = !stroke;
        TDocumentEdit edit(*FGame, FState, stroke ? FHistory.Open() : nullptr);
        const auto grown = qScopeGuard([this] { FHistory.Grown(); });
        Edit(edit);
        return;
    }
    // A change that fails (a file that cannot be read) leaves the document as it was: it is no
    // step, and the redo list stays.
    TDocumentEdit edit(*FGame, FState, nullptr);
    Edit(edit);
    if (step)
        FHistory.Push(std::move(step));
}

void TDocument::EndStroke()
{
    if (!FStrokeOpen)
        return;
    FStrokeOpen = false;
    FHistory.SetOpen(false);
}

void TDocument::EndRun()
{
    if (!FRunOpen)
        return;
    FRunOpen = false;
    FHistory.SetOpen(false);
    emit Changed();
}

void TDocument::Select(const TRect& Value)
{
    Change(QString(), TChangeScope::State(),
           [&](TDocumentEdit& Edit) { Edit.State().Selection = Value; });
}

bool TDocument::Undo()
{
    WaitForBackground();
    EndStroke();
    EndRun();
    const bool undone = FHistory.Undo(*FGame, FState);
    FGame->SetWrapping(FState.Wrapping);
    emit Changed();
    return undone;
}

bool TDocument::Redo()
{
    WaitForBackground();
    EndStroke();
    EndRun();
    const bool redone = FHistory.Redo(*FGame, FState);
    FGame->SetWrapping(FState.Wrapping);
    emit Changed();
    return redone;
}
