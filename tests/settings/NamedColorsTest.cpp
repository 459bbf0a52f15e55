/*
 * Checks the table of named colours, the lookups over it, the conversion between TColor and
 * QColor, and the pixels DrawColorItem leaves on a canvas. Qt serves as the independent reference:
 * its keyword list gives the expected names and values, and its palette gives the system colours.
 * A TColor holds red in its lowest byte and blue in its third, the reverse of the usual
 * hexadecimal notation, so many cases use values whose red and blue differ. The drawing tests
 * paint into a QImage filled with a colour no item uses, then read single pixels back.
 */
#include "settings/ColorFns.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Works on a copy because remove() changes the string in place. "Light SeaGreen" becomes
// "lightseagreen", the spelling Qt knows.
QString KeywordOf(const QString& Caption)
{
    return QString(Caption).remove(QLatin1Char(' ')).toLower();
}

// Unpacks the bytes without the code under test, so a mistake in ToQColor cannot hide itself.
// 0xFFF8F0 gives red 0xF0 = 240, green 0xF8 = 248 and blue 0xFF = 255. The highest byte is
// ignored.
QColor Rgb(TColor Color)
{
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

} // namespace

TEST(NamedColors, HoldTheCssKeywordsSpelledWithGrayInAlphabeticalOrder)
{
    QStringList expected;
    // Qt lists both spellings of the grays and also "transparent", which has no opaque value.
    // Dropping these leaves one keyword for each table entry.
    for (const QString& name : QColor::colorNames())
        if (!name.contains(QLatin1String("grey")) && name != QLatin1String("transparent"))
            expected.append(name);
    expected.sort();

    // The table's keywords are left unsorted on purpose: comparing them with the sorted list
    // checks the order of the table as well as its contents.
    QStringList keywords;
    for (const TNamedColor& entry : NamedColors)
        keywords.append(KeywordOf(entry.Caption));
    EXPECT_EQ(NamedColorCount, 140);
    EXPECT_EQ(keywords, expected);
}

TEST(NamedColors, ValuesAreTheKeywordsRgbWithZeroHighestByte)
{
    for (const TNamedColor& entry : NamedColors) {
        // A caption that is no keyword gives an invalid QColor, which equals no valid colour, so a
        // misspelt entry fails here too.
        EXPECT_EQ(Rgb(entry.Color), QColor::fromString(KeywordOf(entry.Caption)))
            << entry.Caption.toStdString();
        EXPECT_FALSE(IsSystemColor(entry.Color)) << entry.Caption.toStdString();
    }
}

TEST(NamedColors, TellingRowsMatchIndexCaptionAndValue)
{
    // Each row states its colour twice, as three components and as the packed value, so that the
    // table and RgbColor are checked against the same literal. For Dark Golden Rod, 184, 134, 11
    // is B8, 86, 0B, packed from the blue end as 0x0B86B8.
    struct Row
    {
        int index;
        const char* caption;
        int red, green, blue;
        TColor color;
    };
    const Row rows[] = {
        {0, "Alice Blue", 240, 248, 255, 0xFFF8F0},
        {2, "Aqua", 0, 255, 255, 0xFFFF00},
        {7, "Black", 0, 0, 0, 0x000000},
        {9, "Blue", 0, 0, 255, 0xFF0000},
        {20, "Cyan", 0, 255, 255, 0xFFFF00},
        {23, "Dark Golden Rod", 184, 134, 11, 0x0B86B8},
        {45, "Fuchsia", 255, 0, 255, 0xFF00FF},
        {50, "Gray", 128, 128, 128, 0x808080},
        {71, "Light SeaGreen", 32, 178, 170, 0xAAB220},
        {72, "Light SkyBlue", 135, 206, 250, 0xFACE87},
        {73, "Light SlateGray", 119, 136, 153, 0x998877},
        {74, "Light SteelBlue", 176, 196, 222, 0xDEC4B0},
        {76, "Lime", 0, 255, 0, 0x00FF00},
        {79, "Magenta", 255, 0, 255, 0xFF00FF},
        {81, "Medium Aqua Marine", 102, 205, 170, 0xAACD66},
        {113, "Red", 255, 0, 0, 0x0000FF},
        {122, "Silver", 192, 192, 192, 0xC0C0C0},
        {136, "White", 255, 255, 255, 0xFFFFFF},
        {139, "Yellow Green", 154, 205, 50, 0x32CD9A},
    };
    for (const Row& row : rows) {
        const TNamedColor& entry = NamedColors[row.index];
        EXPECT_EQ(entry.Caption, QString::fromLatin1(row.caption)) << row.index;
        EXPECT_EQ(entry.Color, row.color) << row.caption;
        EXPECT_EQ(RgbColor(row.red, row.green, row.blue), row.color) << row.caption;
    }
}

