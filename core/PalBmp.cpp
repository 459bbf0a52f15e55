/*
 * Manages a bitmap's pixel memory and colour table. Resizes and assignments change the memory and
 * its description first, then call UpdateBufferInfo, which sets the cached pointer, row length and
 * size that pixel access works from. Pixel access goes through BeforeRead or BeforeWrite, which
 * let a registered observer finish pending work first; BeforeWrite also raises the write counter.
 */
#include "core/PalBmp.h"

#include "core/Exception.h"
#include "settings/ColorFns.h"

#include <climits>
#include <cstring>
#include <new>

namespace {

constexpr std::array<TColor, 16> StandardColors = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

uint32_t ToTableEntry(TColor Color)
{
    // Swaps the outer two colour bytes: red is 0x0000FF as a TColor and 0xFF0000 in the table.
    return static_cast<uint32_t>(SwapRedBlue(Color));
}

TColor FromTableEntry(uint32_t Entry)
{
    return SwapRedBlue(static_cast<int32_t>(Entry));
}

} // namespace

TPaletteBitmap::TPaletteBitmap()
{
    for (size_t i = 0; i < StandardColors.size(); ++i)
        FTable[i] = ToTableEntry(StandardColors[i]);
}

// Callers must run UpdateBufferInfo afterwards: until then FBuffer still points at the old memory,
// which is released here.
void TPaletteBitmap::AllocatePixels(int AWidth, int AHeight, bool Zeroed)
{
    const qsizetype bytes = static_cast<qsizetype>(BytesPerLineFor(AWidth)) * AHeight;
    // A field holds fewer than 2^31 cells: offsets elsewhere rely on it.
    if (AWidth > INT_MAX - 3 || bytes > INT_MAX)
        throw Exception("Out of memory");
    try {
        decltype(FPixels) pixels(static_cast<size_t>(bytes), TZeroedAllocator<uint8_t>(Zeroed));
        // Swapped in only once the allocation has succeeded, so a failure leaves the old pixels
        // and size in place.
        FPixels.swap(pixels);
    } catch (const std::bad_alloc&) {
        throw Exception("Out of memory");
    }
    FImageWidth = AWidth;
    FImageHeight = AHeight;
}

void TPaletteBitmap::SetSize(int AWidth, int AHeight)
{
    BeforeWrite();
    if (AWidth == FImageWidth && AHeight == FImageHeight)
        return;
    // The colour table belongs to the bitmap, not to its pixel memory: it survives the resize.
    AllocatePixels(AWidth, AHeight);
    UpdateBufferInfo();
}

void TPaletteBitmap::SetSizeUnset(int AWidth, int AHeight)
{
    BeforeWrite();
    // Allocates even when the size is unchanged, unlike SetSize.
    AllocatePixels(AWidth, AHeight, false);
    UpdateBufferInfo();
}

void TPaletteBitmap::SetSize(const TSize& Value)
{
    if (Value == Size())
        return;
    if (Value.cx < 1 || Value.cy < 1)
        throw Exception("Invalid size.");
    SetSize(Value.cx, Value.cy);
}

void TPaletteBitmap::UpdateBufferInfo()
{
    BeforeWrite();
    const qsizetype needed = static_cast<qsizetype>(BytesPerLineFor(FImageWidth)) * FImageHeight;
    if (FImageWidth < 0 || FImageHeight < 0 || static_cast<qsizetype>(FPixels.size()) < needed)
        throw Exception("Error retreiving bitmap info");
    FBuffer = FPixels.empty() ? nullptr : FPixels.data();
    FBytesPerLine = BytesPerLineFor(FImageWidth);
    FWidth = FImageWidth;
    FHeight = FImageHeight;
}

void TPaletteBitmap::Assign(const TPaletteBitmap& Source)
{
    if (&Source == this)
        return;
    Source.BeforeRead();
    BeforeWrite();
    FPixels = Source.FPixels;
    FImageWidth = Source.FImageWidth;
    FImageHeight = Source.FImageHeight;
    FTable = Source.FTable;
    UpdateBufferInfo();
}

