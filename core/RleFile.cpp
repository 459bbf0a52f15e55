// The run-length encoded pattern format: a reader that checks the whole file before the game
// changes, and a writer that other Life programs read with the same edges.

#include "core/RleFile.h"

#include "core/GameCore.h"
#include "settings/StrFns.h"

#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

namespace {

constexpr qsizetype MaxLineLength = 70;

[[noreturn]] void Invalid(const QString& What)
{
    throw Exception(QStringLiteral("Invalid RLE file: %1.").arg(What));
}

[[noreturn]] void Unsupported(const QString& Rule)
{
    throw Exception(
        QStringLiteral(
            "The rule \"%1\" is not supported: Morvane runs B3/S23 on a bounded plane or "
            "torus only.")
            .arg(ShortQuote(Rule)));
}

// What the lines up to the header line say, and where the cells begin.
struct TRleHeader
{
    QString Name;
    QStringList Comments;
    TSize Pattern{};
    TSize Field{};
    // Set by a bounded grid in the rule: true for a torus, false for a plane.
    std::optional<bool> Wrapping;
    qsizetype CellsStart = 0;
};

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The line of Bytes that starts at Pos, without its end (CR LF, CR or LF); Pos moves past it.
QByteArrayView NextLine(QByteArrayView Bytes, qsizetype& Pos)
{
    const qsizetype start = Pos;
    while (Pos < Bytes.size() && Bytes[Pos] != '\r' && Bytes[Pos] != '\n')
        ++Pos;
    const QByteArrayView line = Bytes.sliced(start, Pos - start);
    if (Pos < Bytes.size() && Bytes[Pos] == '\r')
        ++Pos;
    if (Pos < Bytes.size() && Bytes[Pos] == '\n')
        ++Pos;
    return line;
}

// "#N" names the pattern; "#C" and "#c" lines are comments, and so is any other "#" line, kept
// whole so that its kind ("#O" author, "#R" position, ...) is not lost.
void AddHashLine(TRleHeader& Header, const QString& Line)
{
    const QString kind = Line.mid(1, 1);
    if (kind == u"N")
        Header.Name = TrimControl(Line.mid(2));
    else if (kind == u"C" || kind == u"c")
        Header.Comments.append(TrimControl(Line.mid(2)));
    else
        Header.Comments.append(Line);
}

// A width or height: a positive decimal number that fits a field's side.
int SideLength(const QString& Text, const char* Side)
{
    static const QRegularExpression Digits(QStringLiteral("^[0-9]+$"));
    bool ok = false;
    const qlonglong value = Text.toLongLong(&ok);
    if (!Digits.match(Text).hasMatch() || !ok || value <= 0 || value > INT_MAX)
        Invalid(QStringLiteral("the %1 \"%2\" is not a positive number of cells")
                    .arg(QLatin1String(Side), ShortQuote(Text)));
    return static_cast<int>(value);
}

// The digits of a rule part as a set of neighbour counts, one bit per count.
unsigned NeighbourCounts(const QString& Digits)
{
    unsigned counts = 0;
    for (QChar digit : Digits)
        counts |= 1u << (digit.unicode() - u'0');
    return counts;
}

// B3/S23 as "B3/S23", "B3S23", "S23/B3" or the older survival/birth form "23/3", in any case and
// with the digits in any order.
bool IsLifeRule(const QString& Rule)
{
    struct TForm
    {
        QRegularExpression Pattern;
        int BirthGroup;
        int SurvivalGroup;
    };
    static const auto options = QRegularExpression::CaseInsensitiveOption;
    static const TForm Forms[] = {
        {QRegularExpression(QStringLiteral("^b([0-8]*)/?s([0-8]*)$"), options), 1, 2},
        {QRegularExpression(QStringLiteral("^s([0-8]*)/?b([0-8]*)$"), options), 2, 1},
        {QRegularExpression(QStringLiteral("^([0-8]*)/([0-8]*)$")), 2, 1},
    };
    for (const TForm& form : Forms) {
        const QRegularExpressionMatch match = form.Pattern.match(Rule);
        if (match.hasMatch())
            return NeighbourCounts(match.captured(form.BirthGroup)) == 1u << 3 &&
                   NeighbourCounts(match.captured(form.SurvivalGroup)) == (1u << 2 | 1u << 3);
    }
    return false;
}

// The rule, and after a ":" a bounded grid: "P" (plane) or "T" (torus), a width and a height.
// Anything else, other rules, other topologies, shifted edges, infinite sides, is refused.
void ApplyRule(TRleHeader& Header, const QString& Text)
{
    const QString fullRule = TrimControl(Text);
    const qsizetype colon = fullRule.indexOf(u':');
    const QString rule = TrimControl(fullRule.left(colon));
    if (!rule.isEmpty() && !IsLifeRule(rule))
        Unsupported(fullRule);
    Header.Field = Header.Pattern;
    if (colon < 0)
        return;
    static const QRegularExpression Grid(QStringLiteral("^([PT])([0-9]+),([0-9]+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch grid = Grid.match(TrimControl(fullRule.mid(colon + 1)));
    bool wideOk = false;
    bool highOk = false;
    const qlonglong width = grid.captured(2).toLongLong(&wideOk);
    const qlonglong height = grid.captured(3).toLongLong(&highOk);
    if (!grid.hasMatch() || !wideOk || !highOk || width <= 0 || height <= 0 || width > INT_MAX ||
        height > INT_MAX)
        Unsupported(fullRule);
    Header.Field = {static_cast<int>(width), static_cast<int>(height)};
    Header.Wrapping = grid.captured(1).compare(u"T", Qt::CaseInsensitive) == 0;
    if (Header.Pattern.cx > width || Header.Pattern.cy > height)
        Invalid(QStringLiteral("the pattern of %1 x %2 cells does not fit its grid of %3 x %4")
                    .arg(Header.Pattern.cx)
                    .arg(Header.Pattern.cy)
                    .arg(width)
                    .arg(height));
}

// "x = W, y = H" with an optional ", rule = ..." after it, blanks allowed around every item.
void ApplyHeaderLine(TRleHeader& Header, const QString& Line)
{
    static const QRegularExpression HeaderLine(
        QStringLiteral("^x\\s*=\\s*([^,\\s]*)\\s*,\\s*y\\s*=\\s*([^,\\s]*)\\s*"
                       "(?:,\\s*rule\\s*=(.*))?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = HeaderLine.match(Line);
    if (!match.hasMatch())
        Invalid(QStringLiteral("\"%1\" is not a header line \"x = ..., y = ...\"")
                    .arg(ShortQuote(Line)));
    Header.Pattern = {SideLength(match.captured(1), "width"),
                      SideLength(match.captured(2), "height")};
    ApplyRule(Header, match.captured(3));
    // The field bitmap's rows are padded to 4 bytes and the whole must stay below 2^31 bytes.
    const qsizetype rowBytes = (qsizetype(Header.Field.cx) + 3) / 4 * 4;
    if (rowBytes * Header.Field.cy > INT_MAX)
        Invalid(QStringLiteral("a field of %1 x %2 cells is too large")
                    .arg(Header.Field.cx)
                    .arg(Header.Field.cy));
}

// Name, comments and header, from the lines before the first line that is neither blank nor a
// "#" line: that one must be the header.
TRleHeader ReadHeader(QByteArrayView Bytes)
{
    TRleHeader header;
    qsizetype pos = Bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < Bytes.size()) {
        const QString line = TrimControl(QString::fromUtf8(NextLine(Bytes, pos)));
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'#')) {
            AddHashLine(header, line);
            continue;
        }
        ApplyHeaderLine(header, line);
        header.CellsStart = pos;
        return header;
    }
    Invalid(QStringLiteral("the header line \"x = ..., y = ...\" is missing"));
}

QString Shown(char c)
{
    return c > ' ' && c < 127 ? QStringLiteral("\"%1\"").arg(QLatin1Char(c))
                              : QStringLiteral("byte 0x%1")
                                    .arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
}

using TLiveRun = std::function<void(int Col, int Row, int Count)>;

// Goes through the cells up to "!", checking each run against the pattern's size before it is
// taken; LiveRun, when given, receives every run of live cells. Blanks and line ends may stand
// anywhere between the items. Any letter but "b" is a live cell, as in files of two-state rules
// that name their live state otherwise.
void ScanCells(QByteArrayView Cells, TSize Pattern, const TLiveRun& LiveRun)
{
    int col = 0;
    int row = 0;
    qint64 count = 0;
    bool counted = false;
    for (const char c : Cells) {
        if (IsBlank(c))
            continue;
        if (IsDigit(c)) {
            count = count * 10 + (c - '0');
            counted = true;
            if (count > INT_MAX)
                Invalid(QStringLiteral("a count is larger than any field"));
            continue;
        }
        if (counted && count == 0)
            Invalid(QStringLiteral("a count of 0 cells"));
        const int n = counted ? static_cast<int>(count) : 1;
        const bool hadCount = counted;
        count = 0;
        counted = false;
        if (c == '!') {
            if (hadCount)
                Invalid(QStringLiteral("a count stands before \"!\""));
            return;
        }
        if (c == '$') {
            if (n > Pattern.cy - row)
                Invalid(
                    QStringLiteral("more rows than the %1 the header announces").arg(Pattern.cy));
            row += n;
            col = 0;
            continue;
        }
        if (!IsLetter(c))
            Invalid(QStringLiteral("unexpected %1 in the cells").arg(Shown(c)));
        if (row >= Pattern.cy)
            Invalid(QStringLiteral("more rows than the %1 the header announces").arg(Pattern.cy));
        if (n > Pattern.cx - col)
            Invalid(QStringLiteral("row %1 holds more than the %2 cells the header announces")
                        .arg(row + 1)
                        .arg(Pattern.cx));
        if (c != 'b' && LiveRun)
            LiveRun(col, row, n);
        col += n;
    }
    Invalid(QStringLiteral("the cells do not end with \"!\""));
}

bool IsLive(uint8_t State)
{
    return State != csSpace && State != csDying;
}

// Collects the file's text and hands it out in pieces of about a megabyte; the cell items go
// into lines of at most MaxLineLength characters.
class TRleWriter
{
public:
    explicit TRleWriter(const std::function<void(QByteArrayView)>& Write) : FWrite(Write) {}

    void Line(const QByteArray& Text)
    {
        FText.append(Text);
        FText.append('\n');
        FlushIfLarge();
    }

    // One item, "o", "b" or "$", repeated Count times.
    void Item(int Count, char Tag)
    {
        QByteArray item = Count > 1 ? QByteArray::number(Count) : QByteArray();
        item.append(Tag);
        if (FLineLength + item.size() > MaxLineLength)
            EndItemLine();
        FText.append(item);
        FLineLength += item.size();
        FlushIfLarge();
    }

    void Finish()
    {
        Item(1, '!');
        EndItemLine();
        FWrite(FText);
        FText.clear();
    }

private:
    const std::function<void(QByteArrayView)>& FWrite;
    QByteArray FText;
    qsizetype FLineLength = 0;

    void EndItemLine()
    {
        FText.append('\n');
        FLineLength = 0;
    }

    void FlushIfLarge()
    {
        constexpr qsizetype ChunkSize = 1 << 20;
        if (FText.size() < ChunkSize)
            return;
        FWrite(FText);
        FText.clear();
    }
};

// The runs of one row up to its last live cell; the dead cells after it are left out.
void WriteRow(TRleWriter& Out, const uint8_t* Cells, int Width)
{
    int end = Width;
    while (end > 0 && !IsLive(Cells[end - 1]))
        --end;
    for (int x = 0; x < end;) {
        const bool live = IsLive(Cells[x]);
        int next = x + 1;
        while (next < end && IsLive(Cells[next]) == live)
            ++next;
        Out.Item(next - x, live ? 'o' : 'b');
        x = next;
    }
}

bool RowIsEmpty(const uint8_t* Cells, int Width)
{
    return std::none_of(Cells, Cells + Width, IsLive);
}

} // namespace

void ReadRle(TGame& Game, QByteArrayView Bytes)
{
    const TRleHeader header = ReadHeader(Bytes);
    const QByteArrayView cells = Bytes.sliced(header.CellsStart);
    // Every check runs before the game changes; the second pass only writes.
    ScanCells(cells, header.Pattern, {});
    Game.Reset(header.Field);
    Game.SetName(header.Name);
    Game.SetComments(header.Comments);
    if (header.Wrapping)
        Game.SetWrapping(*header.Wrapping);
    const int left = header.Field.cx / 2 - header.Pattern.cx / 2;
    const int top = header.Field.cy / 2 - header.Pattern.cy / 2;
    const TPaletteBitmap& field = Game.Bitmap();
    ScanCells(cells, header.Pattern, [&](int Col, int Row, int Count) {
        std::memset(field.GetAddress(left + Col, top + Row), csAlive, Count);
    });
}

void WriteRle(const TGame& Game, const std::function<void(QByteArrayView)>& Write)
{
    TRleWriter out(Write);
    if (!Game.Name().isEmpty())
        out.Line("#N " + Game.Name().toUtf8());
    for (const QString& comment : Game.Comments())
        out.Line(comment.isEmpty() ? QByteArray("#C") : "#C " + comment.toUtf8());
    const QString width = QString::number(Game.Width());
    const QString height = QString::number(Game.Height());
    out.Line(QStringLiteral("x = %1, y = %2, rule = B3/S23:%3%1,%2")
                 .arg(width, height, Game.Wrapping() ? u"T" : u"P")
                 .toUtf8());
    // Row ends are written only before a row with live cells, so empty rows at the bottom are
    // left out and empty rows between are counted into one item.
    int atRow = 0;
    for (int y = 0; y < Game.Height(); ++y) {
        const uint8_t* cells = Game.Bitmap().GetAddress(0, y);
        if (RowIsEmpty(cells, Game.Width()))
            continue;
        if (y > atRow)
            out.Item(y - atRow, '$');
        atRow = y;
        WriteRow(out, cells, Game.Width());
    }
    out.Finish();
}
