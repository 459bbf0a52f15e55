#pragma once
// The ".cells" text format of a pattern: a "!Name:" header line, comment lines starting with
// "!", then one text row per field row in which "O" marks a live cell.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>

class QIODevice;
class TGame;

// Reads a ".cells" pattern from the start of Source (a file or a buffer) into Game, as
// TGame::LoadFromFile describes. The text is read once, block by block; until the field can be
// made, the rows are kept at one bit per cell.
void ReadCellsText(QIODevice& Source, TGame& Game);

// Writes Game as a ".cells" file, in pieces handed to Write: the "!Name: " line, a "!" line per
// comment, then one row per field row; every line ends with CR LF.
void WriteCellsText(const TGame& Game, const std::function<void(QByteArrayView)>& Write);

// Appends the characters of one row of Width cells: "O" for a live cell, "." for a cell whose
// state is 0 (dead) or 2 (dying in the pending generation).
void AppendCellsRow(QByteArray& Out, const uint8_t* Cells, int Width);

// True when Line starts with Prefix (ASCII letters in any case); Rest is then the remainder
// with every character up to U+0020 trimmed from both ends, else empty.
bool CutPrefix(QStringView Line, QStringView Prefix, QString& Rest);
