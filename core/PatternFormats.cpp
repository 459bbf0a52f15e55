/*
 * Chooses the reader or writer of a pattern file by the extension of its name. One table,
 * PatternFormats, ties extensions to a dialog filter and a pair of functions, and the lookups, the
 * filter list and the file reading and writing all work from it. Small adapters give the readers a
 * common signature. A format added to the table is therefore picked up by all of them.
 */
#include "core/PatternFormats.h"

#include "core/BmpFile.h"
#include "core/CellsFile.h"
#include "core/FileAccess.h"
#include "core/GameCore.h"
#include "core/Progress.h"
#include "core/RleFile.h"

#include <QFile>
#include <algorithm>

namespace {

// Changes A to Z only; other letters, such as É, stay as they are.
QString AsciiLower(QStringView Text)
{
    QString lower = Text.toString();
    for (QChar& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return lower;
}

// The part of the name from its last "." on, unless a "/" follows that ".": then, as for a name
// without a ".", the extension is empty. ":" and "\" are ordinary characters here.
QString FileExtension(const QString& Filename)
{
    // "a.b.RLE" gives ".rle", dot included; "dir.d/name" gives an empty extension.
    const qsizetype dot = Filename.lastIndexOf(u'.');
    if (dot < 0 || Filename.indexOf(u'/', dot) >= 0)
        return {};
    return AsciiLower(QStringView(Filename).mid(dot));
}

// The placement is ignored here and in ReadBitmap; only the RLE reader is handed it.
void ReadCells(QIODevice& Source, TGame& Game, const TPatternPlacement&)
{
    ReadCellsText(Source, Game);
}

void ReadBitmap(QIODevice& Source, TGame& Game, const TPatternPlacement&)
{
    ReadBmpFile(Source, Game.Bitmap());
}

// The pixel rows go as they lie in memory, in pieces of about a megabyte between reports.
void WriteBitmap(const TGame& Game, const TByteSink& Write)
{
    const TPaletteBitmap& bitmap = Game.Bitmap();
    Write(BmpFileHeaders(bitmap));
    const qsizetype rowBytes = bitmap.BytesPerLine();
    // At least one row, or the loop would never advance when a single row is longer than the
    // granularity.
    const qsizetype rowsPerPiece = std::max<qsizetype>(ProgressGranularity() / rowBytes, 1);
    const auto* memory = reinterpret_cast<const char*>(bitmap.Memory());
    for (qsizetype row = 0; row < bitmap.Height(); row += rowsPerPiece) {
        ReportStoppable(row, bitmap.Height());
        // The last piece may be shorter: 10 rows at 4 per piece go as 4, 4 and 2.
        const qsizetype rows = std::min<qsizetype>(rowsPerPiece, bitmap.Height() - row);
        Write(QByteArrayView(memory + row * rowBytes, rows * rowBytes));
    }
}

void ReadRleFormat(QIODevice& Source, TGame& Game, const TPatternPlacement& Placement)
{
    ReadRle(Source, Game, Placement);
}

} // namespace

QString PatternTooLargeMessage(const TSize& Pattern, const TSize& Largest)
{
    return QStringLiteral("The pattern of %1 x %2 cells is larger than the field of %3 x %4 cells.")
        .arg(Pattern.cx)
        .arg(Pattern.cy)
        .arg(Largest.cx)
        .arg(Largest.cy);
}

const QList<TPatternFormat>& PatternFormats()
{
    // The empty extension in the first entry makes a name without an extension a cells text file.
    // An empty filter means that the format appears only in the combined filter.
    static const QList<TPatternFormat> formats = {
        {{QStringLiteral(".cells"), QString()}, QString(), ReadCells, WriteCellsText},
        {{QStringLiteral(".bmp")}, QString(), ReadBitmap, WriteBitmap},
        {{QStringLiteral(".rle")}, QStringLiteral("RLE Files (*.rle)"), ReadRleFormat, WriteRle},
    };
    return formats;
}

const TPatternFormat& PatternFormatOf(const QString& Filename)
{
    const QString extension = FileExtension(Filename);
    for (const TPatternFormat& format : PatternFormats())
        if (format.Extensions.contains(extension))
            return format;
    throw Exception("Unknown file type.");
}

bool HasPatternExtension(const QString& Filename)
{
    const QString extension = FileExtension(Filename);
    // Without this check the table's empty extension would match, and every name without an
    // extension would pass. PatternFormatOf does accept such names.
    if (extension.isEmpty())
        return false;
    for (const TPatternFormat& format : PatternFormats())
        if (format.Extensions.contains(extension))
            return true;
    return false;
}

QStringList PatternFileFilters()
{
    QStringList patterns;
    QStringList filters;
    for (const TPatternFormat& format : PatternFormats()) {
        for (const QString& extension : format.Extensions)
            if (!extension.isEmpty())
                patterns.append(u'*' + extension);
        if (!format.Filter.isEmpty())
            filters.append(format.Filter);
    }
    // Put in front last, because the combined filter needs the patterns of all formats: "Cell
    // Files (*.cells *.bmp *.rle)", followed by the RLE filter.
    filters.prepend(QStringLiteral("Cell Files (%1)").arg(patterns.join(u' ')));
    return filters;
}

void ReadPatternFile(TGame& Game, const QString& Filename, const TPatternPlacement& Placement)
{
    // Looked up before the file is opened, so an unknown extension raises its own error whether or
    // not the file exists.
    const TPatternFormat& format = PatternFormatOf(Filename);
    QFile file(Filename);
    OpenForReading(file);
    format.Read(file, Game, Placement);
}

void WritePatternFile(const TGame& Game, const QString& Filename)
{
    // An unknown extension throws here, before the TSavedFile is created.
    const TPatternFormat& format = PatternFormatOf(Filename);
    TSavedFile file(Filename);
    const TProgressPart writing(file.WritesInPlace() ? TSavedFile::SettingAsideShare : 0, 1);
    format.Write(Game, [&file](QByteArrayView Bytes) { file.Write(Bytes); });
    // Reached only when the whole pattern has been written; an exception from the writer skips it.
    file.Commit();
}