TEST(NamedColors, GetNamedColorCaptionsAppendsInTableOrder)
{
    // The entry already in the list shows that the captions are appended and the list is not
    // cleared, which moves table entry i to position i + 1.
    QStringList items{QStringLiteral("Custom")};
    GetNamedColorCaptions(items);
    ASSERT_EQ(items.size(), 1 + NamedColorCount);
    EXPECT_EQ(items.first(), QStringLiteral("Custom"));
    for (int i = 0; i < NamedColorCount; ++i)
        EXPECT_EQ(items[i + 1], NamedColors[i].Caption) << i;
}

TEST(NamedColors, FindNamedColorGivesTheFirstEntryWithTheValue)
{
    // Only Cyan and Magenta repeat an earlier value (Aqua, Fuchsia).
    const int cyan = 20, aqua = 2, magenta = 79, fuchsia = 45;
    for (int i = 0; i < NamedColorCount; ++i) {
        // A search from the front stops at the earlier twin: index 20 is found as 2 and index 79
        // as 45. Every other entry is found at its own index.
        const int first = i == cyan ? aqua : i == magenta ? fuchsia : i;
        // -7 is neither an index nor the usual -1, so a lookup that reports success without
        // setting the index is noticed.
        int index = -7;
        EXPECT_TRUE(FindNamedColor(NamedColors[i].Color, index)) << i;
        EXPECT_EQ(index, first) << NamedColors[i].Caption.toStdString();
    }
    EXPECT_EQ(NamedColors[cyan].Color, NamedColors[aqua].Color);
    EXPECT_EQ(NamedColors[magenta].Color, NamedColors[fuchsia].Color);
}

TEST(NamedColors, FindNamedColorComparesAll32BitsAndLeavesIndexWhenMissing)
{
    // 0x01FFFFFF and -1 have the low 24 bits of White, and 0xFF000000 has those of Black. A lookup
    // that masked off the highest byte would wrongly find entries 136 and 7.
    const TColor missing[] = {RgbColor(1, 2, 3), static_cast<TColor>(0x01FFFFFF), clWindow,
                              clHighlight,       static_cast<TColor>(0xFF000000), -1};
    for (const TColor color : missing) {
        int index = 55;
        EXPECT_FALSE(FindNamedColor(color, index)) << std::hex << color;
        EXPECT_EQ(index, 55);
    }
}

namespace {

// The third entry repeats the value of the first, to test which one a lookup returns. The fourth
// lies past the count of 3 that the tests give their pools, so it must not be served.
const TNamedColor PoolFixture[] = {
    {QStringLiteral("Ember"), RgbColor(200, 40, 10)},
    {QStringLiteral("Moss"), RgbColor(40, 120, 30)},
    {QStringLiteral("Ember Again"), RgbColor(200, 40, 10)},
    {QStringLiteral("Beyond"), RgbColor(5, 6, 7)},
};

} // namespace

TEST(ColorPool, ServesOnlyItsCountOfEntries)
{
    const TColorPool pool(PoolFixture, 3);
    EXPECT_EQ(pool.Count(), 3);

    QStringList captions{QStringLiteral("kept")};
    pool.GetCaptions(captions);
    EXPECT_EQ(captions, (QStringList{"kept", "Ember", "Moss", "Ember Again"}));

    struct Case
    {
        TColor color;
        int expected;
    };
    // The repeated value gives 0 and not 2. RgbColor(5, 6, 7) is in the array but past the count,
    // so it is as unknown as black.
    for (const Case c : {Case{RgbColor(200, 40, 10), 0},
                         {RgbColor(40, 120, 30), 1},
                         {RgbColor(5, 6, 7), -1},
                         {RgbColor(0, 0, 0), -1}}) {
        EXPECT_EQ(pool.ColorToIndex(c.color), c.expected) << std::hex << c.color;
        // The overload with an index argument reports a miss through its result and leaves the
        // argument alone, where the other overload returns -1.
        int index = 99;
        EXPECT_EQ(pool.ColorToIndex(c.color, index), c.expected >= 0);
        EXPECT_EQ(index, c.expected >= 0 ? c.expected : 99);
    }
}

TEST(ColorPool, TheProgramsPoolCoversTheNamedColors)
{
    EXPECT_EQ(NamedColorPool.Count(), NamedColorCount);
    // No earlier entry has the value of the last one, so finding it at its own index shows that
    // the pool reaches the end of the table.
    EXPECT_EQ(NamedColorPool.ColorToIndex(NamedColors[NamedColorCount - 1].Color),
              NamedColorCount - 1);
}

