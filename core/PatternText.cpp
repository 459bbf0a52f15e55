/*
 * Recognises Life patterns in plain text, reads them into new games and carries patterns to and
 * from the clipboard. Text is classified first, a pass that also builds cleaned text for rows of
 * cells; the matching entry of the format table then parses it. Text of neither kind therefore
 * ends in nullptr, while text that looks like a pattern but is malformed raises the reader's
 * message. Copying puts RLE text beside the block of cells, and pasting turns to text only when
 * that block is absent.
 */
#include "core/PatternText.h"

#include "core/GameCore.h"
#include "core/PatternFormats.h"
#include "core/RleFile.h"
#include "settings/StrFns.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>

namespace {

// The system clipboard, or none when the process has no GUI application object.
QClipboard* SystemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

enum class TTextKind { None, Rle, Cells };

bool IsCellsRow(QStringView Row)
{
    return !Row.isEmpty() &&
           std::all_of(Row.begin(), Row.end(), [](QChar c) { return c == u'O' || c == u'.'; });
}

// Trailing blanks and control characters (a CR of CR LF line ends among them) dropped.
QStringView WithoutTrailingBlanks(QStringView Line)
{
    qsizetype end = Line.size();
    while (end > 0 && Line[end - 1].unicode() <= 0x20)
        --end;
    return Line.first(end);
}

// Which kind of pattern Text holds, from its first line that is not blank (Start): RLE when the
// lines before the first one that is neither blank nor a "#" line end in a header; ".cells"
// when "!" lines are followed by rows of "O" and "." only, up to the end, which CellsText then
// holds without the blanks that stood before the first row (and as many before each row) and
// without blank lines at the end.
TTextKind KindOf(QStringView Text, qsizetype& Start, QString& CellsText)
{
    static const QRegularExpression RleHeader(QStringLiteral("^x\\s*="),
                                              QRegularExpression::CaseInsensitiveOption);
    Start = -1;
    bool sawHash = false;
    bool inRows = false;
    qsizetype indent = 0;
    qsizetype cellsEnd = 0;
    // When at equals Text.size() the pass sees one last empty line, so empty text and text ending
    // in a line feed need no case of their own.
    for (qsizetype at = 0; at <= Text.size();) {
        qsizetype end = Text.indexOf(u'\n', at);
        if (end < 0)
            end = Text.size();
        const qsizetype lineStart = at;
        QStringView line = WithoutTrailingBlanks(Text.sliced(at, end - at));
        at = end + 1;
        if (!inRows) {
            const QString trimmed = TrimControl(line.toString());
            if (trimmed.isEmpty())
                continue;
            if (Start < 0)
                Start = lineStart;
            if (trimmed.startsWith(u'#')) {
                sawHash = true;
                continue;
            }
            // Start still points at the first "#" line, if there was one, so the RLE reader gets
            // the name and comments too. A header after "!" lines mixes the two formats and counts
            // as neither.
            if (RleHeader.match(trimmed).hasMatch())
                return CellsText.isEmpty() ? TTextKind::Rle : TTextKind::None;
            if (sawHash)
                return TTextKind::None;
            if (trimmed.startsWith(u'!')) {
                CellsText += trimmed + u'\n';
                cellsEnd = CellsText.size();
                continue;
            }
            inRows = true;
            // The line has already lost its trailing blanks, so the difference is what stands
            // before the first row: "  .O" gives 4 - 2 = 2. Later rows lose at most that many
            // spaces; one indented by 3 keeps a blank and the text is refused.
            indent = line.size() - trimmed.size();
        }
        qsizetype blanks = 0;
        while (blanks < indent && blanks < line.size() && line[blanks] == u' ')
            ++blanks;
        line = line.sliced(blanks);
        // IsCellsRow is false for an empty line, so blank lines between rows need the first test
        // to pass. They do not move cellsEnd, which is how those at the end are cut off after the
        // loop.
        if (!line.isEmpty() && !IsCellsRow(line))
            return TTextKind::None;
        CellsText += line;
        CellsText += u'\n';
        if (!line.isEmpty())
            cellsEnd = CellsText.size();
    }
    CellsText.truncate(cellsEnd);
    return inRows ? TTextKind::Cells : TTextKind::None;
}

std::unique_ptr<TGame> ReadWith(const QString& Extension, QByteArray Bytes,
                                const TPatternPlacement& Placement)
{
    // The buffer works on Bytes itself, which therefore has to outlive the read.
    QBuffer source(&Bytes);
    source.open(QIODevice::ReadOnly);
    auto game = std::make_unique<TGame>();
    // Formats are chosen by file name, so a made-up one such as "p.rle" selects the reader.
    PatternFormatOf(QStringLiteral("p") + Extension).Read(source, *game, Placement);
    return game;
}

} // namespace

