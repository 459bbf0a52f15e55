#pragma once
// Pattern files in the run-length encoded format (".rle") that most Life programs exchange:
// "#N" name and "#C" comment lines, a header "x = W, y = H, rule = ...", then runs of dead ("b")
// and live ("o") cells and row ends ("$"), each with an optional count, up to "!".

#include "core/PatternFormats.h"
#include "core/Types.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <optional>

class QIODevice;
class TGame;
class TPaletteBitmap;

// Replaces Game's pattern by the one Source holds from its start (a file or a buffer), read
// through the one line reader:
// - The field takes the size of a bounded grid in the rule (":P W,H" plane, ":T W,H" torus),
//   which also sets Game's wrapping. Without a grid it takes the pattern's size, or the
//   placement's Plane when one is given and the pattern fits in it; the wrapping then stays.
// - The pattern's size is the header's "x = W, y = H", or more where the cells reach further.
//   "#CXRLE Pos=X,Y" places its top-left cell at column X + int(FW/2), row Y + int(FH/2) of a
//   field FW x FH; without it the pattern is centred (column int(FW/2) - int(W/2)).
// - Only B3/S23 is accepted, in the header's rule and in "#r" lines.
// Every refusal raises a message that says where and why before Game is touched, and no memory is
// set aside for cells before the field size is checked against the machine's memory.
// A pattern larger than the placement's Largest is refused as soon as its size is known.
void ReadRle(QIODevice& Source, TGame& Game, const TPatternPlacement& Placement = {});

// Below this many bytes of cells in one block of the text (64 KB unless changed) the cells are
// decoded on one thread; tests and fuzzing make it small, so that short texts are cut into
// parts, one for each thread of the work pool, too.
void SetRleMinimumPartsBytes(size_t Bytes);

// Writes Game's whole field as RLE, in pieces handed to Write: "#N", "#CXRLE" with the field's
// position on the plane and "#C" lines, the header with the field's size and edges as a bounded
// grid, lines of at most 70 characters. Cells in states 1 and 3 are live, 0 and 2 dead, as in
// ".cells" files.
void WriteRle(const TGame& Game, const std::function<void(QByteArrayView)>& Write);

// The cells of Region of Cells as an RLE pattern on the plane, for the clipboard:
// "#N Name" when Name is not empty, then "x = W, y = H, rule = B3/S23" and the cells.
QByteArray RleRegionText(const TPaletteBitmap& Cells, const TRect& Region, const QString& Name);
