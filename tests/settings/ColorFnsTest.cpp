/*
 * Checks the arithmetic on packed colours: swapping the red and blue bytes, turning a float into a
 * byte, and blending two colours channel by channel. The blend cases expect the same
 * round-half-to-even results as the byte conversion.
 */
#include "settings/ColorFns.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(ColorFns, SwapRedBlueExchangesTheLowestAndThirdByte)
{
    // The bytes 0x44 and 0x22 change places while 0x11 and 0x33 stay. Swapping twice must give the
    // input back.
    EXPECT_EQ(SwapRedBlue(0x11223344), 0x11443322);
    EXPECT_EQ(SwapRedBlue(int32_t(0xFF0000FF)), int32_t(0xFFFF0000));
    EXPECT_EQ(SwapRedBlue(SwapRedBlue(0x7A5B3C1D)), 0x7A5B3C1D);
}

TEST(ColorFns, ClampByteRoundsHalvesToEvenThenClamps)
{
    struct Case
    {
        float value;
        int expected;
    };
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2, where rounding halves up would
    // give 3 for the latter.
    for (const Case c : {Case{0.5f, 0},
                         {1.5f, 2},
                         {2.5f, 2},
                         {254.5f, 254},
                         {255.5f, 255},
                         {-0.4f, 0},
                         {-3.0f, 0},
                         {300.0f, 255},
                         {127.49f, 127},
                         {127.51f, 128}})
        EXPECT_EQ(ClampByte(c.value), c.expected) << c.value;
}

TEST(ColorFns, BlendColorsMovesEachChannelTowardTheSecondColour)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Ratio outside (0, 1) returns an input whole, highest byte included.
    EXPECT_EQ(BlendColors(int32_t(0xFF000010), 0x00FFFFFF, 0.0f), int32_t(0xFF000010));
    // NaN fails every ordered comparison, yet it has to take the same way out as a ratio of 0.
    EXPECT_EQ(BlendColors(int32_t(0xFF000010), 0x00FFFFFF, nan), int32_t(0xFF000010));
    EXPECT_EQ(BlendColors(0x000000, int32_t(0x80FFFFFF), 1.0f), int32_t(0x80FFFFFF));
    EXPECT_EQ(BlendColors(0x000000, int32_t(0x80FFFFFF), 7.0f), int32_t(0x80FFFFFF));
    // The grid's pitch colour: a quarter of the way from silver to black.
    EXPECT_EQ(BlendColors(0xC0C0C0, 0x000000, 0.25f), 0x909090);
    // Per channel, halves rounded to even, highest byte cleared.
    EXPECT_EQ(BlendColors(int32_t(0x11000001), 0x00000004, 0.5f), 0x00000002); // 2.5 -> 2
    EXPECT_EQ(BlendColors(0x000003, 0x000000, 0.5f), 0x000002);                // 1.5 -> 2
    EXPECT_EQ(BlendColors(0x0000FF, 0xFF0000, 0.5f), 0x800080);                // 127.5 -> 128
}