// Colours a palette so that every role differs, with alpha below 0xFF to show that drawing
// always gets an opaque colour.
class SystemColors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The palette belongs to the whole application, so it has to be saved before it is
        // replaced. Otherwise later tests would run with these colours.
        Saved = QApplication::palette();
        QPalette palette;
        // The shade runs on across the three groups, so a role also differs between active,
        // inactive and disabled. The first colour is (10, 70, 130), the next (13, 91, 169).
        int shade = 10;
        for (const QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (int role = 0; role < QPalette::NColorRoles; ++role, shade += 3)
                palette.setColor(group, QPalette::ColorRole(role),
                                 QColor(shade % 256, (shade * 7) % 256, (shade * 13) % 256, 128));
        QApplication::setPalette(palette);
    }
    void TearDown() override { QApplication::setPalette(Saved); }

    // Reads the active group, the one system colours are expected to come from, and replaces the
    // palette's alpha of 128 with 255.
    static QColor Opaque(QPalette::ColorRole Role)
    {
        QColor color = QApplication::palette().color(QPalette::Active, Role);
        color.setAlpha(0xFF);
        return color;
    }

    QPalette Saved;
};

TEST_F(SystemColors, ToQColorTakesThePaletteRoleOfASystemColour)
{
    struct Case
    {
        TColor color;
        QPalette::ColorRole role;
    };
    for (const Case c : {Case{clWindow, QPalette::Base},
                         {clWindowText, QPalette::Text},
                         {clHighlight, QPalette::Highlight},
                         {clHighlightText, QPalette::HighlightedText},
                         {clBtnFace, QPalette::Button},
                         {clBtnText, QPalette::ButtonText}})
        EXPECT_EQ(ToQColor(c.color), Opaque(c.role)) << std::hex << c.color;
}

TEST(ColorConversion, RgbColoursRoundTripOpaque)
{
    // RgbColor(255, 0, 128) would come back changed if red and blue were swapped in one direction
    // only, and 0 covers the smallest value.
    for (const TColor color : {RgbColor(1, 2, 3), RgbColor(255, 0, 128), TColor(0)}) {
        const QColor converted = ToQColor(color);
        EXPECT_EQ(converted, Rgb(color)) << std::hex << color;
        EXPECT_EQ(converted.alpha(), 0xFF);
        EXPECT_EQ(ToTColor(converted), color);
    }
    // A TColor has no place for transparency: alpha 40 is dropped and not blended into the
    // components.
    EXPECT_EQ(ToTColor(QColor(10, 20, 30, 40)), RgbColor(10, 20, 30));
}

