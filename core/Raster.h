#pragma once
// The bitmap operations the engine needs, on indexed pixel memory of 8 bits per pixel laid out
// bottom-up (the last row of the picture comes first in memory). Rectangles are moved row by row.

#include "core/Types.h"

#include <QtGlobal>
#include <cstdint>

class QImage;

// Indexed pixel memory as a bitmap lays it out: Memory is the first byte of the bottom row.
struct TRasterView
{
    uint8_t* Memory = nullptr;
    qsizetype BytesPerLine = 0;
    int Width = 0;
    int Height = 0;

    // Address of the first pixel of row y, y counted from the top.
    uint8_t* Row(int y) const
    {
        return Memory + static_cast<qsizetype>(Height - 1 - y) * BytesPerLine;
    }
    TRect Bounds() const { return {0, 0, Width, Height}; }
};

namespace Raster {

// Intersection of two rectangles; empty (Right <= Left or Bottom <= Top) when they do not meet.
TRect Intersect(const TRect& A, const TRect& B);

// Sets every pixel of Rect that lies inside Dst to Index.
void FillRect(const TRasterView& Dst, const TRect& Rect, uint8_t Index);

// Copies SrcRect of Src to Dst with its top-left pixel at At; what falls outside Dst (or outside
// Src) is dropped, the rest lands where it would have landed without clipping.
void CopyRect(const TRasterView& Dst, TPoint At, const TRasterView& Src, TRect SrcRect);

// As CopyRect, but every source pixel becomes a Scale x Scale block (Scale >= 1).
void CopyRectScaled(const TRasterView& Dst, TPoint At, const TRasterView& Src, TRect SrcRect,
                    int Scale);

// Copies a true-colour picture onto Dst with its top-left pixel at At. Each colour becomes the
// lowest of the first SearchCount entries of Table (0x00RRGGBB, as a bitmap's colour table holds
// them) that equals it; a colour equal to none becomes the nearest of the first Count entries.
void CopyTrueColor(const TRasterView& Dst, TPoint At, const QImage& Src, const uint32_t* Table,
                   int Count, int SearchCount);

// Writes SrcRect of Src, turned or mirrored, into Dst at (0, 0). Dst must be SrcRect's size,
// with width and height exchanged for the quarter turns.
void Transform(const TRasterView& Dst, const TRasterView& Src, const TRect& SrcRect,
               TTransformation Transformation);

} // namespace Raster
