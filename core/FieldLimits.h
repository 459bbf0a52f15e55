#pragma once
// How large a field this machine can hold. Linux grants huge allocations and fails only when the
// pages are touched, so a size is checked against the memory the machine has free before the
// field is made, not by trying.

#include "core/Types.h"

#include <QString>
#include <QtGlobal>

// The bytes the field bitmap of Size takes: rows rounded up to 4 bytes. Computed in 64 bits.
qsizetype FieldBytes(const TSize& Size);

// The memory the machine has free now, in bytes: MemAvailable of /proc/meminfo, else the free
// physical pages.
qsizetype AvailableMemory();

// The most bytes a field may take while Available bytes are free: half of them, because a copy
// of the whole field (a turn, the clipboard, a film frame) must fit beside it; and below 2^31,
// because a field has fewer than 2^31 cells.
qsizetype FieldByteLimit(qsizetype Available);

// The one check every reader, the clipboard and the Universe page make before they allocate a
// field: the memory free when it is made decides, for as many sizes as are asked after it.
class TFieldSizeCheck
{
public:
    TFieldSizeCheck();
    // Fields of at most Limit bytes fit.
    explicit TFieldSizeCheck(qsizetype Limit) : FLimit(Limit) {}

    // True when a field of Width x Height cells (each at least 1) fits; sizes beyond an int never
    // do.
    bool Fits(qint64 Width, qint64 Height) const;
    // Empty when the field fits; otherwise the message that says so and names the largest square
    // field that fits: "A field of 100000 x 100000 cells does not fit in the memory of this
    // machine; the largest square field it can make is 1000 x 1000 (1000000 cells)." When the
    // limit is the program's own bound of 2^31 - 1 bytes (FieldByteLimit with memory to spare),
    // the message names that bound instead of the memory.
    QString Error(qint64 Width, qint64 Height) const;
    // Raises Error's message unless the field fits.
    void Check(qint64 Width, qint64 Height) const;

private:
    qsizetype FLimit;
};
