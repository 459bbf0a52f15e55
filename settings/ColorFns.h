#pragma once
// Colour helpers shared by the engine and the user interface.

#include "core/Types.h"

#include <cstdint>

// Exchanges the lowest and the third byte; converts a TColor to a colour-table entry and back.
int32_t SwapRedBlue(int32_t Value);

// Rounds to the nearest integer (halves to even), then limits the result to 0..255.
uint8_t ClampByte(float Value);

// Color1 for Ratio <= 0 or NaN, Color2 for Ratio >= 1, else each RGB channel moved Ratio of the
// way from Color1 toward Color2.
TColor BlendColors(TColor Color1, TColor Color2, float Ratio);
