#pragma once
// A progress for tests: notes every report and asks the work to stop where told to.

#include "core/Progress.h"

#include <vector>

class TProgressRecorder : public TProgress
{
public:
    struct TReport
    {
        double Fraction;
        bool Stoppable;
    };

    // StopAt > 0: asks the work to stop at its StopAt-th point where it may stop, and at every one
    // after it. 0: never.
    explicit TProgressRecorder(int StopAt = 0) : FStopAt(StopAt) {}

    bool Reached(double Fraction, bool Stoppable) override
    {
        Reports.push_back({Fraction, Stoppable});
        if (Stoppable)
            ++StoppablePoints;
        return !(FStopAt > 0 && Stoppable && StoppablePoints >= FStopAt);
    }

    std::vector<TReport> Reports;
    int StoppablePoints = 0;

private:
    int FStopAt;
};

// While it lives, work reports every Cells cells.
class TProgressGranularity
{
public:
    explicit TProgressGranularity(qint64 Cells) : FSaved(ProgressGranularity())
    {
        SetProgressGranularity(Cells);
    }
    ~TProgressGranularity() { SetProgressGranularity(FSaved); }

private:
    qint64 FSaved;
};
