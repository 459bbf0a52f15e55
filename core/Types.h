#pragma once
// Plain value types shared by the engine, the settings and the user interface.

#include <array>
#include <cstdint>
#include <vector>

// A colour as $00BBGGRR: red in the lowest byte. A non-zero highest byte marks a symbolic
// system colour that only the user interface resolves.
using TColor = int32_t;
using TColorArray = std::vector<TColor>;

// Left and Top inclusive, Right and Bottom exclusive. Deliberately not QRect, whose right and
// bottom edges are inclusive.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

// R with its edges ordered: Left <= Right and Top <= Bottom.
inline TRect NormalizedRect(const TRect& R)
{
    return {R.Left < R.Right ? R.Left : R.Right, R.Top < R.Bottom ? R.Top : R.Bottom,
            R.Left < R.Right ? R.Right : R.Left, R.Top < R.Bottom ? R.Bottom : R.Top};
}

struct TPoint
{
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TSize
{
    int cx = 0;
    int cy = 0;
    bool operator==(const TSize&) const = default;
};

// The state of one cell, stored as the pixel value of the field bitmap.
using TCellState = uint8_t;
enum : TCellState { csSpace = 0, csAlive = 1, csDying = 2, csBorn = 3 };

// Element s is the colour of cell state s.
using TCellColors = std::array<TColor, 4>;

// The in-place turns and mirror images of a block of cells.
enum TTransformation : uint8_t { trLeft, trTurn, trRight, trVert, trHorz };
