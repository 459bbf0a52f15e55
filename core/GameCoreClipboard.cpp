// Clipboard exchange of TGame: a region of cells as one byte block under a private format. On X11
// the format name is the selection target, so running instances exchange regions; the copying
// instance serves the block for as long as it runs.

#include "core/GameCore.h"
#include "core/Progress.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The block starts with the width and the height, each a little-endian 32-bit integer.
constexpr qint64 BlockHeaderSize = 8;

QString& RegisteredFormat()
{
    static QString Name;
    return Name;
}

// The system clipboard, or none when the process has no GUI application object.
QClipboard* SystemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

// Width and height of a block, when it holds at least the cells they announce.
bool ReadBlockSize(const QByteArray& Block, qint64& Width, qint64& Height)
{
    if (Block.size() < BlockHeaderSize)
        return false;
    Width = qFromLittleEndian<qint32>(Block.constData());
    Height = qFromLittleEndian<qint32>(Block.constData() + 4);
    return Width >= 0 && Height >= 0 && Block.size() - BlockHeaderSize >= Width * Height;
}

} // namespace

void RegisterClipboardFormat()
{
    RegisteredFormat() = QStringLiteral("CF_CELLS");
}

QString CellsClipboardFormat()
{
    return RegisteredFormat();
}

void TGame::CopyToClipboard(WId /*hWnd*/, const TRect& Src) const
{
    const QString format = CellsClipboardFormat();
    QClipboard* clipboard = SystemClipboard();
    const qint64 w = qint64(Src.Right) - Src.Left;
    const qint64 h = qint64(Src.Bottom) - Src.Top;
    if (format.isEmpty() || !clipboard || w < 0 || h < 0 || w * h + BlockHeaderSize > INT_MAX)
        return;

    QByteArray block(w * h + BlockHeaderSize, Qt::Uninitialized);
    qToLittleEndian(static_cast<qint32>(w), block.data());
    qToLittleEndian(static_cast<qint32>(h), block.data() + 4);
    char* cells = block.data() + BlockHeaderSize;
    if (w > 0)
        for (qint64 r = 0; r < h; ++r)
            std::memcpy(cells + r * w, FCells->GetAddress(Src.Left, Src.Top + int(r)), w);

    auto* data = new QMimeData;
    data->setData(format, block);
    clipboard->setMimeData(data); // takes the data and drops whatever was there
}

void TGame::CopyFromClipboard(WId /*hWnd*/, TRect& Dst)
{
    if (Dst.Left >= Width() || Dst.Top >= Height())
        return;
    const QString format = CellsClipboardFormat();
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard && !format.isEmpty() ? clipboard->mimeData() : nullptr;
    if (!data)
        return;
    const QByteArray block = data->data(format);
    qint64 w = 0;
    qint64 h = 0;
    if (!ReadBlockSize(block, w, h))
        return;

    // Clip the block to the field on all four sides; the columns and rows skipped on the left and
    // at the top move the first cell read on.
    qint64 left = Dst.Left;
    qint64 top = Dst.Top;
    qint64 columns = w;
    qint64 rows = h;
    qint64 first = BlockHeaderSize;
    if (left < 0) {
        first += -left;
        columns -= -left;
        left = 0;
    }
    if (top < 0) {
        first += w * -top;
        rows -= -top;
        top = 0;
    }
    columns = std::min(columns, Width() - left);
    rows = std::min(rows, Height() - top);

    TRowProgress progress(rows, columns, false);
    if (columns > 0)
        for (qint64 k = 0; k < rows; ++k) {
            progress(k);
            std::memcpy(FCells->GetAddress(int(left), int(top + k)),
                        block.constData() + first + k * w, columns);
        }
    Dst.Left = int(left);
    Dst.Top = int(top);
    Dst.Right = int(left + columns);
    Dst.Bottom = int(top + rows);
}
