#pragma once
// The pattern formats as one table: each row names its extensions and its filter for the file
// dialogs, reads a pattern from a file or from bytes in memory and writes one. Files, drops, the
// dialogs' filters and pattern text on the clipboard all go through it.

#include "core/Types.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QIODevice;
class TGame;

using TByteSink = std::function<void(QByteArrayView)>;

// How a reader places a pattern: on a plane of this size when the format describes a pattern on
// an unbounded plane (".rle" without a bounded grid) and the pattern fits in it, centred; without
// one the field takes the pattern's own size. Formats that are the whole field ignore it.
// A reader that announces its size refuses a pattern larger than Largest, when given, before it
// reads the cells.
struct TPatternPlacement
{
    std::optional<TSize> Plane;
    std::optional<TSize> Largest;
};

// "The pattern of W x H cells is larger than the field of FW x FH cells."
QString PatternTooLargeMessage(const TSize& Pattern, const TSize& Largest);

struct TPatternFormat
{
    // Lower-case, with the dot; an empty one stands for names without an extension.
    QStringList Extensions;
    // The filter of the file dialogs for this format alone; empty when it has none of its own.
    QString Filter;
    // Replaces Game's pattern by the one Source holds from its start, or raises a message and
    // leaves Game as it was.
    void (*Read)(QIODevice& Source, TGame& Game, const TPatternPlacement& Placement);
    // Writes Game's pattern, in pieces handed to Write.
    void (*Write)(const TGame& Game, const TByteSink& Write);
};

// Every format, ".cells" first.
const QList<TPatternFormat>& PatternFormats();

// The format that Filename's extension chooses (ASCII letters in any case; a name without an
// extension is ".cells"), or raises "Unknown file type.".
const TPatternFormat& PatternFormatOf(const QString& Filename);

// True when Filename ends in the extension of a format (names without one do not count).
bool HasPatternExtension(const QString& Filename);

// The filters of the open and save dialogs: every format's extensions in one filter, then each
// format's own.
QStringList PatternFileFilters();

// Reads the file into Game through the format its name chooses.
void ReadPatternFile(TGame& Game, const QString& Filename, const TPatternPlacement& Placement = {});

// Writes Game to the file through the format its name chooses; the file is replaced only once
// every byte is written.
void WritePatternFile(const TGame& Game, const QString& Filename);