void TPaletteBitmap::Assign(TPaletteBitmap&& Source)
{
    if (&Source == this)
        return;
    // A write access for Source too, since it loses its pixels. It comes before the move so that
    // Source's observer still finds them in place.
    Source.BeforeWrite();
    BeforeWrite();
    FPixels = std::move(Source.FPixels);
    FImageWidth = Source.FImageWidth;
    FImageHeight = Source.FImageHeight;
    FTable = Source.FTable;
    UpdateBufferInfo();
    // Emptying Source and refreshing its cache sets its FBuffer to nullptr; otherwise it would
    // still point into the memory that now belongs to this bitmap.
    Source.FPixels.clear();
    Source.FImageWidth = Source.FImageHeight = 0;
    Source.UpdateBufferInfo();
}

void TPaletteBitmap::Assign(const QImage& Indexed)
{
    Q_ASSERT(Indexed.format() == QImage::Format_Indexed8);
    BeforeWrite();
    AllocatePixels(Indexed.width(), Indexed.height());
    UpdateBufferInfo();
    // Copied row by row because Address puts row 0 last in memory, while the picture's scan lines
    // start at the top. The padding bytes of each row keep the 0 they were allocated with.
    for (int y = 0; y < FHeight; ++y)
        std::memcpy(Address(0, y), Indexed.constScanLine(y), FWidth);
    const QList<QRgb> table = Indexed.colorTable();
    FTable.fill(0);
    // The mask drops the alpha byte. Entries beyond the picture's table stay 0.
    for (qsizetype i = 0; i < table.size() && i < qsizetype(FTable.size()); ++i)
        FTable[i] = table[i] & 0xFFFFFF;
}

TColorArray TPaletteBitmap::Colors() const
{
    TColorArray colors(FColorCount);
    for (int i = 0; i < FColorCount; ++i)
        colors[i] = FromTableEntry(FTable[i]);
    return colors;
}

void TPaletteBitmap::SetColors(const TColorArray& Value)
{
    if (Value.empty() || Value.size() > FTable.size())
        throw Exception("Invalid number of colors (up to 256).");
    // Entries past the new count keep their old colours; Colors() leaves them out, but GetColor
    // still reaches them.
    for (size_t i = 0; i < Value.size(); ++i)
        FTable[i] = ToTableEntry(Value[i]);
    FColorCount = static_cast<int>(Value.size());
}

TColor TPaletteBitmap::GetColor(int Index) const
{
    if (Index < 0 || Index >= static_cast<int>(FTable.size()))
        throw Exception("GetDIBColorTable failed");
    return FromTableEntry(FTable[Index]);
}

void TPaletteBitmap::SetColor(int Index, TColor Color)
{
    if (Index < 0 || Index >= static_cast<int>(FTable.size()))
        throw Exception("SetDIBColorTable failed");
    FTable[Index] = ToTableEntry(Color);
}

int TPaletteBitmap::GetBuffer(int x, int y) const
{
    BeforeRead();
    // Pixels are 0 to 255, so -1 cannot be mistaken for one.
    if (x < 0 || x >= FWidth || y < 0 || y >= FHeight)
        return -1;
    return *Address(x, y);
}

void TPaletteBitmap::SetBuffer(int x, int y, int Value)
{
    // Runs before the range check, so a call outside the bitmap also notifies the observer and
    // counts as a write.
    BeforeWrite();
    if (x < 0 || x >= FWidth || y < 0 || y >= FHeight)
        return;
    *Address(x, y) = static_cast<uint8_t>(Value);
}

QImage TPaletteBitmap::ImageView()
{
    BeforeWrite();
    if (!FBuffer)
        return QImage();
    // The image uses this memory without copying it, so whoever holds the image can change the
    // pixels; that is why this counts as a write access.
    QImage image(FBuffer, FWidth, FHeight, FBytesPerLine, QImage::Format_Indexed8);
    QList<QRgb> table(static_cast<qsizetype>(FTable.size()));
    // QRgb keeps alpha in its top byte: entry 0x0000FF becomes 0xFF0000FF, opaque blue.
    for (size_t i = 0; i < FTable.size(); ++i)
        table[i] = FTable[i] | 0xFF000000u;
    image.setColorTable(table);
    return image;
}

// FObserver must not be null here; BeforeRead checks it. An observer that wants another call has
// to register again.
void TPaletteBitmap::NotifyObserver() const
{
    // Cleared first: the observer's own work on the pixels must not call it again.
    TPixelAccessObserver* observer = FObserver;
    FObserver = nullptr;
    observer->PixelsAccessed();
}