namespace {

// An item of 16 pixels' height at (4, 2) on a canvas painted in a colour no item uses.
const QColor Untouched(0x12, 0x34, 0x56);
const QRect ItemRect(4, 2, 120, 16);
constexpr TColor ItemBackground = RgbColor(10, 20, 30);
constexpr TColor SwatchColor = RgbColor(200, 100, 50);

QImage Canvas()
{
    QImage image(130, 20, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill is what makes "untouched" something that can
    // be tested.
    image.fill(Untouched);
    return image;
}

// The empty caption keeps text out of the picture, leaving only background, highlight, swatch and
// outline to be compared.
QImage DrawnItem(bool Selected)
{
    QImage image = Canvas();
    QPainter painter(&image);
    DrawColorItem(painter, ItemBackground, QString(), Selected, ItemRect, SwatchColor);
    return image;
}

enum TExpected { exUntouched, exBackground, exHighlight, exSwatch, exWhite };

// Resolves the kind when a test runs, because the highlight depends on the application's palette
// at that moment.
QColor ExpectedColor(TExpected Kind)
{
    switch (Kind) {
    case exUntouched:
        return Untouched;
    case exBackground:
        return ToQColor(ItemBackground);
    case exHighlight:
        return ToQColor(clHighlight);
    case exSwatch:
        return ToQColor(SwatchColor);
    case exWhite:
        break;
    }
    return Qt::white;
}

struct PixelCase
{
    int x, y;
    TExpected unselected, selected;
};

} // namespace

// An unselected item fills its whole rectangle with the background colour. A selected one fills
// only columns 5..122 and rows 3..16 with the highlight, so the rim keeps whatever was on the
// canvas.
TEST(DrawColorItem, PaintsBackgroundAndSwatchTwiceAsWideAsHigh)
{
    // Item columns 4..123, rows 2..17; swatch one pixel inside columns 4..35: 5..34, rows 3..16.
    const PixelCase cases[] = {
        {3, 2, exUntouched, exUntouched},  // left of the item
        {4, 2, exBackground, exUntouched}, // item corner: the highlight leaves a one-pixel rim
        {123, 17, exBackground, exUntouched},
        {124, 10, exUntouched, exUntouched}, // right of the item
        {4, 10, exBackground, exUntouched},  // column left of the swatch
        {5, 2, exBackground, exUntouched},   // row above the swatch
        {5, 3, exSwatch, exWhite},           // swatch corners: outlined when selected
        {34, 3, exSwatch, exWhite},
        {5, 16, exSwatch, exWhite},
        {34, 16, exSwatch, exWhite},
        {20, 3, exSwatch, exWhite}, // top edge
        {6, 4, exSwatch, exSwatch}, // inside the outline
        {33, 15, exSwatch, exSwatch},
        {35, 10, exBackground, exHighlight}, // right of the swatch
        {5, 17, exBackground, exUntouched},  // row below the swatch
        {122, 16, exBackground, exHighlight},
    };
    const QImage plain = DrawnItem(false);
    const QImage selected = DrawnItem(true);
    for (const PixelCase& c : cases) {
        EXPECT_EQ(plain.pixelColor(c.x, c.y), ExpectedColor(c.unselected)) << c.x << "," << c.y;
        EXPECT_EQ(selected.pixelColor(c.x, c.y), ExpectedColor(c.selected))
            << c.x << "," << c.y << " selected";
    }
}

TEST(DrawColorItem, DrawsTheCaptionAThirdOfTheHeightRightOfTheSwatch)
{
    QImage image(160, 30, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    // The item covers the whole image, and its background and swatch are both white. Any pixel of
    // another colour is therefore ink of the caption.
    const QRect item(0, 0, 160, 30); // swatch columns 1..58, caption from 59 + 30 / 3 = 69
    DrawColorItem(painter, RgbColor(255, 255, 255), QStringLiteral("HHHH"), false, item,
                  RgbColor(255, 255, 255));
    painter.end();

    // The bounds start out empty, so the first ink pixel sets all three. Without any ink, bottom
    // stays -1 and the assertion below stops the test.
    int left = image.width(), top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != Qt::white) {
                left = std::min(left, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, 0) << "no caption drawn";
    // The two pixels of tolerance allow for the blank space a font may leave before the stem of
    // the H.
    EXPECT_GE(left, 69);
    EXPECT_LE(left, 71);
    // top + bottom + 1 is twice the centre of the ink, and the height is twice the centre of the
    // item. Ink in rows 10..19 gives 30 - 30 = 0; up to 30 / 4 = 7 is accepted, or 3.5 pixels off
    // centre.
    EXPECT_LE(std::abs((top + bottom + 1) - item.height()), item.height() / 4)
        << "ink rows " << top << ".." << bottom;
}

// Callers get the painter back with its pen and background changed, even for an unselected item.
// As a TColor, 0xFFFF00 has red 0 and green and blue 255, hence QColor(0, 255, 255).
TEST(DrawColorItem, LeavesThePenInHighlightAndTheBackgroundInFFFF00)
{
    QImage image = Canvas();
    QPainter painter(&image);
    painter.setPen(Qt::green);
    DrawColorItem(painter, ItemBackground, QStringLiteral("x"), false, ItemRect, SwatchColor);
    EXPECT_EQ(painter.pen().color(), ToQColor(clHighlight));
    EXPECT_EQ(painter.background().color(), QColor(0, 255, 255));
}

TEST(DrawColorItem, NamedItemsAndPoolItemsPaintTheirEntrysSwatch)
{
    const TColorPool pool(PoolFixture, 3);
    struct Case
    {
        const char* what;
        std::function<void(QPainter&)> draw;
        TColor expected;
    };
    const Case cases[] = {
        {"named 71", [](QPainter& p) { DrawNamedColorItem(p, 0, 71, false, ItemRect); },
         NamedColors[71].Color},
        {"named 72", [](QPainter& p) { DrawNamedColorItem(p, 0, 72, true, ItemRect); },
         NamedColors[72].Color},
        {"pool 1", [&](QPainter& p) { pool.DrawItem(p, 0, 1, ItemRect, false); },
         PoolFixture[1].Color},
        {"pool caption", [&](QPainter& p) { pool.DrawItem(p, 0, "z", 0x0A0B0C, ItemRect, true); },
         0x0A0B0C},
    };
    for (const Case& c : cases) {
        QImage image = Canvas();
        QPainter painter(&image);
        c.draw(painter);
        painter.end();
        // Pixel (10, 10) lies in the swatch but off its outline, so the same point serves both
        // selected and unselected items.
        EXPECT_EQ(image.pixelColor(10, 10), ToQColor(c.expected)) << c.what;
    }
}
