#include "core/Raster.h"

#include "core/Progress.h"

#include <QImage>
#include <algorithm>
#include <cstring>

namespace Raster {

TRect Intersect(const TRect& A, const TRect& B)
{
    return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
}

namespace {

bool IsEmpty(const TRect& R)
{
    return R.Right <= R.Left || R.Bottom <= R.Top;
}

// The part of a block of the given size placed at At that lies inside Dst, in Dst coordinates.
TRect ClippedTarget(const TRasterView& Dst, TPoint At, int Width, int Height)
{
    return Intersect(Dst.Bounds(), {At.X, At.Y, At.X + Width, At.Y + Height});
}

} // namespace

void FillRect(const TRasterView& Dst, const TRect& Rect, uint8_t Index)
{
    const TRect r = Intersect(Dst.Bounds(), Rect);
    if (IsEmpty(r))
        return;
    TRowProgress progress(r.Height(), r.Width(), false);
    for (int y = r.Top; y < r.Bottom; ++y) {
        progress(y - r.Top);
        std::memset(Dst.Row(y) + r.Left, Index, r.Width());
    }
}

namespace {

// Narrows SrcRect to the part inside Src and moves At (in destination pixels, Scale per source
// pixel) along with it.
void ClipSource(const TRasterView& Src, TRect& SrcRect, TPoint& At, int Scale = 1)
{
    const TRect inside = Intersect(Src.Bounds(), SrcRect);
    At.X += (inside.Left - SrcRect.Left) * Scale;
    At.Y += (inside.Top - SrcRect.Top) * Scale;
    SrcRect = inside;
}

} // namespace

void CopyRect(const TRasterView& Dst, TPoint At, const TRasterView& Src, TRect SrcRect)
{
    ClipSource(Src, SrcRect, At);
    if (IsEmpty(SrcRect))
        return;
    const TRect target = ClippedTarget(Dst, At, SrcRect.Width(), SrcRect.Height());
    if (IsEmpty(target))
        return;
    const int srcLeft = SrcRect.Left + (target.Left - At.X);
    const int srcTop = SrcRect.Top + (target.Top - At.Y);
    TRowProgress progress(target.Height(), target.Width(), false);
    for (int y = target.Top; y < target.Bottom; ++y) {
        progress(y - target.Top);
        std::memmove(Dst.Row(y) + target.Left, Src.Row(srcTop + y - target.Top) + srcLeft,
                     target.Width());
    }
}

void CopyRectScaled(const TRasterView& Dst, TPoint At, const TRasterView& Src, TRect SrcRect,
                    int Scale)
{
    if (Scale < 1)
        return;
    ClipSource(Src, SrcRect, At, Scale);
    if (IsEmpty(SrcRect))
        return;
    if (Scale == 1) {
        CopyRect(Dst, At, Src, SrcRect);
        return;
    }
    const TRect target = ClippedTarget(Dst, At, SrcRect.Width() * Scale, SrcRect.Height() * Scale);
    if (IsEmpty(target))
        return;
    // Build each scaled row once, then copy it to the Scale rows it covers.
    int builtFor = -1;
    uint8_t* firstCopy = nullptr;
    for (int y = target.Top; y < target.Bottom; ++y) {
        const int srcY = SrcRect.Top + (y - At.Y) / Scale;
        uint8_t* out = Dst.Row(y) + target.Left;
        if (srcY == builtFor) {
            std::memcpy(out, firstCopy, target.Width());
            continue;
        }
        const uint8_t* in = Src.Row(srcY);
        for (int x = target.Left; x < target.Right; ++x)
            *out++ = in[SrcRect.Left + (x - At.X) / Scale];
        builtFor = srcY;
        firstCopy = Dst.Row(y) + target.Left;
    }
}

namespace {

int ColorDistance(uint32_t A, uint32_t B)
{
    const int dr = int((A >> 16) & 0xFF) - int((B >> 16) & 0xFF);
    const int dg = int((A >> 8) & 0xFF) - int((B >> 8) & 0xFF);
    const int db = int(A & 0xFF) - int(B & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// The lowest entry among the first SearchCount that holds Rgb; failing that, the nearest of the
// first Count entries.
uint8_t IndexOfColor(uint32_t Rgb, const uint32_t* Table, int Count, int SearchCount)
{
    for (int i = 0; i < SearchCount; ++i)
        if ((Table[i] & 0xFFFFFF) == Rgb)
            return static_cast<uint8_t>(i);
    int best = 0;
    int bestDistance = INT32_MAX;
    for (int i = 0; i < Count; ++i) {
        const int d = ColorDistance(Rgb, Table[i] & 0xFFFFFF);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0)
                break;
        }
    }
    return static_cast<uint8_t>(best);
}

} // namespace

void CopyTrueColor(const TRasterView& Dst, TPoint At, const QImage& Src, const uint32_t* Table,
                   int Count, int SearchCount)
{
    const TRect target = ClippedTarget(Dst, At, Src.width(), Src.height());
    if (IsEmpty(target) || Count < 1)
        return;
    const QImage rgb = Src.format() == QImage::Format_RGB32 || Src.format() == QImage::Format_ARGB32
                           ? Src
                           : Src.convertToFormat(QImage::Format_RGB32);
    uint32_t lastRgb = 0;
    uint8_t lastIndex = IndexOfColor(0, Table, Count, SearchCount);
    TRowProgress progress(target.Height(), target.Width(), false);
    for (int y = target.Top; y < target.Bottom; ++y) {
        progress(y - target.Top);
        const auto* in = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y - At.Y));
        uint8_t* out = Dst.Row(y);
        for (int x = target.Left; x < target.Right; ++x) {
            const uint32_t color = in[x - At.X] & 0xFFFFFF;
            if (color != lastRgb) {
                lastRgb = color;
                lastIndex = IndexOfColor(color, Table, Count, SearchCount);
            }
            out[x] = lastIndex;
        }
    }
}

