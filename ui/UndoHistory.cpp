/*
 * Records document changes as steps and replays them in both directions by swapping contents. A
 * step is built before its change and copies the blocks or the whole field its scope names; a
 * stroke starts without cells and is filled through KeepCell while it is open. TUndoHistory moves
 * the same step object between two lists, whose backs are the steps nearest to now. Steps must be
 * exchanged in that order, since stored cells fit only the field they were taken from. Trim keeps
 * both lists within the budget.
 */
#include "ui/UndoHistory.h"

#include "core/FieldLimits.h"
#include "core/Raster.h"

#include <algorithm>
#include <numeric>

namespace {

TRect Clipped(const TRect& R, const TGame& Game)
{
    // Right and Bottom are exclusive. On a field 10 wide, columns -3 to 5 become 0 to 5, while 12
    // to 15 become 12 to 10, which is empty and yields a default rectangle.
    const TRect n = NormalizedRect(R);
    const TRect c = {std::max(n.Left, 0), std::max(n.Top, 0), std::min(n.Right, Game.Width()),
                     std::min(n.Bottom, Game.Height())};
    return c.Right > c.Left && c.Bottom > c.Top ? c : TRect{};
}

qsizetype BytesOf(const TDocumentState& State)
{
    return (State.Name.capacity() + State.Description.capacity()) * qsizetype(sizeof(QChar));
}

} // namespace

TUndoStep::TUndoStep(const QString& Caption, const TChangeScope& Scope, const TGame& Game,
                     const TDocumentState& State)
    : FCaption(Caption), FKind(Scope.Kind), FState(State)
{
    switch (FKind) {
    case TChangeScope::skRegions:
        for (const TRect& region : Scope.Regions)
            if (const TRect r = Clipped(region, Game); r.Width() > 0) {
                // Both lists grow together: Exchange pairs region i with block i.
                FRegions.push_back(r);
                FBlocks.push_back(TCellBlock::Take(Game.Bitmap().ReadView(), r));
            }
        break;
    case TChangeScope::skField:
    case TChangeScope::skRun:
        FField = TFieldSnapshot::Take(Game);
        break;
    case TChangeScope::skState:
    case TChangeScope::skStroke:
        break;
    }
}

void TUndoStep::KeepCell(const TGame& Game, int Col, int Row)
{
    if (Col < 0 || Row < 0 || Col >= Game.Width() || Row >= Game.Height())
        return;
    // Cells are numbered row by row: on a field 10 wide, column 3 of row 2 is 23, and Exchange
    // gets back 23 % 10 = 3 and 23 / 10 = 2. The width must therefore be the same both times.
    const uint32_t index = uint32_t(qsizetype(Row) * Game.Width() + Col);
    // Only the first visit counts. A pen crossing a cell twice would otherwise store the stroke's
    // own value as the old one.
    if (!FKeptCells.insert(index).second)
        return;
    FCellIndex.push_back(index);
    FCellState.push_back(Game.GetCellState(Col, Row));
}

void TUndoStep::Close()
{
    // Without this set KeepCell cannot tell which cells are held, so a closed stroke must not be
    // given more.
    FKeptCells = {};
    FCellIndex.shrink_to_fit();
    FCellState.shrink_to_fit();
}

void TUndoStep::Exchange(TGame& Game, TDocumentState& State)
{
    std::swap(FState, State);
    switch (FKind) {
    case TChangeScope::skRegions: {
        // Every region is read before any is written: regions may overlap.
        std::vector<TCellBlock> now;
        for (const TRect& r : FRegions)
            now.push_back(TCellBlock::Take(Game.Bitmap().ReadView(), r));
        const TRasterView field = Game.Bitmap().View();
        for (size_t i = 0; i < FRegions.size(); ++i)
            FBlocks[i].Put(field, {FRegions[i].Left, FRegions[i].Top});
        FBlocks = std::move(now);
        break;
    }
    case TChangeScope::skStroke: {
        const int w = Game.Width();
        for (size_t i = 0; i < FCellIndex.size(); ++i) {
            const int col = int(FCellIndex[i] % uint32_t(w));
            const int row = int(FCellIndex[i] / uint32_t(w));
            const TCellState now = Game.GetCellState(col, row);
            Game.SetCellState(col, row, FCellState[i]);
            FCellState[i] = now;
        }
        break;
    }
    case TChangeScope::skField:
    case TChangeScope::skRun: {
        // Taken before Restore overwrites the field. The constructor has filled FField for both of
        // these kinds.
        TFieldSnapshot now = TFieldSnapshot::Take(Game);
        FField->Restore(Game);
        FField = std::move(now);
        break;
    }
    case TChangeScope::skState:
        break;
    }
}

