#pragma once
// Patterns as text, the way people pass them around in web pages, forum posts and chats: RLE
// with its header, or the rows of a ".cells" file. Read and written by the formats' own readers
// and writers (core/PatternFormats.h).

#include "core/Types.h"

#include <QByteArray>
#include <QString>
#include <memory>

class TGame;

// The pattern that Text holds, in a game of the pattern's own size, or nullptr when Text holds
// no pattern (no RLE header "x = ..., y = ..." and no ".cells" rows of "O" and "."). Taken as
// browsers put text on the clipboard: CR LF or LF, blank lines and blanks before the pattern,
// a line end after it. RLE text gets the ".rle" reader's messages (another rule is refused naming
// it); a pattern wider or higher than Largest raises a message that says so, before its cells
// are read where the format announces its size.
std::unique_ptr<TGame> ReadPatternText(const QString& Text, const TSize& Largest);

// Region of Game as RLE text on the plane: "#N Name" when Name is not empty, the header
// "x = W, y = H, rule = B3/S23" (no bounded grid: a region is a pattern, not a universe), then
// lines of at most 70 characters.
QByteArray PatternRegionText(const TGame& Game, const TRect& Region, const QString& Name);

// Copy and Cut: Region of Game on the clipboard as the block "CF_CELLS" (TGame::CopyToClipboard)
// and, beside it, as the RLE text of PatternRegionText. Nothing happens where CopyToClipboard
// copies nothing.
void CopyRegionWithText(const TGame& Game, const TRect& Region, const QString& Name);

// Paste of text: the pattern of the clipboard's plain text (ReadPatternText, Largest being the
// field's size) when the clipboard holds no "CF_CELLS" block; nullptr when it holds one, holds no
// text or text that is no pattern.
std::unique_ptr<TGame> ClipboardPattern(const TSize& Largest);

// Writes Pattern's whole field into Game with its top-left cell at (Dst.Left, Dst.Top), as a
// paste of a block does: clipped to the field, and Dst becomes the rectangle of cells written.
void PastePattern(TGame& Game, const TGame& Pattern, TRect& Dst);
