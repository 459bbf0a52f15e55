#pragma once
// Long work (reading and writing pattern files, region operations on large fields) tells how far
// it is and learns whether it is to stop through the progress of the thread that does it. Without
// a progress in place the reports cost a test and a branch; the work reports once every so many
// cells, never per cell.

#include <QtGlobal>
#include <exception>

// Raised by work that stopped because its progress asked it to. It stopped where it could leave
// no trace: what it was to change is as it was. Not an error: nothing is to be reported.
class TCancelled : public std::exception
{
public:
    const char* what() const noexcept override { return "Cancelled"; }
};

// Where long work reports.
class TProgress
{
public:
    virtual ~TProgress() = default;
    // Fraction (0 to 1) of the work is done. Stoppable says whether the work could stop here and
    // leave no trace; only then is a false result, asking it to stop, heeded.
    virtual bool Reached(double Fraction, bool Stoppable) = 0;
};

// While it lives, the long work of this thread reports to Progress; it restores what was in
// place before.
class TProgressScope
{
public:
    explicit TProgressScope(TProgress& Progress);
    ~TProgressScope();
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    struct TSaved
    {
        TProgress* Progress;
        double Base;
        double Scale;
    } FSaved;
};

// While it lives, the work reported from 0 to 1 is the part From to To of the enclosing work, so
// that the steps of one command fill the progress one after the other.
class TProgressPart
{
public:
    TProgressPart(double From, double To);
    ~TProgressPart();
    TProgressPart(const TProgressPart&) = delete;
    TProgressPart& operator=(const TProgressPart&) = delete;

private:
    double FBase;
    double FScale;
};

// True while a progress is in place on this thread.
bool ProgressWatched();

// For the work: Done of Total is done, at a point where stopping leaves no trace. Raises
// TCancelled when the progress asks to stop.
void ReportStoppable(qint64 Done, qint64 Total);
// For the work: Done of Total is done, at a point where it must go on.
void ReportUnstoppable(qint64 Done, qint64 Total);

// How many cells of work go between two reports of work that goes row by row: 2^20 unless
// changed (tests make it small to see reports on small fields).
qint64 ProgressGranularity();
void SetProgressGranularity(qint64 Cells);

// Reports the rows of work that goes row by row, once every ProgressGranularity() cells.
class TRowProgress
{
public:
    TRowProgress(qint64 Rows, qint64 CellsPerRow, bool Stoppable);
    // Row rows of the work are done.
    void operator()(qint64 Row)
    {
        if (Row >= FNext)
            Report(Row);
    }

private:
    qint64 FRows;
    qint64 FStep;
    qint64 FNext;
    bool FStoppable;

    void Report(qint64 Row);
};
