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
