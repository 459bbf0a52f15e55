/*
 * Maps the progress of nested steps onto one fraction and passes it to the progress installed on
 * the current thread. Scopes and parts save the thread's state and put it back when destroyed, so
 * they must end in reverse order of creation. Work on another thread sees no progress unless that
 * thread installs its own.
 */
#include "core/Progress.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

// The progress of this thread, and the part of it that the work now reporting fills.
struct TCurrent
{
    TProgress* Progress = nullptr;
    double Base = 0;
    double Scale = 1;
};

thread_local TCurrent Current;

std::atomic<qint64> Granularity{qint64(1) << 20};

// False only when a stoppable report is asked to stop. Within a part from 0.9 to 1, 50 of 100
// reports 0.9 + 0.5 * 0.1 = 0.95.
bool Report(qint64 Done, qint64 Total, bool Stoppable)
{
    if (!Current.Progress)
        return true;
    const double fraction = Total > 0 ? std::clamp(double(Done) / double(Total), 0.0, 1.0) : 0.0;
    return Current.Progress->Reached(Current.Base + fraction * Current.Scale, Stoppable) ||
           !Stoppable;
}

} // namespace

TProgressScope::TProgressScope(TProgress& Progress)
    : FSaved{Current.Progress, Current.Base, Current.Scale}
{
    Current = {&Progress, 0, 1};
}

TProgressScope::~TProgressScope()
{
    Current = {FSaved.Progress, FSaved.Base, FSaved.Scale};
}

TProgressPart::TProgressPart(double From, double To) : FBase(Current.Base), FScale(Current.Scale)
{
    Current.Base = FBase + From * FScale;
    Current.Scale = (To - From) * FScale;
}

TProgressPart::~TProgressPart()
{
    Current.Base = FBase;
    Current.Scale = FScale;
}

bool ProgressWatched()
{
    return Current.Progress != nullptr;
}

void ReportStoppable(qint64 Done, qint64 Total)
{
    if (!Report(Done, Total, true))
        throw TCancelled();
}

void ReportUnstoppable(qint64 Done, qint64 Total)
{
    Report(Done, Total, false);
}

qint64 ProgressGranularity()
{
    return Granularity;
}

void SetProgressGranularity(qint64 Cells)
{
    Granularity = std::max<qint64>(Cells, 1);
}

// With 2^20 cells between reports, rows of 1024 cells report every 1024 rows. Unwatched work gets
// an unreachable FNext; this is decided once, here.
TRowProgress::TRowProgress(qint64 Rows, qint64 CellsPerRow, bool Stoppable)
    : FRows(Rows),
      FStep(std::max<qint64>(ProgressGranularity() / std::max<qint64>(CellsPerRow, 1), 1)),
      FNext(ProgressWatched() ? 0 : std::numeric_limits<qint64>::max()), FStoppable(Stoppable)
{
}

void TRowProgress::Report(qint64 Row)
{
    FNext = Row + FStep;
    if (FStoppable)
        ReportStoppable(Row, FRows);
    else
        ReportUnstoppable(Row, FRows);
}
