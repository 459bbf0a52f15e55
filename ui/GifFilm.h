#pragma once
// The film: an animated GIF (GIF89a) built frame by frame from a region of the field and written
// to a file at the end. Each frame is compressed as it is added, so a long film costs the
// compressed size of its frames, not their raw pixels.

#include "core/Types.h"

#include <QByteArray>
#include <QString>
#include <vector>

class TGame;

class TGifFilm
{
public:
    // The format's 16-bit limits: screen width and height in pixels, delay in hundredths of a
    // second.
    static constexpr int MaxScreenSize = 65535;
    static constexpr int MaxDelay = 65535;

    // Empty when a film of Columns x Rows cells at Scale pixels per cell edge fits in a GIF image;
    // otherwise the message saying why it cannot be made: "The film would be %1 x %2 pixels; a GIF
    // image holds at most 65535 pixels in each direction.". Computed in 64 bits.
    static QString ScreenSizeError(int Columns, int Rows, int Scale);

    // A film with a logical screen of ScreenWidth x ScreenHeight pixels and no frames yet.
    // Raises "Invalid size." for a side below 1 and the message of ScreenSizeError for a side
    // above 65535.
    TGifFilm(int ScreenWidth, int ScreenHeight);

    int ScreenWidth() const { return FScreenWidth; }
    int ScreenHeight() const { return FScreenHeight; }

    // Appends a frame covering the whole screen: cell (c, r) of Region becomes the Scale x Scale
    // block at ((c - Region.Left) * Scale, (r - Region.Top) * Scale) in the colour of its state;
    // cells of Region outside the field show state 0, pixels beyond the screen are left out. The
    // frame's colour table is the field's palette now: the four state colours, or as many entries
    // (a power of two) as the highest state in the region needs. Delay is in hundredths of a
    // second, limited to 0..65535.
    void AddFrame(const TGame& Game, const TRect& Region, int Scale, int Delay);

    int FrameCount() const { return static_cast<int>(FFrames.size()); }
    // The bytes the frames keep in memory (compressed).
    qsizetype StoredBytes() const;

    // Writes the film under exactly FileName. On failure raises the program's exception with the
    // reason and leaves a file that was there before untouched.
    void SaveToFile(const QString& FileName) const;

private:
    int FScreenWidth;
    int FScreenHeight;
    // Each frame as the bytes it takes in the file: graphic control block and image block with
    // its colour table and compressed pixels.
    std::vector<QByteArray> FFrames;
};
