/*
 * Tests a palette bitmap with one byte per pixel: its memory layout, the checks on coordinates,
 * sizes and colour counts, and the Qt image laid over its pixels. Rows are stored last row first
 * and padded to four bytes, while callers count y from the top. Colours pass through the interface
 * with red in the lowest byte, but the table itself holds blue there, so the bytes are swapped on
 * the way.
 */
#include "core/PalBmp.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Red is the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
const TColorArray StandardColors = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                    0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                    0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

} // namespace

TEST(PaletteBitmap, NewBitmapHasNoPixelsAndTheStandardColours)
{
    TPaletteBitmap bmp;
    EXPECT_EQ(bmp.Size(), (TSize{0, 0}));
    EXPECT_EQ(bmp.ColorCount(), 16);
    EXPECT_EQ(bmp.Colors(), StandardColors);
}

TEST(PaletteBitmap, RowsAreFourByteAlignedAndStoredBottomUp)
{
    struct Case
    {
        int width, height, bytesPerLine;
    };
    // The width is rounded up to a multiple of 4: 5 gives 8, 9 gives 12, 1 gives 4.
    for (const Case c : {Case{5, 3, 8}, Case{8, 2, 8}, Case{9, 2, 12}, Case{1, 7, 4}}) {
        TPaletteBitmap bmp;
        bmp.SetSize(c.width, c.height);
        EXPECT_EQ(bmp.BytesPerLine(), c.bytesPerLine) << c.width;
        EXPECT_EQ(bmp.MemorySize(), c.bytesPerLine * c.height) << c.width;
        EXPECT_EQ(bmp.GetAddress(0, 0), bmp.Memory() + (c.height - 1) * c.bytesPerLine);
        EXPECT_EQ(bmp.GetAddress(0, c.height - 1), bmp.Memory());
    }
    TPaletteBitmap bmp;
    bmp.SetSize(5, 3);
    bmp.SetBuffer(2, 1, 7);
    // Row y lies in memory row height - 1 - y, here 3 - 1 - 1 = 1, so the pixel is byte 10.
    EXPECT_EQ(bmp.Memory()[1 * 8 + 2], 7);
}

TEST(PaletteBitmap, CheckedAccessIgnoresEverythingOutside)
{
    TPaletteBitmap bmp;
    bmp.SetSize(5, 3);
    std::fill(bmp.Memory(), bmp.Memory() + bmp.MemorySize(), 9);
    const std::vector<uint8_t> before(bmp.Memory(), bmp.Memory() + bmp.MemorySize());
    // With x = 5 the address would fall into the row's padding (bytes 5 to 7), still inside the
    // buffer, so the snapshot includes the padding. A read gives -1, which no stored byte can
    // equal.
    for (auto [x, y] : {std::pair{-1, 0}, {5, 0}, {0, -1}, {0, 3}}) {
        EXPECT_EQ(bmp.GetBuffer(x, y), -1) << x << "," << y;
        bmp.SetBuffer(x, y, 1);
    }
    EXPECT_EQ(std::vector<uint8_t>(bmp.Memory(), bmp.Memory() + bmp.MemorySize()), before);
}

TEST(PaletteBitmap, StoresTheLowestByteOfAValue)
{
    TPaletteBitmap bmp;
    bmp.SetSize(4, 4);
    bmp.SetBuffer(1, 1, 258);
    bmp.SetRaw(2, 2, 258);
    EXPECT_EQ(bmp.GetBuffer(1, 1), 2);
    EXPECT_EQ(bmp.GetRaw(2, 2), 2);
}

TEST(PaletteBitmap, CheckedSizeRejectsEmptySizesButIgnoresTheCurrentOne)
{
    TPaletteBitmap bmp;
    // 0 x 0 is accepted here because it is already the current size; 0 x 5 is refused below.
    bmp.SetSize(TSize{0, 0});
    EXPECT_EQ(bmp.Size(), (TSize{0, 0}));
    EXPECT_TRUE(RaisesMessage([&] { bmp.SetSize(TSize{0, 5}); }, "Invalid size."));
    EXPECT_TRUE(RaisesMessage([&] { bmp.SetSize(TSize{5, -1}); }, "Invalid size."));
    EXPECT_EQ(bmp.Size(), (TSize{0, 0}));
    bmp.SetSize(TSize{6, 2});
    EXPECT_EQ(bmp.Size(), (TSize{6, 2}));
}

TEST(PaletteBitmap, ColourCountMustBeOneTo256)
{
    TPaletteBitmap bmp;
    bmp.SetSize(2, 2);
    EXPECT_TRUE(RaisesMessage([&] { bmp.SetColors({}); }, "Invalid number of colors (up to 256)."));
    EXPECT_TRUE(RaisesMessage([&] { bmp.SetColors(TColorArray(257, 0)); },
                              "Invalid number of colors (up to 256)."));
    EXPECT_EQ(bmp.ColorCount(), 16);
    bmp.SetColors(TColorArray(256, 0x123456));
    EXPECT_EQ(bmp.ColorCount(), 256);
    EXPECT_EQ(bmp.Colors(), TColorArray(256, 0x123456));
}

TEST(PaletteBitmap, WrittenColoursSurviveAResizeAndKeepTheStandardRest)
{
    TPaletteBitmap bmp;
    bmp.SetSize(3, 3);
    const TColorArray four = {0x010203, 0x040506, 0x070809, 0x0A0B0C};
    bmp.SetColors(four);
    bmp.SetSize(40, 17);
    EXPECT_EQ(bmp.Colors(), four);
    // These entries lie beyond the four colours just set, yet GetColor still reads them from the
    // table.
    for (int i = 4; i < 16; ++i)
        EXPECT_EQ(bmp.GetColor(i), StandardColors[i]) << i;
}

TEST(PaletteBitmap, TableEntriesHoldBlueLowestAndRedInTheThirdByte)
{
    TPaletteBitmap bmp;
    bmp.SetColor(5, 0x00332211); // red 0x11, green 0x22, blue 0x33
    EXPECT_EQ(bmp.GetColor(5), 0x00332211);
    EXPECT_EQ(bmp.ColorTable()[5], 0x00112233u);
    EXPECT_EQ(bmp.ColorCount(), 16);
    EXPECT_TRUE(RaisesMessage([&] { bmp.GetColor(256); }, "GetDIBColorTable failed"));
    EXPECT_TRUE(RaisesMessage([&] { bmp.SetColor(-1, 0); }, "SetDIBColorTable failed"));
}

TEST(PaletteBitmap, ImageViewSharesThePixelsUpsideDown)
{
    TPaletteBitmap bmp;
    bmp.SetSize(3, 2);
    bmp.SetColors({0xFFFFFF, 0x0000FF});
    bmp.SetBuffer(0, 0, 1);
    // The view is laid over bmp's own memory without copying, so bmp has to outlive it.
    QImage view = bmp.ImageView();
    ASSERT_EQ(view.format(), QImage::Format_Indexed8);
    EXPECT_EQ(view.pixelIndex(0, 1), 1); // top row is the last row in memory
    EXPECT_EQ(view.pixel(0, 1), qRgb(255, 0, 0));
    // constBits() makes no deep copy, so equal addresses prove the sharing.
    EXPECT_EQ(view.constBits(), bmp.Memory());
}
