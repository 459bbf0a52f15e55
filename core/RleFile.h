#pragma once
// Pattern files in the run-length encoded format (".rle") that most Life programs exchange:
// "#N" name and "#C" comment lines, a header "x = W, y = H, rule = ...", then runs of dead ("b")
// and live ("o") cells and row ends ("$"), each with an optional count, up to "!".

#include <QByteArrayView>
#include <functional>

class TGame;

// Replaces Game's pattern by the one in Bytes, as a ".cells" file of the same pattern would: the
// field takes the header's size (or the size of a bounded grid ":P W,H" / ":T W,H" in the rule,
// with the pattern centred in it), then the name, the comments and the live cells. A grid sets
// Game's wrapping (":T" on, ":P" off); without one the wrapping stays as it is. Only B3/S23 is
// accepted. Every malformed input raises an exception before Game is touched, and nothing is
// allocated for the cells beyond the field the file announces.
void ReadRle(TGame& Game, QByteArrayView Bytes);

// Writes Game's whole field as RLE, in pieces handed to Write: "#N" and "#C" lines, the header
// with the field's size and edges as a bounded grid, lines of at most 70 characters. Cells in
// states 1 and 3 are live, 0 and 2 dead, as in ".cells" files.
void WriteRle(const TGame& Game, const std::function<void(QByteArrayView)>& Write);
