#include "settings/ColorFns.h"

#include <cmath>

int32_t SwapRedBlue(int32_t Value)
{
    const uint32_t v = static_cast<uint32_t>(Value);
    const uint32_t swapped = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
    return static_cast<int32_t>(swapped);
}

uint8_t ClampByte(float Value)
{
    if (std::isnan(Value))
        return 0;
    // nearbyint rounds halves to even in the default rounding mode.
    const float rounded = std::nearbyint(Value);
    if (rounded <= 0.0f)
        return 0;
    if (rounded >= 255.0f)
        return 255;
    return static_cast<uint8_t>(rounded);
}

namespace {

int Channel(TColor Color, int Shift)
{
    return (static_cast<uint32_t>(Color) >> Shift) & 0xFF;
}

uint8_t BlendChannel(TColor Color1, TColor Color2, int Shift, float Ratio)
{
    const int c1 = Channel(Color1, Shift);
    const int c2 = Channel(Color2, Shift);
    // Product and sum are exact in double; only the final rounding to single precision remains.
    const float sum = static_cast<float>(static_cast<double>(Ratio) * (c2 - c1) + c1);
    return ClampByte(sum);
}

} // namespace

TColor BlendColors(TColor Color1, TColor Color2, float Ratio)
{
    if (std::isnan(Ratio) || Ratio <= 0.0f)
        return Color1;
    if (Ratio >= 1.0f)
        return Color2;
    const uint32_t r = BlendChannel(Color1, Color2, 0, Ratio);
    const uint32_t g = BlendChannel(Color1, Color2, 8, Ratio);
    const uint32_t b = BlendChannel(Color1, Color2, 16, Ratio);
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}
