#pragma once
// Colour helpers shared by the engine and the user interface.

#include "core/Types.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QColor;
class QPainter;
class QRect;

// Exchanges the lowest and the third byte; converts a TColor to a colour-table entry and back.
int32_t SwapRedBlue(int32_t Value);

// Rounds to the nearest integer (halves to even), then limits the result to 0..255.
uint8_t ClampByte(float Value);

// Color1 for Ratio <= 0 or NaN, Color2 for Ratio >= 1, else each RGB channel moved Ratio of the
// way from Color1 toward Color2.
TColor BlendColors(TColor Color1, TColor Color2, float Ratio);

// Symbolic system colours: the highest byte marks them, the lowest holds the classic system colour
// index. Only the user interface resolves them, through ToQColor.
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;

// True for a symbolic system colour (highest byte not zero).
constexpr bool IsSystemColor(TColor Color)
{
    return (static_cast<uint32_t>(Color) & 0xFF000000u) != 0;
}

// An RGB colour (red, green, blue 0..255) as a TColor ($00BBGGRR).
constexpr TColor RgbColor(int Red, int Green, int Blue)
{
    return Red | (Green << 8) | (Blue << 16);
}

// The opaque Qt colour for Color; a symbolic system colour takes the matching role of the
// application palette.
QColor ToQColor(TColor Color);

// The RGB colour of Value as a TColor, highest byte 0.
TColor ToTColor(const QColor& Value);

struct TNamedColor
{
    QString Caption; // the name shown to the user
    TColor Color;    // its RGB value
};

// The built-in named colours, alphabetical by caption. Aqua and Cyan, Fuchsia and Magenta share
// one value each.
constexpr int NamedColorCount = 140;
extern const TNamedColor NamedColors[NamedColorCount];

// Appends the captions of NamedColors to Items, in table order.
void GetNamedColorCaptions(QStringList& Items);

// Sets Index to the first entry of NamedColors whose value equals Color (all 32 bits) and returns
// true; returns false and leaves Index alone when there is none.
bool FindNamedColor(TColor Color, int& Index);

// The swatch of a colour list entry in Rect: twice as wide as the entry is high, one pixel inside
// the entry.
QRect SwatchRect(const QRect& Rect);

// Paints one entry of a colour list into Rect: the background (BkColor, or the highlight shrunk
// by one pixel when Selected), a swatch twice as wide as high in Color (outlined in white when
// Selected) and Caption beside it, in the painter's current font and pen. Leaves the painter's
// pen in the highlight colour and its background in $FFFF00.
void DrawColorItem(QPainter& Canvas, TColor BkColor, const QString& Caption, bool Selected,
                   const QRect& Rect, TColor Color);

// DrawColorItem with the caption and value of NamedColors entry Index.
void DrawNamedColorItem(QPainter& Canvas, TColor BkColor, int Index, bool Selected,
                        const QRect& Rect);

// A view of a constant table of named colours, which it does not own.
class TColorPool
{
public:
    constexpr TColorPool(const TNamedColor* NamedColorArray, int ColorCount)
        : FpNamedColorsArray(NamedColorArray), FCount(ColorCount)
    {
    }

    int Count() const { return FCount; }

    // Appends the Count captions to Items, in table order.
    void GetCaptions(QStringList& Items) const;

    // As FindNamedColor, over this pool's entries.
    bool ColorToIndex(TColor Color, int& Index) const;
    // The first entry whose value equals Color, or -1.
    int ColorToIndex(TColor Color) const;

    // DrawColorItem with entry Index.
    void DrawItem(QPainter& Canvas, TColor BkColor, int Index, const QRect& Rect,
                  bool Selected) const;
    // DrawColorItem with the given caption and colour.
    void DrawItem(QPainter& Canvas, TColor BkColor, const QString& Caption, TColor Color,
                  const QRect& Rect, bool Selected) const;

private:
    // A copy of entry Index; Index is not checked.
    TNamedColor GetItem(int Index) const;

    const TNamedColor* FpNamedColorsArray;
    int FCount;
};

// The pool over NamedColors that lives for the whole run.
extern const TColorPool NamedColorPool;
