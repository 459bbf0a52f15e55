/*
 * Checks the cursors that LoadCursorResource returns for the five names in CursorNames. Each must
 * be a small bitmap with a solid hot spot, must be found whatever the case of its name, and must
 * differ from the other four. The pictures are judged and compared as pixels, through one
 * conversion to ARGB.
 */
#include "ui/Cursors.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>
#include <iterator>

namespace {

const char* const CursorNames[] = {"SELECTION", "PEN", "TEXT", "MAGICWAND", "MOVE"};

// Puts each picture in the same format, because QImage's == treats images of different formats as
// unequal even when they look alike.
QImage CursorImage(const QCursor& Cursor)
{
    return Cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(Cursors, EveryToolCursorShowsOnAnyColourWithItsHotSpotOnThePicture)
{
    for (const char* name : CursorNames) {
        SCOPED_TRACE(name);
        const std::optional<QCursor> cursor = LoadCursorResource(QLatin1String(name));
        // Stops here when the cursor is missing, as the optional is dereferenced below.
        ASSERT_TRUE(cursor.has_value());
        EXPECT_EQ(cursor->shape(), Qt::BitmapCursor);
        const QImage image = CursorImage(*cursor);
        ASSERT_FALSE(image.isNull());
        EXPECT_LE(image.width(), 32);
        EXPECT_LE(image.height(), 32);

        // The hot spot picks the cell, so it must lie on a drawn pixel the user can aim with.
        const QPoint hot = cursor->hotSpot();
        ASSERT_TRUE(image.rect().contains(hot)) << hot.x() << "," << hot.y();
        EXPECT_EQ(qAlpha(image.pixel(hot)), 255);

        // A transparent background, and black next to white so that it shows on any colour.
        int transparent = 0, black = 0, white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Each comparison adds 0 or 1. Partly transparent pixels and opaque greys from 40
                // to 215 count in none of the three sums.
                transparent += qAlpha(pixel) == 0;
                black += qAlpha(pixel) == 255 && qGray(pixel) < 40;
                white += qAlpha(pixel) == 255 && qGray(pixel) > 215;
            }
        EXPECT_GT(transparent, image.width() * image.height() / 2);
        EXPECT_GT(black, 10);
        EXPECT_GT(white, 10);
    }
}

TEST(Cursors, NamesAreLookedUpIgnoringCase)
{
    struct Case
    {
        const char* Query;
        const char* Name; // nullptr: no cursor
    };
    const Case cases[] = {
        {"Selection", "SELECTION"}, {"pen", "PEN"},          {"Text", "TEXT"},
        {"MagicWand", "MAGICWAND"}, {"move", "MOVE"},        {"mOvE", "MOVE"},
        {"PENS", nullptr},          {"Magic Wand", nullptr}, {"", nullptr},
        {"Arrow", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Query);
        const std::optional<QCursor> found = LoadCursorResource(QLatin1String(c.Query));
        // Checks both ways: a name without a cursor must give none. For such a name there is no
        // picture to compare.
        ASSERT_EQ(found.has_value(), c.Name != nullptr);
        if (!found)
            continue;
        const std::optional<QCursor> stored = LoadCursorResource(QLatin1String(c.Name));
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(CursorImage(*found), CursorImage(*stored));
        EXPECT_EQ(found->hotSpot(), stored->hotSpot());
    }
}

TEST(Cursors, EveryToolHasACursorOfItsOwn)
{
    const int count = std::size(CursorNames);
    // Takes each pair once: five names give 4 + 3 + 2 + 1 = 10 comparisons. value() throws when a
    // cursor is missing, which fails the test.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            EXPECT_NE(CursorImage(LoadCursorResource(QLatin1String(CursorNames[i])).value()),
                      CursorImage(LoadCursorResource(QLatin1String(CursorNames[j])).value()))
                << CursorNames[i] << " " << CursorNames[j];
}
