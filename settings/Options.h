#pragma once
// The record of every user setting, with its defaults and its place in the registry.

#include "core/Types.h"
#include "settings/EnumSet.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class TRegIniFile;

struct TGameOptions
{
    // A default-constructed record holds the defaults, as Defaults() returns them.
    QString Name;     // name of the current pattern; never stored in the registry
    QString Comments; // comment lines of the current pattern; never stored in the registry
    TSize Size{100, 100};
    TCellColors Colors{0xFFFFFF, 0xFF0000, 0x0000FF, 0x00FF00}; // element s: colour of state s
    TColor RasterColor = 0xC0C0C0;
    int CellSize = 8; // 1 to MaxCellSize
    // Far more pixels per cell than any screen shows; the zoom stays clear of integer overflow.
    static constexpr int MaxCellSize = 4096;
    bool IsRaster = true;
    bool IsPitch = false;
    int Speed = 50; // above the run control's range on purpose: it limits the value itself
    bool IsWrapping = false;
    bool StopOnDead = true;
    bool ShowPass1 = false;
    int GifDelay = 20;                        // hundredths of a second between film frames
    int GifSize = 4;                          // edge of one cell in a film frame, in pixels
    QString Text = QStringLiteral("Veltrix"); // what the text tool stamps
    bool TextCentered = false;

    // The groups of settings that the options dialog reports as changed.
    enum TOption : uint8_t {
        goSize,
        goColors,
        goRasterColor,
        goCellSize,
        goIsRaster,
        goIsPitch,
        goSpeed,
        goIsWrapping,
        goStopOnDead,
        goShowPass1,
        goGif,
        goText,
        goDescription
    };
    using TOptions = TEnumSet<TOption>;

    static TGameOptions Defaults();

    bool operator==(const TGameOptions&) const = default;

    // True when all four colours equal those of Src.
    bool CompareColors(const TCellColors& Src) const;

    // Reads every stored setting below Reg's current key, from the section Key and, for the text
    // tool, "Tools". Missing or unreadable values keep the field's current value. Name and
    // Comments are left alone. A value stored as binary raises a read error, unless Unreadable
    // is given: then such a value keeps the field's value, its name ("Options\SizeX") is added
    // to Unreadable and the other values are still read; so is a number or Boolean stored as a
    // text that is no decimal integer ("abc", "nan").
    void LoadFromRegistry(const QString& Key, TRegIniFile* Reg, QStringList* Unreadable = nullptr);
    // Writes the same values as LoadFromRegistry reads, in the same order.
    void SaveToRegistry(const QString& Key, TRegIniFile* Reg) const;
};
