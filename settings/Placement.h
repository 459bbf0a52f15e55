#pragma once
// Window placement: where a window stored in the registry is put back on screen. The registry
// side (TAppRegistry::SavePlacement and LoadPlacement) is defined in Placement.cpp; the
// arithmetic is here as plain functions.

#include "core/Types.h"
#include "settings/EnumSet.h"

#include <cstdint>

enum TPlacementOption : uint8_t { poPosition, poSize };
using TPlacementOptions = TEnumSet<TPlacementOption>;

// A window's frame position and size in screen pixels.
struct TBounds
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TBounds&) const = default;
};

// The position of a dialog on a first start: centred by the sizes alone (screen coordinates, not
// an offset from the main window), never negative.
TPoint FirstStartPosition(const TSize& MainWindow, const TSize& Form);

// Stored bounds made reachable on a monitor whose available area is Area (screen coordinates,
// right and bottom exclusive): the size is limited to the area (at least 1 pixel), the top edge,
// which carries the title bar and the menu, is brought into the area, and at least half of the
// window's width and of its height stays on it. Any stored numbers are safe: nothing overflows.
TBounds KeepOnMonitor(const TBounds& Bounds, const TRect& Area);
