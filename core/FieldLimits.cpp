/*
 * Derives a byte limit for fields from the free memory and judges field sizes by it. A
 * default-made TFieldSizeCheck runs AvailableMemory through FieldByteLimit once and keeps the
 * result. Fits decides against that number, Error words a refusal and Check throws the wording, so
 * the three cannot disagree.
 */
#include "core/FieldLimits.h"

#include "core/Exception.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <unistd.h>

namespace {

// "MemAvailable:   123456 kB" from /proc/meminfo; -1 when the line is not there.
qsizetype MemAvailableFromProc()
{
    QFile File(QStringLiteral("/proc/meminfo"));
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    while (!File.atEnd()) {
        const QByteArray Line = File.readLine();
        if (!Line.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> Fields = Line.simplified().split(' ');
        bool Ok = false;
        const qsizetype Kilobytes = Fields.size() >= 2 ? Fields[1].toLongLong(&Ok) : 0;
        return Ok ? Kilobytes * 1024 : -1;
    }
    return -1;
}

// The edge of the largest square field within Limit bytes.
int LargestSquareEdge(qsizetype Limit)
{
    const double Cells = static_cast<double>(std::max<qsizetype>(Limit, 0));
    qsizetype Edge = static_cast<qsizetype>(std::sqrt(Cells));
    // The root ignores row padding, so step down until the padded size fits. With Limit 100 the
    // root is 10, but edge 10 takes 12 * 10 bytes and edge 9 takes 12 * 9; edge 8 takes 64.
    while (Edge > 0 && FieldBytes(TSize{int(Edge), int(Edge)}) > Limit)
        --Edge;
    return int(Edge);
}

QString TooLargeMessage(qint64 Width, qint64 Height, qsizetype Limit)
{
    const int Edge = LargestSquareEdge(Limit);
    // Name the limit that applies: the program's own bound on a field, or the free memory.
    const QString Reason = Limit >= INT_MAX
                               ? QStringLiteral("is larger than any field this program makes "
                                                "(at most %1 bytes)")
                                     .arg(INT_MAX)
                               : QStringLiteral("does not fit in the memory of this machine");
    // arg() fills the lowest number left, so the calls follow the numbers, not the places in the
    // text.
    return QStringLiteral("A field of %1 x %2 cells %5; the largest square field it can make is "
                          "%4 x %4 (%3 cells).")
        .arg(Width)
        .arg(Height)
        .arg(qsizetype(Edge) * Edge)
        .arg(Edge)
        .arg(Reason);
}

} // namespace

qsizetype FieldBytes(const TSize& Size)
{
    const qsizetype Width = std::max(Size.cx, 0);
    const qsizetype Height = std::max(Size.cy, 0);
    return (Width + 3) / 4 * 4 * Height;
}

qsizetype AvailableMemory()
{
    if (const qsizetype Available = MemAvailableFromProc(); Available >= 0)
        return Available;
    const long Pages = sysconf(_SC_AVPHYS_PAGES);
    const long PageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 on failure; the 0 returned then leads to a limit of 0, which refuses even
    // one cell.
    return Pages > 0 && PageSize > 0 ? qsizetype(Pages) * PageSize : 0;
}

qsizetype FieldByteLimit(qsizetype Available)
{
    return std::min<qsizetype>(std::max<qsizetype>(Available, 0) / 2, INT_MAX);
}

TFieldSizeCheck::TFieldSizeCheck() : FLimit(FieldByteLimit(AvailableMemory())) {}

bool TFieldSizeCheck::Fits(qint64 Width, qint64 Height) const
{
    // Sizes below 1 count as 1, which also keeps the division by Height defined.
    Width = std::max<qint64>(Width, 1);
    Height = std::max<qint64>(Height, 1);
    // With a limit of 100, 5 x 12 fits, as 8 <= 100 / 12, but 5 x 13 does not, as 100 / 13 is 7.
    return Width <= INT_MAX && Height <= INT_MAX && (Width + 3) / 4 * 4 <= FLimit / Height;
}

QString TFieldSizeCheck::Error(qint64 Width, qint64 Height) const
{
    return Fits(Width, Height) ? QString() : TooLargeMessage(Width, Height, FLimit);
}

void TFieldSizeCheck::Check(qint64 Width, qint64 Height) const
{
    if (const QString error = Error(Width, Height); !error.isEmpty())
        throw Exception(error);
}