std::unique_ptr<TGame> ReadPatternText(const QString& Text, const TSize& Largest)
{
    qsizetype start = -1;
    QString cellsText;
    std::unique_ptr<TGame> game;
    switch (KindOf(Text, start, cellsText)) {
    case TTextKind::None:
        return nullptr;
    case TTextKind::Rle:
        game = ReadWith(QStringLiteral(".rle"), QStringView(Text).sliced(start).toUtf8(),
                        {std::nullopt, Largest});
        break;
    case TTextKind::Cells:
        if (!cellsText.startsWith(QStringLiteral("!Name:"), Qt::CaseInsensitive))
            cellsText.prepend(QStringLiteral("!Name:\n"));
        game = ReadWith(QStringLiteral(".cells"), cellsText.toUtf8(), {});
        break;
    }
    // Rows of cells were read without a limit, so this is their only size check; the RLE reader
    // has already applied Largest itself.
    if (game->Width() > Largest.cx || game->Height() > Largest.cy)
        throw Exception(PatternTooLargeMessage(game->Size(), Largest));
    return game;
}

QByteArray PatternRegionText(const TGame& Game, const TRect& Region, const QString& Name)
{
    return RleRegionText(Game.Bitmap(), Region, Name);
}

void CopyRegionWithText(const TGame& Game, const TRect& Region, const QString& Name)
{
    Game.CopyToClipboard(0, Region);
    QClipboard* clipboard = SystemClipboard();
    const QString format = CellsClipboardFormat();
    const QMimeData* copied = clipboard ? clipboard->mimeData() : nullptr;
    if (!copied || format.isEmpty() || !copied->hasFormat(format))
        return;
    // The clipboard owns what copied points to and discards it when new data is set, so the block
    // is carried over first. Both forms must go into one object, since setMimeData replaces the
    // whole content and takes ownership of data.
    auto* data = new QMimeData;
    data->setData(format, copied->data(format));
    data->setText(QString::fromUtf8(PatternRegionText(Game, Region, Name)));
    clipboard->setMimeData(data);
}

std::unique_ptr<TGame> ClipboardPattern(const TSize& Largest)
{
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    const QString format = CellsClipboardFormat();
    if (!data || format.isEmpty() || data->hasFormat(format) || !data->hasText())
        return nullptr;
    return ReadPatternText(data->text(), Largest);
}

void PastePattern(TGame& Game, const TGame& Pattern, TRect& Dst)
{
    if (Dst.Left >= Game.Width() || Dst.Top >= Game.Height())
        return;
    Game.Copy(Pattern.Bitmap(), {Dst.Left, Dst.Top});
    // The right and bottom edges start from the unclipped corner, in 64 bits so that the sum
    // cannot overflow. On a field 10 wide, a pattern 5 wide at Left = -3 gives 0 to 2, and at Left
    // = 8 it gives 8 to 10.
    Dst = {std::clamp(Dst.Left, 0, Game.Width()), std::clamp(Dst.Top, 0, Game.Height()),
           int(std::clamp<qint64>(qint64(Dst.Left) + Pattern.Width(), 0, Game.Width())),
           int(std::clamp<qint64>(qint64(Dst.Top) + Pattern.Height(), 0, Game.Height()))};
}