namespace {

// A quarter turn goes in tiles of this many rows and columns, so that the rows it reads and the
// rows it writes stay in the cache: row by row, each pixel written would land in a row of its own.
constexpr int TurnTile = 64;

// trLeft: (c, r) -> (r, w - 1 - c); trRight: (c, r) -> (h - 1 - r, c).
void QuarterTurn(const TRasterView& Dst, const TRasterView& Src, const TRect& SrcRect, bool Left)
{
    const int w = SrcRect.Width();
    const int h = SrcRect.Height();
    TRowProgress progress(h, w, false);
    const uint8_t* in[TurnTile];
    for (int r0 = 0; r0 < h; r0 += TurnTile) {
        progress(r0);
        const int rows = std::min(TurnTile, h - r0);
        for (int i = 0; i < rows; ++i)
            in[i] = Src.Row(SrcRect.Top + r0 + i) + SrcRect.Left;
        for (int c0 = 0; c0 < w; c0 += TurnTile) {
            const int c1 = std::min(c0 + TurnTile, w);
            for (int c = c0; c < c1; ++c) {
                if (Left) {
                    uint8_t* out = Dst.Row(w - 1 - c) + r0;
                    for (int i = 0; i < rows; ++i)
                        out[i] = in[i][c];
                } else {
                    uint8_t* out = Dst.Row(c) + (h - 1 - r0);
                    for (int i = 0; i < rows; ++i)
                        out[-i] = in[i][c];
                }
            }
        }
    }
}

} // namespace

void Transform(const TRasterView& Dst, const TRasterView& Src, const TRect& SrcRect,
               TTransformation Transformation)
{
    if (Transformation == trLeft || Transformation == trRight) {
        QuarterTurn(Dst, Src, SrcRect, Transformation == trLeft);
        return;
    }
    const int w = SrcRect.Width();
    const int h = SrcRect.Height();
    TRowProgress progress(h, w, false);
    for (int r = 0; r < h; ++r) {
        progress(r);
        const uint8_t* in = Src.Row(SrcRect.Top + r) + SrcRect.Left;
        switch (Transformation) {
        case trLeft:
        case trRight:
            break;
        case trTurn: // (c, r) -> (w - 1 - c, h - 1 - r)
            std::reverse_copy(in, in + w, Dst.Row(h - 1 - r));
            break;
        case trVert: // (c, r) -> (c, h - 1 - r)
            std::memcpy(Dst.Row(h - 1 - r), in, w);
            break;
        case trHorz: // (c, r) -> (w - 1 - c, r)
            std::reverse_copy(in, in + w, Dst.Row(r));
            break;
        }
    }
}

} // namespace Raster
