#include "core/Raster.h"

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
    for (int y = r.Top; y < r.Bottom; ++y)
        std::memset(Dst.Row(y) + r.Left, Index, r.Width());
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
    for (int y = target.Top; y < target.Bottom; ++y)
        std::memmove(Dst.Row(y) + target.Left, Src.Row(srcTop + y - target.Top) + srcLeft,
                     target.Width());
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
    for (int y = target.Top; y < target.Bottom; ++y) {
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

void Transform(const TRasterView& Dst, const TRasterView& Src, const TRect& SrcRect,
               TTransformation Transformation)
{
    const int w = SrcRect.Width();
    const int h = SrcRect.Height();
    for (int r = 0; r < h; ++r) {
        const uint8_t* in = Src.Row(SrcRect.Top + r) + SrcRect.Left;
        switch (Transformation) {
        case trLeft: // (c, r) -> (r, w - 1 - c)
            for (int c = 0; c < w; ++c)
                Dst.Row(w - 1 - c)[r] = in[c];
            break;
        case trRight: // (c, r) -> (h - 1 - r, c)
            for (int c = 0; c < w; ++c)
                Dst.Row(c)[h - 1 - r] = in[c];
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
