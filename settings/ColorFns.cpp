/*
 * Converts between TColor, which keeps red in its lowest byte, and QColor, blends colours channel
 * by channel, and paints the entries of a colour list. Symbolic system colours stay symbolic until
 * ToQColor looks them up in the application palette, so the painting code passes clHighlight
 * around like an RGB value. The named colour table is reached through NamedColorPool, to which the
 * free functions for named colours forward. Both ways of drawing a pool entry end in
 * DrawColorItem, which paints background, swatch and caption in that order and then changes the
 * painter's pen and background.
 */
#include "settings/ColorFns.h"

#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <cmath>
#include <iterator>

// Green and the highest byte stay in place, so a second call restores the value: 0x00112233
// becomes 0x00332211 and then 0x00112233 again. Pass resolved RGB values only: in a symbolic
// system colour the index would move out of the lowest byte, where PaletteColor looks for it.
int32_t SwapRedBlue(int32_t Value)
{
    // Unsigned arithmetic treats a value whose highest byte is set as plain bits, not as a
    // negative number.
    const uint32_t v = static_cast<uint32_t>(Value);
    const uint32_t swapped = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
    return static_cast<int32_t>(swapped);
}

uint8_t ClampByte(float Value)
{
    // NaN fails both comparisons below and would reach the cast, whose result is undefined for it.
    if (std::isnan(Value))
        return 0;
    // nearbyint rounds halves to even in the default rounding mode.
    const float rounded = std::nearbyint(Value);
    // Both limits are tested before the cast, because converting a float outside the range of
    // uint8_t is undefined; this also covers the infinities. Inside the range 2.5 gives 2, 3.5
    // gives 4 and 254.5 gives 254.
    if (rounded <= 0.0f)
        return 0;
    if (rounded >= 255.0f)
        return 255;
    return static_cast<uint8_t>(rounded);
}

namespace {

// Shift selects the byte: 0 for red, 8 for green, 16 for blue. The index of a symbolic system
// colour would come out as its red channel.
int Channel(TColor Color, int Shift)
{
    return (static_cast<uint32_t>(Color) >> Shift) & 0xFF;
}

// The channel difference is a signed int, so a falling channel works like a rising one: from 200
// to 100 at Ratio 0.25 the sum is -25 + 200 = 175. A tie goes to the even value: halfway between 0
// and 5 is 2.5, which gives 2.
uint8_t BlendChannel(TColor Color1, TColor Color2, int Shift, float Ratio)
{
    const int c1 = Channel(Color1, Shift);
    const int c2 = Channel(Color2, Shift);
    // Product and sum are exact in double; only the final rounding to single precision remains.
    const float sum = static_cast<float>(static_cast<double>(Ratio) * (c2 - c1) + c1);
    return ClampByte(sum);
}

} // namespace

