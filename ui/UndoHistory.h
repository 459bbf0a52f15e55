#pragma once
// The steps that Undo and Redo walk through. A step keeps the other side of a change: what the
// document was before it while it waits to be undone, what it was after it while it waits to be
// redone. Undoing or redoing exchanges that with the document, so each side is kept only once.

#include "core/FieldSnapshot.h"
#include "core/GameCore.h"

#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

// The part of the document besides its cells that each step keeps whole.
struct TDocumentState
{
    QString Name;
    QString Description; // the comment lines, one per line
    bool Wrapping = false;
    TRect Selection{-1, -1, -1, -1};
    int StepCount = 0;

    bool operator==(const TDocumentState&) const = default;
};

// What a change may write besides the document's state, so that its step keeps only that.
struct TChangeScope
{
    enum TKind : uint8_t {
        skState,   // no cells
        skRegions, // the cells of Regions
        skStroke,  // single cells, kept one by one as they are first written (pen strokes)
        skField,   // any cell, and the field's size (New, Open, a generation)
        skRun,     // a run: the field at the start, and everything that happens until it stops
    };
    TKind Kind = skState;
    std::vector<TRect> Regions;

    static TChangeScope State() { return {skState, {}}; }
    static TChangeScope Of(std::vector<TRect> Regions) { return {skRegions, std::move(Regions)}; }
    static TChangeScope Stroke() { return {skStroke, {}}; }
    static TChangeScope Field() { return {skField, {}}; }
    static TChangeScope Run() { return {skRun, {}}; }
};

class TUndoStep
{
public:
    // Keeps what Scope says of Game and State as they are now, before the change.
    TUndoStep(const QString& Caption, const TChangeScope& Scope, const TGame& Game,
              const TDocumentState& State);

    const QString& Caption() const { return FCaption; }
    TChangeScope::TKind Kind() const { return FKind; }
    // For a stroke: keeps the cell as it is now, unless the step holds it already.
    void KeepCell(const TGame& Game, int Col, int Row);
    // The step is complete: a stroke lets go of what it needed to find its cells.
    void Close();
    // Puts what the step keeps into Game and State, and keeps theirs instead.
    void Exchange(TGame& Game, TDocumentState& State);
    // The memory the step holds.
    qsizetype Bytes() const;

private:
    QString FCaption;
    TChangeScope::TKind FKind;
    TDocumentState FState;
    std::vector<TRect> FRegions;
    std::vector<TCellBlock> FBlocks;
    std::vector<uint32_t> FCellIndex;
    std::vector<uint8_t> FCellState;
    std::unordered_set<uint32_t> FKeptCells;
    std::optional<TFieldSnapshot> FField;
};

// The undo and redo lists, bounded by a memory budget: the oldest steps go first.
class TUndoHistory
{
public:
    // At most 1 GiB, and never more than a quarter of the memory this machine has free.
    static qsizetype DefaultBudget();

    explicit TUndoHistory(qsizetype Budget = DefaultBudget());

    qsizetype Budget() const { return FBudget; }
    void SetBudget(qsizetype Value);
    // The memory all steps hold.
    qsizetype Bytes() const;

    // A new step clears the redo list.
    void Push(std::unique_ptr<TUndoStep> Step);
    // The step last pushed, while it may still grow (a stroke, a run); else nullptr.
    TUndoStep* Open() const { return FOpen ? FUndo.back().get() : nullptr; }
    void SetOpen(bool Value);
    // The open step grew: the budget is checked again.
    void Grown() { Trim(); }

    bool CanUndo() const { return !FUndo.empty(); }
    bool CanRedo() const { return !FRedo.empty(); }
    int UndoCount() const { return int(FUndo.size()); }
    int RedoCount() const { return int(FRedo.size()); }
    QString UndoCaption() const { return CanUndo() ? FUndo.back()->Caption() : QString(); }
    QString RedoCaption() const { return CanRedo() ? FRedo.back()->Caption() : QString(); }
    // Exchanges the last step with the document and moves it to the other list; false when
    // there is none.
    bool Undo(TGame& Game, TDocumentState& State);
    bool Redo(TGame& Game, TDocumentState& State);
    void Clear();

private:
    qsizetype FBudget;
    std::deque<std::unique_ptr<TUndoStep>> FUndo;
    std::deque<std::unique_ptr<TUndoStep>> FRedo;
    bool FOpen = false;

    void Trim();
};