qsizetype TUndoStep::Bytes() const
{
    qsizetype bytes = qsizetype(sizeof(TUndoStep)) + BytesOf(FState);
    for (const TCellBlock& block : FBlocks)
        bytes += block.Bytes() + qsizetype(sizeof(TCellBlock) + sizeof(TRect));
    bytes += qsizetype(FCellIndex.capacity() * sizeof(uint32_t) + FCellState.capacity());
    // A hash set spends about a node and a bucket on each element.
    bytes += qsizetype(FKeptCells.size()) * 32;
    if (FField)
        bytes += FField->Bytes();
    return bytes;
}

qsizetype TUndoHistory::DefaultBudget()
{
    constexpr qsizetype OneGiB = qsizetype(1) << 30;
    // With 2 GiB available the budget is 512 MiB; from 4 GiB upwards it stays at 1 GiB.
    return std::min(OneGiB, AvailableMemory() / 4);
}

TUndoHistory::TUndoHistory(qsizetype Budget) : FBudget(Budget) {}

void TUndoHistory::SetBudget(qsizetype Value)
{
    FBudget = Value;
    Trim();
}

qsizetype TUndoHistory::Bytes() const
{
    qsizetype bytes = 0;
    for (const auto* list : {&FUndo, &FRedo})
        for (const auto& step : *list)
            bytes += step->Bytes();
    return bytes;
}

void TUndoHistory::Push(std::unique_ptr<TUndoStep> Step)
{
    // Comes before the push because SetOpen closes the back of FUndo, which must still be the
    // previous step.
    SetOpen(false);
    FRedo.clear();
    FUndo.push_back(std::move(Step));
    Trim();
}

void TUndoHistory::SetOpen(bool Value)
{
    if (FOpen && !Value)
        FUndo.back()->Close();
    FOpen = Value && !FUndo.empty();
}

bool TUndoHistory::Undo(TGame& Game, TDocumentState& State)
{
    SetOpen(false);
    if (FUndo.empty())
        return false;
    std::unique_ptr<TUndoStep> step = std::move(FUndo.back());
    FUndo.pop_back();
    step->Exchange(Game, State);
    FRedo.push_back(std::move(step));
    // The exchange can change the step's size, for instance when the two fields differ in size.
    Trim();
    return true;
}

bool TUndoHistory::Redo(TGame& Game, TDocumentState& State)
{
    SetOpen(false);
    if (FRedo.empty())
        return false;
    std::unique_ptr<TUndoStep> step = std::move(FRedo.back());
    FRedo.pop_back();
    step->Exchange(Game, State);
    FUndo.push_back(std::move(step));
    Trim();
    return true;
}

void TUndoHistory::Clear()
{
    FOpen = false;
    FUndo.clear();
    FRedo.clear();
}

// The oldest undo steps go first, then the redo steps farthest from now, and last the step
// that has just been done: a step is never refused, at worst the history is emptied.
void TUndoHistory::Trim()
{
    qsizetype bytes = Bytes();
    while (bytes > FBudget && (!FUndo.empty() || !FRedo.empty())) {
        // With A and B to undo and C to redo, A goes first, then C, then B.
        auto& list = FUndo.size() > 1 || FRedo.empty() ? FUndo : FRedo;
        // Open reads the back of FUndo, so the flag must fall before the list becomes empty.
        if (&list == &FUndo && FUndo.size() == 1)
            FOpen = false;
        bytes -= list.front()->Bytes();
        list.pop_front();
    }
}