// Both colours must be plain RGB for a real blend, since the highest byte is ignored and the
// result has it 0. Resolve a system colour first, for example with ToTColor(ToQColor(Color)).
TColor BlendColors(TColor Color1, TColor Color2, float Ratio)
{
    // The end colours are returned whole, highest byte included, so a symbolic colour survives
    // here. NaN needs its own test: it fails both range comparisons, and ClampByte would then turn
    // every channel into 0, giving black.
    if (std::isnan(Ratio) || Ratio <= 0.0f)
        return Color1;
    if (Ratio >= 1.0f)
        return Color2;
    // From pure red (0x0000FF) to pure blue (0xFF0000) at Ratio 0.25, red is 191.25, rounded to
    // 191 (0xBF), green is 0 and blue is 63.75, rounded to 64 (0x40). The result is 0x4000BF.
    const uint32_t r = BlendChannel(Color1, Color2, 0, Ratio);
    const uint32_t g = BlendChannel(Color1, Color2, 8, Ratio);
    const uint32_t b = BlendChannel(Color1, Color2, 16, Ratio);
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

namespace {

// Where a system colour is found in a QPalette. The group is needed beside the role because
// inactive captions and grayed text differ from their active counterparts only by group.
struct TSystemColorRole
{
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

// The palette role for each classic system colour index, 0 to 30.
TSystemColorRole SystemColorRole(int Index)
{
    constexpr QPalette::ColorGroup active = QPalette::Active;
    // The position in the table is the system colour index, so rows must not be moved or left out:
    // clHighlight carries 13 and has to meet the fourteenth row. An index without a use of its own
    // still needs a row to keep the later ones in place.
    static const TSystemColorRole roles[] = {
        {active, QPalette::Button},                      // scroll bar
        {active, QPalette::Window},                      // desktop background
        {active, QPalette::Highlight},                   // active caption
        {QPalette::Inactive, QPalette::Highlight},       // inactive caption
        {active, QPalette::Window},                      // menu
        {active, QPalette::Base},                        // window
        {active, QPalette::Shadow},                      // window frame
        {active, QPalette::WindowText},                  // menu text
        {active, QPalette::Text},                        // window text
        {active, QPalette::HighlightedText},             // caption text
        {active, QPalette::Button},                      // active border
        {active, QPalette::Button},                      // inactive border
        {active, QPalette::Dark},                        // application workspace
        {active, QPalette::Highlight},                   // highlight
        {active, QPalette::HighlightedText},             // highlight text
        {active, QPalette::Button},                      // button face
        {active, QPalette::Dark},                        // button shadow
        {QPalette::Disabled, QPalette::Text},            // grayed text
        {active, QPalette::ButtonText},                  // button text
        {QPalette::Inactive, QPalette::HighlightedText}, // inactive caption text
        {active, QPalette::Light},                       // button highlight
        {active, QPalette::Shadow},                      // 3D dark shadow
        {active, QPalette::Midlight},                    // 3D light
        {active, QPalette::ToolTipText},                 // info text
        {active, QPalette::ToolTipBase},                 // info background
        {active, QPalette::Base},                        // unused index
        {active, QPalette::Link},                        // hot light
        {active, QPalette::Highlight},                   // gradient active caption
        {QPalette::Inactive, QPalette::Highlight},       // gradient inactive caption
        {active, QPalette::Highlight},                   // menu highlight
        {active, QPalette::Window},                      // menu bar
    };
    // PaletteColor passes a byte, so 31 to 255 can arrive here; they get the window background
    // role instead of reading past the table.
    if (Index < 0 || Index >= static_cast<int>(std::size(roles)))
        return {active, QPalette::Base};
    return roles[Index];
}

// The palette is asked on each call and nothing is cached, so a changed application palette shows
// at the next painting.
QColor PaletteColor(TColor SystemColor)
{
    const TSystemColorRole entry = SystemColorRole(SystemColor & 0xFF);
    QColor color = QGuiApplication::palette().color(entry.Group, entry.Role);
    // A palette entry may be translucent; the callers are promised an opaque colour, and a
    // translucent fill would let earlier painting show through.
    color.setAlpha(0xFF);
    return color;
}

} // namespace

QColor ToQColor(TColor Color)
{
    // Any nonzero highest byte selects the palette, not just 0xFF, and the middle bytes are then
    // ignored. So 0x01FFFFFF is not white: its index 255 lies beyond the table and yields the
    // window background.
    if (IsSystemColor(Color))
        return PaletteColor(Color);
    return QColor(Channel(Color, 0), Channel(Color, 8), Channel(Color, 16));
}

// Alpha is dropped. A plain RGB TColor survives the trip through ToQColor and back, while a system
// colour comes back as the RGB value it has in the palette at that moment, no longer symbolic.
TColor ToTColor(const QColor& Value)
{
    return RgbColor(Value.red(), Value.green(), Value.blue());
}

// An entry's position is its index for FindNamedColor, for drawing and for the caption list, so
// inserting a row shifts the indexes after it. NamedColorCount must change along with the rows: a
// surplus row does not compile, but a missing one leaves an entry with an empty caption and the
// value of black.
const TNamedColor NamedColors[NamedColorCount] = {
    {QStringLiteral("Alice Blue"), RgbColor(240, 248, 255)},
    {QStringLiteral("Antique White"), RgbColor(250, 235, 215)},
    {QStringLiteral("Aqua"), RgbColor(0, 255, 255)},
    {QStringLiteral("Aquamarine"), RgbColor(127, 255, 212)},
    {QStringLiteral("Azure"), RgbColor(240, 255, 255)},
    {QStringLiteral("Beige"), RgbColor(245, 245, 220)},
    {QStringLiteral("Bisque"), RgbColor(255, 228, 196)},
    {QStringLiteral("Black"), RgbColor(0, 0, 0)},
    {QStringLiteral("Blanched Almond"), RgbColor(255, 235, 205)},
    {QStringLiteral("Blue"), RgbColor(0, 0, 255)},
    {QStringLiteral("Blue Violet"), RgbColor(138, 43, 226)},
    {QStringLiteral("Brown"), RgbColor(165, 42, 42)},
    {QStringLiteral("Burly Wood"), RgbColor(222, 184, 135)},
    {QStringLiteral("Cadet Blue"), RgbColor(95, 158, 160)},
    {QStringLiteral("Chartreuse"), RgbColor(127, 255, 0)},
    {QStringLiteral("Chocolate"), RgbColor(210, 105, 30)},
    {QStringLiteral("Coral"), RgbColor(255, 127, 80)},
    {QStringLiteral("Cornflower Blue"), RgbColor(100, 149, 237)},
    {QStringLiteral("Cornsilk"), RgbColor(255, 248, 220)},
    {QStringLiteral("Crimson"), RgbColor(220, 20, 60)},
    {QStringLiteral("Cyan"), RgbColor(0, 255, 255)},
    {QStringLiteral("Dark Blue"), RgbColor(0, 0, 139)},
    {QStringLiteral("Dark Cyan"), RgbColor(0, 139, 139)},
    {QStringLiteral("Dark Golden Rod"), RgbColor(184, 134, 11)},
    {QStringLiteral("Dark Gray"), RgbColor(169, 169, 169)},
    {QStringLiteral("Dark Green"), RgbColor(0, 100, 0)},
    {QStringLiteral("Dark Khaki"), RgbColor(189, 183, 107)},
    {QStringLiteral("Dark Magenta"), RgbColor(139, 0, 139)},
    {QStringLiteral("Dark Olive Green"), RgbColor(85, 107, 47)},
    {QStringLiteral("Dark Orange"), RgbColor(255, 140, 0)},
    {QStringLiteral("Dark Orchid"), RgbColor(153, 50, 204)},
    {QStringLiteral("Dark Red"), RgbColor(139, 0, 0)},
    {QStringLiteral("Dark Salmon"), RgbColor(233, 150, 122)},
    {QStringLiteral("Dark Sea Green"), RgbColor(143, 188, 143)},
    {QStringLiteral("Dark Slate Blue"), RgbColor(72, 61, 139)},
    {QStringLiteral("Dark Slate Gray"), RgbColor(47, 79, 79)},
    {QStringLiteral("Dark Turquoise"), RgbColor(0, 206, 209)},
    {QStringLiteral("Dark Violet"), RgbColor(148, 0, 211)},
    {QStringLiteral("Deep Pink"), RgbColor(255, 20, 147)},
    {QStringLiteral("Deep Sky Blue"), RgbColor(0, 191, 255)},
    {QStringLiteral("Dim Gray"), RgbColor(105, 105, 105)},
    {QStringLiteral("Dodger Blue"), RgbColor(30, 144, 255)},
    {QStringLiteral("Fire Brick"), RgbColor(178, 34, 34)},
    {QStringLiteral("Floral White"), RgbColor(255, 250, 240)},
    {QStringLiteral("Forest Green"), RgbColor(34, 139, 34)},
    {QStringLiteral("Fuchsia"), RgbColor(255, 0, 255)},
    {QStringLiteral("Gainsboro"), RgbColor(220, 220, 220)},
    {QStringLiteral("Ghost White"), RgbColor(248, 248, 255)},
    {QStringLiteral("Gold"), RgbColor(255, 215, 0)},
    {QStringLiteral("Golden Rod"), RgbColor(218, 165, 32)},
    {QStringLiteral("Gray"), RgbColor(128, 128, 128)},
    {QStringLiteral("Green"), RgbColor(0, 128, 0)},
    {QStringLiteral("Green Yellow"), RgbColor(173, 255, 47)},
    {QStringLiteral("Honey Dew"), RgbColor(240, 255, 240)},
    {QStringLiteral("Hot Pink"), RgbColor(255, 105, 180)},
    {QStringLiteral("Indian Red"), RgbColor(205, 92, 92)},
    {QStringLiteral("Indigo"), RgbColor(75, 0, 130)},
    {QStringLiteral("Ivory"), RgbColor(255, 255, 240)},
    {QStringLiteral("Khaki"), RgbColor(240, 230, 140)},
    {QStringLiteral("Lavender"), RgbColor(230, 230, 250)},
    {QStringLiteral("Lavender Blush"), RgbColor(255, 240, 245)},
    {QStringLiteral("Lawn Green"), RgbColor(124, 252, 0)},
    {QStringLiteral("Lemon Chiffon"), RgbColor(255, 250, 205)},
    {QStringLiteral("Light Blue"), RgbColor(173, 216, 230)},
    {QStringLiteral("Light Coral"), RgbColor(240, 128, 128)},
    {QStringLiteral("Light Cyan"), RgbColor(224, 255, 255)},
    {QStringLiteral("Light Golden Rod Yellow"), RgbColor(250, 250, 210)},
    {QStringLiteral("Light Gray"), RgbColor(211, 211, 211)},
    {QStringLiteral("Light Green"), RgbColor(144, 238, 144)},
    {QStringLiteral("Light Pink"), RgbColor(255, 182, 193)},
    {QStringLiteral("Light Salmon"), RgbColor(255, 160, 122)},
    {QStringLiteral("Light SeaGreen"), RgbColor(32, 178, 170)},
    {QStringLiteral("Light SkyBlue"), RgbColor(135, 206, 250)},
    {QStringLiteral("Light SlateGray"), RgbColor(119, 136, 153)},
    {QStringLiteral("Light SteelBlue"), RgbColor(176, 196, 222)},
    {QStringLiteral("Light Yellow"), RgbColor(255, 255, 224)},
    {QStringLiteral("Lime"), RgbColor(0, 255, 0)},
    {QStringLiteral("Lime Green"), RgbColor(50, 205, 50)},
    {QStringLiteral("Linen"), RgbColor(250, 240, 230)},
    {QStringLiteral("Magenta"), RgbColor(255, 0, 255)},
    {QStringLiteral("Maroon"), RgbColor(128, 0, 0)},
    {QStringLiteral("Medium Aqua Marine"), RgbColor(102, 205, 170)},
    {QStringLiteral("Medium Blue"), RgbColor(0, 0, 205)},
    {QStringLiteral("Medium Orchid"), RgbColor(186, 85, 211)},
    {QStringLiteral("Medium Purple"), RgbColor(147, 112, 219)},
    {QStringLiteral("Medium Sea Green"), RgbColor(60, 179, 113)},
    {QStringLiteral("Medium Slate Blue"), RgbColor(123, 104, 238)},
    {QStringLiteral("Medium Spring Green"), RgbColor(0, 250, 154)},
    {QStringLiteral("Medium Turquoise"), RgbColor(72, 209, 204)},
    {QStringLiteral("Medium Violet Red"), RgbColor(199, 21, 133)},
    {QStringLiteral("Midnight Blue"), RgbColor(25, 25, 112)},
    {QStringLiteral("Mint Cream"), RgbColor(245, 255, 250)},
    {QStringLiteral("Misty Rose"), RgbColor(255, 228, 225)},
    {QStringLiteral("Moccasin"), RgbColor(255, 228, 181)},
    {QStringLiteral("Navajo White"), RgbColor(255, 222, 173)},
    {QStringLiteral("Navy"), RgbColor(0, 0, 128)},
    {QStringLiteral("Old Lace"), RgbColor(253, 245, 230)},
    {QStringLiteral("Olive"), RgbColor(128, 128, 0)},
    {QStringLiteral("Olive Drab"), RgbColor(107, 142, 35)},
    {QStringLiteral("Orange"), RgbColor(255, 165, 0)},
    {QStringLiteral("Orange Red"), RgbColor(255, 69, 0)},
    {QStringLiteral("Orchid"), RgbColor(218, 112, 214)},
    {QStringLiteral("Pale Golden Rod"), RgbColor(238, 232, 170)},
    {QStringLiteral("Pale Green"), RgbColor(152, 251, 152)},
    {QStringLiteral("Pale Turquoise"), RgbColor(175, 238, 238)},
    {QStringLiteral("Pale Violet Red"), RgbColor(219, 112, 147)},
    {QStringLiteral("Papaya Whip"), RgbColor(255, 239, 213)},
    {QStringLiteral("Peach Puff"), RgbColor(255, 218, 185)},
    {QStringLiteral("Peru"), RgbColor(205, 133, 63)},
    {QStringLiteral("Pink"), RgbColor(255, 192, 203)},
    {QStringLiteral("Plum"), RgbColor(221, 160, 221)},
    {QStringLiteral("Powder Blue"), RgbColor(176, 224, 230)},
    {QStringLiteral("Purple"), RgbColor(128, 0, 128)},
    {QStringLiteral("Red"), RgbColor(255, 0, 0)},
    {QStringLiteral("Rosy Brown"), RgbColor(188, 143, 143)},
    {QStringLiteral("Royal Blue"), RgbColor(65, 105, 225)},
    {QStringLiteral("Saddle Brown"), RgbColor(139, 69, 19)},
    {QStringLiteral("Salmon"), RgbColor(250, 128, 114)},
    {QStringLiteral("Sandy Brown"), RgbColor(244, 164, 96)},
    {QStringLiteral("Sea Green"), RgbColor(46, 139, 87)},
    {QStringLiteral("Sea Shell"), RgbColor(255, 245, 238)},
    {QStringLiteral("Sienna"), RgbColor(160, 82, 45)},
    {QStringLiteral("Silver"), RgbColor(192, 192, 192)},
    {QStringLiteral("Sky Blue"), RgbColor(135, 206, 235)},
    {QStringLiteral("Slate Blue"), RgbColor(106, 90, 205)},
    {QStringLiteral("Slate Gray"), RgbColor(112, 128, 144)},
    {QStringLiteral("Snow"), RgbColor(255, 250, 250)},
    {QStringLiteral("Spring Green"), RgbColor(0, 255, 127)},
    {QStringLiteral("Steel Blue"), RgbColor(70, 130, 180)},
    {QStringLiteral("Tan"), RgbColor(210, 180, 140)},
    {QStringLiteral("Teal"), RgbColor(0, 128, 128)},
    {QStringLiteral("Thistle"), RgbColor(216, 191, 216)},
    {QStringLiteral("Tomato"), RgbColor(255, 99, 71)},
    {QStringLiteral("Turquoise"), RgbColor(64, 224, 208)},
    {QStringLiteral("Violet"), RgbColor(238, 130, 238)},
    {QStringLiteral("Wheat"), RgbColor(245, 222, 179)},
    {QStringLiteral("White"), RgbColor(255, 255, 255)},
    {QStringLiteral("White Smoke"), RgbColor(245, 245, 245)},
    {QStringLiteral("Yellow"), RgbColor(255, 255, 0)},
    {QStringLiteral("Yellow Green"), RgbColor(154, 205, 50)},
};

// The pool holds just the table's address and its length, both constants, so constinit can demand
// that it is set up before any dynamic initialisation. That promise covers the pool, not the
// captions it leads to.
constinit const TColorPool NamedColorPool(NamedColors, NamedColorCount);

void GetNamedColorCaptions(QStringList& Items)
{
    NamedColorPool.GetCaptions(Items);
}

// A symbolic system colour is never found, even if it currently looks like a named one, because
// the table values all have 0 in the highest byte. Resolve it to RGB before searching by
// appearance.
bool FindNamedColor(TColor Color, int& Index)
{
    return NamedColorPool.ColorToIndex(Color, Index);
}

namespace {

// Fills the one-pixel frame just inside Rect, without painting any pixel twice.
void FillOutline(QPainter& Canvas, const QRect& Rect, const QColor& Color)
{
    // The last column is left + width - 1 and the last row top + height - 1; one more would paint
    // outside the rectangle.
    const int w = Rect.width();
    const int h = Rect.height();
    Canvas.fillRect(QRect(Rect.left(), Rect.top(), w, 1), Color);
    Canvas.fillRect(QRect(Rect.left(), Rect.top() + h - 1, w, 1), Color);
    // The side columns leave out the first and last row, which the full-width rows above have
    // already painted. For 30 by 14 pixels that makes 2 * 30 + 2 * 12 = 84 pixels.
    Canvas.fillRect(QRect(Rect.left(), Rect.top() + 1, 1, h - 2), Color);
    Canvas.fillRect(QRect(Rect.left() + w - 1, Rect.top() + 1, 1, h - 2), Color);
}

void DrawItemBackground(QPainter& Canvas, TColor BkColor, bool Selected, const QRect& Rect)
{
    // When selected, the one-pixel border of the entry is not painted at all and BkColor goes
    // unused; the border keeps what the canvas held before. An entry of 100 by 16 pixels gets a
    // highlight of 98 by 14.
    if (Selected)
        Canvas.fillRect(Rect.adjusted(1, 1, -1, -1), ToQColor(clHighlight));
    else
        Canvas.fillRect(Rect, ToQColor(BkColor));
}

void DrawSwatch(QPainter& Canvas, const QRect& Swatch, bool Selected, TColor Color)
{
    // An entry up to two pixels high leaves no room for a swatch once one pixel is taken off on
    // each side.
    if (Swatch.isEmpty())
        return;
    Canvas.fillRect(Swatch, ToQColor(Color));
    // The outline is painted over the fill and inside the swatch, so selecting an entry changes
    // neither the size of the swatch nor the place of the caption.
    if (Selected)
        FillOutline(Canvas, Swatch, Qt::white);
}

// The caption begins a third of the item's height right of the swatch.
void DrawCaption(QPainter& Canvas, const QString& Caption, const QRect& Rect, const QRect& Swatch)
{
    // For an entry at 0,0 of 100 by 16 pixels the swatch starts at 1 and is 30 wide, and 16 / 3 is
    // cut to 5, so the caption starts at 36. The text rectangle is then 64 wide and ends at the
    // entry's right edge.
    const int left = Swatch.left() + Swatch.width() + Rect.height() / 3;
    const QRect textRect(left, Rect.top(), Rect.left() + Rect.width() - left, Rect.height());
    Canvas.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Caption);
}

} // namespace

QRect SwatchRect(const QRect& Rect)
{
    // The size depends on the height alone, not on the width of the entry. A height of 16 gives 32
    // by 16, and taking one pixel off each side leaves 30 by 14 at an offset of 1,1.
    const int h = Rect.height();
    return QRect(Rect.left(), Rect.top(), 2 * h, h).adjusted(1, 1, -1, -1);
}

void DrawColorItem(QPainter& Canvas, TColor BkColor, const QString& Caption, bool Selected,
                   const QRect& Rect, TColor Color)
{
    // The background comes first, as it covers the area in which swatch and caption are drawn.
    DrawItemBackground(Canvas, BkColor, Selected, Rect);
    const QRect swatch = SwatchRect(Rect);
    DrawSwatch(Canvas, swatch, Selected, Color);
    // Has to stay ahead of setPen, because the caption is drawn in the caller's pen. A caller that
    // paints several entries with one painter must set the pen again before each, or the next
    // caption appears in the highlight colour.
    DrawCaption(Canvas, Caption, Rect, swatch);
    Canvas.setPen(ToQColor(clHighlight));
    // Read as a TColor this is blue 255, green 255 and red 0, so the background becomes cyan, not
    // yellow.
    Canvas.setBackground(ToQColor(0xFFFF00));
}

void DrawNamedColorItem(QPainter& Canvas, TColor BkColor, int Index, bool Selected,
                        const QRect& Rect)
{
    // Rect and Selected change places between the two signatures. Index must lie in 0 to
    // NamedColorCount - 1, as the pool does not check it.
    NamedColorPool.DrawItem(Canvas, BkColor, Index, Rect, Selected);
}

void TColorPool::GetCaptions(QStringList& Items) const
{
    // Items is not cleared first. Positions in the list match table indexes only if it was empty
    // before the call, and a second call adds the captions again.
    for (int i = 0; i < FCount; ++i)
        Items.append(FpNamedColorsArray[i].Caption);
}

bool TColorPool::ColorToIndex(TColor Color, int& Index) const
{
    // Working through a local leaves Index untouched on a miss, so the caller can preset a
    // fallback.
    const int found = ColorToIndex(Color);
    if (found < 0)
        return false;
    Index = found;
    return true;
}

int TColorPool::ColorToIndex(TColor Color) const
{
    // The scan goes upward and stops at the first match, which decides between entries sharing a
    // value: RgbColor(0, 255, 255) gives 2 (Aqua) and never 20 (Cyan). An empty pool gives -1.
    for (int i = 0; i < FCount; ++i)
        if (FpNamedColorsArray[i].Color == Color)
            return i;
    return -1;
}

void TColorPool::DrawItem(QPainter& Canvas, TColor BkColor, int Index, const QRect& Rect,
                          bool Selected) const
{
    // Index must lie in 0 to Count() - 1. The -1 that ColorToIndex returns for an unknown colour
    // must be caught before this call.
    const TNamedColor item = GetItem(Index);
    DrawColorItem(Canvas, BkColor, item.Caption, Selected, Rect, item.Color);
}

// Reads nothing from the pool, so the caption and colour need not belong to any entry; such an
// item looks the same as one drawn by index.
void TColorPool::DrawItem(QPainter& Canvas, TColor BkColor, const QString& Caption, TColor Color,
                          const QRect& Rect, bool Selected) const
{
    DrawColorItem(Canvas, BkColor, Caption, Selected, Rect, Color);
}

TNamedColor TColorPool::GetItem(int Index) const
{
    return FpNamedColorsArray[Index];
}
