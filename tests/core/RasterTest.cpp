/*
 * Checks pixel copies and fills on small palette bitmaps, above all at their edges. FillNumbered
 * gives pixels values that tell their origin, so an expected number names the source pixel: 21 is
 * column 1, row 2. Destinations start at 0, which marks pixels left untouched.
 */
#include "core/PalBmp.h"
#include "core/Raster.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// A bitmap whose pixel (x, y) holds 10 * y + x.
void FillNumbered(TPaletteBitmap& Bmp, int w, int h)
{
    Bmp.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Bmp.SetBuffer(x, y, 10 * y + x);
}

} // namespace

TEST(Raster, CopyRectClipsAtTheDestinationOnEverySide)
{
    TPaletteBitmap src, dst;
    FillNumbered(src, 4, 4);
    dst.SetSize(3, 3);
    // Source (2, 2) lands on (0, 0). Destination column 2 would need source column 4, which
    // doesn't exist, so it stays 0.
    Raster::CopyRect(dst.View(), {-2, -2}, src.View(), {0, 0, 4, 4});
    EXPECT_EQ(dst.GetBuffer(0, 0), 22);
    EXPECT_EQ(dst.GetBuffer(1, 1), 33);
    EXPECT_EQ(dst.GetBuffer(2, 0), 0);
    Raster::CopyRect(dst.View(), {2, 1}, src.View(), {1, 1, 3, 3});
    EXPECT_EQ(dst.GetBuffer(2, 1), 11);
    EXPECT_EQ(dst.GetBuffer(2, 2), 21);
}

TEST(Raster, ScaledCopyTurnsEachPixelIntoABlock)
{
    TPaletteBitmap src, dst;
    FillNumbered(src, 3, 2);
    dst.SetSize(7, 5);
    Raster::CopyRectScaled(dst.View(), {0, 0}, src.View(), {1, 0, 3, 2}, 3);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            // Two source columns times 3 fill columns 0 to 5; column 6 stays 0. At (4, 3) the
            // value is 10 * 1 + 1 + 1 = 12.
            const int expected = x < 6 ? 10 * (y / 3) + 1 + x / 3 : 0;
            EXPECT_EQ(dst.GetBuffer(x, y), expected) << x << "," << y;
        }
}

TEST(Raster, TrueColourPixelsBecomeTheLowestEqualEntry)
{
    TPaletteBitmap dst;
    dst.SetSize(3, 1);
    // Red is the low byte here, so 0x0000FF matches qRgb(255, 0, 0). Entries 1 and 2 are equal,
    // and 1 must win.
    dst.SetColors({0xFFFFFF, 0x0000FF, 0x0000FF, 0x000000});
    QImage picture(3, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 255, 255));
    picture.setPixel(1, 0, qRgb(255, 0, 0));
    picture.setPixel(2, 0, qRgb(0, 0, 0));
    Raster::CopyTrueColor(dst.View(), {0, 0}, picture, dst.ColorTable().data(), dst.ColorCount(),
                          dst.ColorCount());
    EXPECT_EQ(dst.GetBuffer(0, 0), 0);
    EXPECT_EQ(dst.GetBuffer(1, 0), 1);
    EXPECT_EQ(dst.GetBuffer(2, 0), 3);
}

TEST(Raster, FillRectStaysInsideTheBitmap)
{
    TPaletteBitmap bmp;
    FillNumbered(bmp, 3, 3);
    // Clipped, this leaves columns 0 and 1 of rows 1 and 2.
    Raster::FillRect(bmp.View(), {-5, 1, 2, 10}, 0);
    EXPECT_EQ(bmp.GetBuffer(0, 0), 0); // 10 * 0 + 0 already
    EXPECT_EQ(bmp.GetBuffer(1, 0), 1);
    EXPECT_EQ(bmp.GetBuffer(1, 2), 0);
    EXPECT_EQ(bmp.GetBuffer(2, 2), 22);
}
