#pragma once
// The pattern being edited: the game, the pattern's name and comments, the file it was last
// opened from or saved to, its edges (wrapping), the selection and the generation counter.
// Every change to them passes through Change(), which records the undo step.

#include "core/GameCore.h"
#include "ui/UndoHistory.h"

#include <QObject>
#include <QThreadPool>
#include <functional>
#include <future>
#include <memory>

class TDocument;

// What an edit is handed: the only way to write the document.
class TDocumentEdit
{
public:
    TGame& Game() { return FGame; }
    TDocumentState& State() { return FState; }
    // A cell written by a stroke: the step keeps it as it was first.
    void SetCell(int Col, int Row, TCellState Value);

private:
    friend class TDocument;
    TDocumentEdit(TGame& Game, TDocumentState& State, TUndoStep* Step)
        : FGame(Game), FState(State), FStep(Step)
    {
    }
    TGame& FGame;
    TDocumentState& FState;
    TUndoStep* FStep;
};

class TDocument : public QObject
{
    Q_OBJECT
public:
    explicit TDocument(QObject* Parent = nullptr);
    ~TDocument() override;

    const TGame& Game() const
    {
        WaitForBackground();
        return *FGame;
    }
    // The game for writing without a step: for tests that set up a field, never for commands.
    TGame& UnrecordedGame()
    {
        WaitForBackground();
        return *FGame;
    }
    const TDocumentState& State() const
    {
        WaitForBackground();
        return FState;
    }
    const QString& Name() const { return FState.Name; }
    const QString& Description() const { return FState.Description; }
    bool Wrapping() const { return FState.Wrapping; }
    const TRect& Selection() const { return FState.Selection; }
    int StepCount() const
    {
        WaitForBackground();
        return FState.StepCount;
    }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& Value) { FFileName = Value; }

    // The one way to change the document: runs Edit and records the undo step named Caption,
    // which keeps what Scope says may change. An empty caption records nothing (the selection as
    // a tool draws it). A stroke goes on with each further stroke change until another change
    // or EndStroke; a run takes every change until EndRun into its one step. When Edit throws,
    // what it changed stays as it is and the step is still recorded, so Undo can take it back.
    void Change(const QString& Caption, const TChangeScope& Scope,
                const std::function<void(TDocumentEdit&)>& Edit);
    void EndStroke();
    void EndRun();
    bool RunOpen() const { return FRunOpen; }

    // Within a run: runs Edit on a thread of its own, so that the window keeps answering while a
    // generation of a huge field is computed, and then Done on this object's thread from its
    // event loop, handing it Edit's result (whose get() raises what Edit raised). Meanwhile
    // whatever reads the game, the generation counter or the whole state, and every change,
    // waits for Edit to return. A second call first finishes the first.
    using TBackgroundDone = std::function<void(std::future<bool>& Result)>;
    void ChangeInBackground(const std::function<bool(TDocumentEdit&)>& Edit,
                            const TBackgroundDone& Done);
    bool ChangingInBackground() const { return FBackground.valid(); }
    // Waits for the change in the background, if any, and runs its Done now.
    void FinishChangeInBackground();
    // The field's size, which no change in the background alters: without waiting for one.
    TSize FieldSize() const { return FGame->Size(); }

    // Sets the selection without a step; a selection belongs to the step it was made with.
    void Select(const TRect& Value);

    TUndoHistory& History() { return FHistory; }
    const TUndoHistory& History() const { return FHistory; }
    // False when there is nothing to undo or redo.
    bool Undo();
    bool Redo();

signals:
    // After every change, undo and redo: the field's size may have changed.
    void Changed();

private:
    std::unique_ptr<TGame> FGame;
    TDocumentState FState;
    QString FFileName;
    TUndoHistory FHistory;
    bool FStrokeOpen = false;
    bool FRunOpen = false;
    QThreadPool FBackgroundThread;
    std::future<bool> FBackground;
    TBackgroundDone FBackgroundDone;
    // Tells the queued end of a change in the background from that of an earlier one, which
    // was finished already.
    quint64 FBackgroundSerial = 0;

    void WaitForBackground() const
    {
        if (FBackground.valid())
            FBackground.wait();
    }
};
