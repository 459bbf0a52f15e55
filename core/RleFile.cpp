// The run-length encoded pattern format: a reader that takes the file as the Life community
// writes it and checks everything before the game changes, and a writer that other Life programs
// read with the same edges and position.

#include "core/RleFile.h"

#include "core/FieldLimits.h"
#include "core/GameCore.h"
#include "core/Progress.h"
#include "core/TextLines.h"
#include "settings/StrFns.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr qsizetype MaxLineLength = 70;
// Text from the file quoted in a message is cut after this many characters.
constexpr qsizetype MaxQuoted = 40;

// Text of the file in quotes, cut to MaxQuoted characters with "…".
QString Quoted(const QString& Text)
{
    if (Text.size() <= MaxQuoted)
        return u'"' + Text + u'"';
    return u'"' + Text.left(MaxQuoted) + QChar(0x2026) + u'"';
}

QString Quoted(std::string_view Bytes)
{
    return Quoted(QString::fromUtf8(Bytes.data(), qsizetype(Bytes.size())));
}

[[noreturn]] void Invalid(const QString& What)
{
    throw Exception(QStringLiteral("Invalid RLE file: %1.").arg(What));
}

[[noreturn]] void InvalidLine(qint64 Line, const QString& What)
{
    Invalid(QStringLiteral("line %1: %2").arg(Line).arg(What));
}

[[noreturn]] void Unsupported(const QString& Rule)
{
    throw Exception(
        QStringLiteral("The rule %1 is not supported: Morvane runs B3/S23 on a bounded plane or "
                       "torus only.")
            .arg(Quoted(Rule)));
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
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

struct TGrid
{
    bool Wrapping = false;
    TSize Size{};
};

// A rule, and after a ":" a bounded grid: "P" (plane) or "T" (torus), a width and a height
// ("T10" is 10 x 10; "T0,0" is no grid). A comma after the rule is allowed. Other rules, other
// topologies, shifted edges and infinite sides are refused, naming the rule.
std::optional<TGrid> ParseRule(const QString& Text)
{
    QString fullRule = TrimControl(Text);
    if (fullRule.endsWith(u','))
        fullRule = TrimControl(fullRule.chopped(1));
    const qsizetype colon = fullRule.indexOf(u':');
    const QString rule = TrimControl(fullRule.left(colon));
    if (!rule.isEmpty() && !IsLifeRule(rule))
        Unsupported(fullRule);
    if (colon < 0)
        return std::nullopt;
    static const QRegularExpression Grid(QStringLiteral("^([PT])([0-9]{1,10})(?:,([0-9]{1,10}))?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch grid = Grid.match(TrimControl(fullRule.mid(colon + 1)));
    if (!grid.hasMatch())
        Unsupported(fullRule);
    const qint64 width = grid.captured(2).toLongLong();
    const qint64 height = grid.hasCaptured(3) ? grid.captured(3).toLongLong() : width;
    if (width == 0 && height == 0)
        return std::nullopt;
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX)
        Unsupported(fullRule);
    return TGrid{grid.captured(1).compare(u"T", Qt::CaseInsensitive) == 0,
                 {int(width), int(height)}};
}

// A width or height of the header: a number of cells, 0 included.
int HeaderSide(qint64 Line, const QString& Text, const char* Side)
{
    static const QRegularExpression Digits(QStringLiteral("^[0-9]{1,10}$"));
    const qint64 value = Digits.match(Text).hasMatch() ? Text.toLongLong() : -1;
    if (value < 0 || value > INT_MAX)
        InvalidLine(Line, QStringLiteral("the %1 %2 is not a number of cells")
                              .arg(QLatin1String(Side), Quoted(Text)));
    return int(value);
}

// True when the first character that is no blank is "#".
bool StartsWithHash(std::string_view Line)
{
    for (const char c : Line)
        if (static_cast<unsigned char>(c) > ' ')
            return c == '#';
    return false;
}

bool IsLive(uint8_t State)
{
    return (State & ~2) != 0;
}

// Which of up to 64 bytes are the tags "b", "o" and "$" and which are digits, one bit each, the
// first byte's lowest.
struct TItemBytes
{
    uint64_t Tags = 0;
    uint64_t Digits = 0;
};

TItemBytes ClassifyItemBytes(const char* Bytes, int Count)
{
    TItemBytes kinds;
    int x = 0;
#ifdef __SSE2__
    const auto classify = [&kinds](const char* From, int At) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(From));
        const __m128i tags = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('b')),
                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('o'))),
            _mm_cmpeq_epi8(bytes, _mm_set1_epi8('$')));
        const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
        const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
        kinds.Tags |= uint64_t(unsigned(_mm_movemask_epi8(tags))) << At;
        kinds.Digits |= uint64_t(unsigned(_mm_movemask_epi8(digits))) << At;
    };
    for (; x + 16 <= Count; x += 16)
        classify(Bytes + x, x);
    if (x < Count) {
        char last[16] = {}; // the padding is no tag and no digit
        std::memcpy(last, Bytes + x, size_t(Count - x));
        classify(last, x);
    }
#else
    for (; x < Count; ++x) {
        const char c = Bytes[x];
        kinds.Tags |= uint64_t(c == 'b' || c == 'o' || c == '$') << x;
        kinds.Digits |= uint64_t(IsDigit(c)) << x;
    }
#endif
    return kinds;
}

enum class TItemKind : uint8_t
{
    Other,
    Dead,
    Live,
    RowEnd
};

// What each character of the cells is: "b" and "." dead, "o", "A" and the other small letters
// (a two-state rule may name its live state otherwise) alive, "$" a row end.
constexpr std::array<TItemKind, 256> ItemKinds = [] {
    std::array<TItemKind, 256> kinds{};
    for (char c = 'a'; c <= 'z'; ++c)
        kinds[uint8_t(c)] = TItemKind::Live;
    kinds['A'] = TItemKind::Live;
    kinds['b'] = TItemKind::Dead;
    kinds['.'] = TItemKind::Dead;
    kinds['$'] = TItemKind::RowEnd;
    return kinds;
}();

// Columns and rows beyond any field; positions stop here, so that no count overflows them.
constexpr qint64 FarthestPosition = qint64(1) << 40;

// A live run of up to LiveRunStore cells is one store of that many bytes, taken from LiveRuns
// at LiveRunStore - count: count live cells, then dead ones.
constexpr qint64 LiveRunStore = 32;
constexpr std::array<uint8_t, 2 * LiveRunStore> LiveRunBytes = [] {
    std::array<uint8_t, 2 * LiveRunStore> bytes{};
    for (qint64 i = 0; i < LiveRunStore; ++i)
        bytes[size_t(i)] = csAlive;
    return bytes;
}();
const uint8_t* const LiveRuns = LiveRunBytes.data();

// Reads the lines one after the other: the lines before the header, the header, the cells up to
// "!" and the lines after it. The live cells go into a bitmap of the pattern's own, which grows
// when the cells reach past the header's size, each size checked before it is allocated.
class TRleReader
{
public:
    explicit TRleReader(std::optional<TSize> Largest) : FLargest(Largest) {}

    bool Line(std::string_view Utf8)
    {
        ++FLine;
        if (FPhase == TPhase::Cells && !StartsWithHash(Utf8)) {
            CellsLine(Utf8);
            return true;
        }
        TextLine(TrimControl(DecodeUtf8Line(Utf8)));
        return true;
    }
    bool Line(std::u16string_view Text)
    {
        const QString line = QString::fromUtf16(Text.data(), qsizetype(Text.size()));
        if (FPhase == TPhase::Cells && !TrimControl(line).startsWith(u'#')) {
            ++FLine;
            const QByteArray utf8 = line.toUtf8();
            CellsLine(std::string_view(utf8.constData(), size_t(utf8.size())));
            return true;
        }
        ++FLine;
        TextLine(TrimControl(line));
        return true;
    }
    template <typename Char> void LastLine(std::basic_string_view<Char> Text)
    {
        ForLastLine(*this, Text);
    }

    // Checks what the whole text said and puts the pattern into Game.
    void Finish(TGame& Game, std::optional<TSize> Plane);

private:
    enum class TPhase
    {
        Header,
        Cells,
        Done
    };
    TPhase FPhase = TPhase::Header;
    qint64 FLine = 0;
    TFieldSizeCheck FCheck;
    std::optional<TSize> FLargest;

    QString FName;
    QStringList FComments;
    std::optional<TPoint> FPosition;
    TSize FHeaderSize{};
    std::optional<TGrid> FGrid;
    bool FRuleLine = false;

    std::unique_ptr<TPaletteBitmap> FCells;
    uint8_t* FRowCells = nullptr;
    qint64 FCol = 0;
    qint64 FRow = 0;
    qint64 FCount = 0;
    bool FCounted = false;
    qint64 FLiveWidth = 0;
    qint64 FLiveHeight = 0;

    void TextLine(const QString& Line)
    {
        if (Line.isEmpty())
            return;
        if (Line.startsWith(u'#'))
            HashLine(Line);
        else if (FPhase == TPhase::Header)
            HeaderLine(Line);
        else if (FPhase == TPhase::Done)
            FComments.append(Line);
    }

    // "#N" names the pattern; "#C" and "#c" lines are comments as written after the one blank
    // that follows the tag, except "#CXRLE", which says where the pattern lies; "#r" gives the
    // rule; any other "#" line is a comment kept whole, so that its kind is not lost.
    void HashLine(const QString& Line)
    {
        const QString kind = Line.mid(1, 1);
        if (kind == u"N")
            FName = TrimControl(Line.mid(2));
        else if (Line.startsWith(u"#CXRLE"))
            ReadXrle(Line.mid(6));
        else if (kind == u"C" || kind == u"c")
            FComments.append(Line.mid(Line.mid(2, 1) == u" " ? 3 : 2));
        else if (kind == u"r")
            ApplyRule(Line.mid(2));
        else
            FComments.append(Line);
    }

    // "Pos=X,Y" among blank-separated items; the others ("Gen=...") do not matter here.
    void ReadXrle(const QString& Items)
    {
        static const QRegularExpression Pos(
            QStringLiteral("^Pos=(-?[0-9]{1,10}),(-?[0-9]{1,10})$"));
        for (const QString& item : Items.split(u' ', Qt::SkipEmptyParts)) {
            if (!item.startsWith(QStringLiteral("Pos=")))
                continue;
            const QRegularExpressionMatch match = Pos.match(item);
            const qint64 x = match.captured(1).toLongLong();
            const qint64 y = match.captured(2).toLongLong();
            if (!match.hasMatch() || x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX)
                InvalidLine(FLine, QStringLiteral("the position %1 is not \"Pos=X,Y\"")
                                       .arg(Quoted(item)));
            FPosition = TPoint{int(x), int(y)};
        }
    }

    void ApplyRule(const QString& Rule)
    {
        const std::optional<TGrid> grid = ParseRule(Rule);
        if (grid && !FGrid)
            FGrid = grid;
    }

    // "x = W, y = H" with an optional ", rule = ..." after it, blanks allowed around every item.
    void HeaderLine(const QString& Line)
    {
        static const QRegularExpression HeaderLine(
            QStringLiteral("^x\\s*=\\s*([^,\\s]*)\\s*,\\s*y\\s*=\\s*([^,\\s]*)\\s*"
                           "(?:,\\s*rule\\s*=(.*))?$"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = HeaderLine.match(Line);
        if (!match.hasMatch())
            InvalidLine(FLine, QStringLiteral("%1 is not a header line \"x = ..., y = ...\"")
                                   .arg(Quoted(Line)));
        FHeaderSize = {HeaderSide(FLine, match.captured(1), "width"),
                       HeaderSide(FLine, match.captured(2), "height")};
        // The header's rule comes first; a "#r" line before it only counts without one.
        if (match.hasCaptured(3)) {
            const std::optional<TGrid> grid = ParseRule(match.captured(3));
            if (grid)
                FGrid = grid;
        }
        const TSize field = FGrid ? FGrid->Size : FHeaderSize;
        if (const QString error = FCheck.Error(field.cx, field.cy); !error.isEmpty())
            InvalidLine(FLine, error.chopped(1));
        RequireAtMostLargest(field.cx, field.cy);
        if (FGrid) {
            if (FHeaderSize.cx > FGrid->Size.cx || FHeaderSize.cy > FGrid->Size.cy)
                InvalidLine(FLine,
                            QStringLiteral("the pattern of %1 x %2 cells does not fit its grid "
                                           "of %3 x %4")
                                .arg(FHeaderSize.cx)
                                .arg(FHeaderSize.cy)
                                .arg(FGrid->Size.cx)
                                .arg(FGrid->Size.cy));
        }
        FPhase = TPhase::Cells;
    }

    // The items of one line of cells. Blanks may stand anywhere between them.
    void CellsLine(std::string_view Text)
    {
        size_t itemStart = 0;
        for (size_t i = 0; i < Text.size(); ++i) {
            if (!FCounted) {
                i = PlainItems(Text, i);
                if (i == Text.size())
                    return;
            }
            const char c = Text[i];
            if (IsDigit(c)) {
                if (!FCounted)
                    itemStart = i;
                FCount = FCount * 10 + (c - '0');
                FCounted = true;
                if (FCount > INT_MAX)
                    InvalidLine(FLine, QStringLiteral("the count %1 is larger than any field")
                                           .arg(Quoted(Text.substr(itemStart, i + 1 - itemStart))));
                continue;
            }
            if (static_cast<unsigned char>(c) <= ' ')
                continue;
            if (!FCounted)
                itemStart = i;
            const std::string_view item = Text.substr(itemStart, i + 1 - itemStart);
            if (FCounted && FCount == 0)
                InvalidLine(FLine, QStringLiteral("%1 is a run of 0 cells").arg(Quoted(item)));
            const qint64 n = FCounted ? FCount : 1;
            const bool counted = FCounted;
            FCount = 0;
            FCounted = false;
            switch (ItemKinds[uint8_t(c)]) {
            case TItemKind::Dead:
                FCol = std::min(FCol + n, FarthestPosition);
                break;
            case TItemKind::RowEnd:
                FRow = std::min(FRow + n, FarthestPosition);
                FCol = 0;
                FRowCells = nullptr;
                break;
            case TItemKind::Live:
                LiveRun(n, item);
                break;
            case TItemKind::Other:
                if (c == '!') {
                    if (counted)
                        InvalidLine(FLine,
                                    QStringLiteral("%1: a count stands before \"!\", the end of "
                                                   "the cells")
                                        .arg(Quoted(item)));
                    FPhase = TPhase::Done;
                    if (const QString rest = TrimControl(DecodeUtf8Line(Text.substr(i + 1)));
                        !rest.isEmpty())
                        TextLine(rest);
                    return;
                }
                if (c >= 'B' && c <= 'Z')
                    InvalidLine(FLine, QStringLiteral("%1 is a state of a rule with more than "
                                                      "two states; B3/S23 has \"b\" or \".\" "
                                                      "(dead) and \"o\" or \"A\" (alive)")
                                           .arg(Quoted(item)));
                InvalidLine(FLine, QStringLiteral("unexpected %1 in the cells").arg(Quoted(item)));
            }
        }
    }

    // The items of Text from From on, as long as each is a run of "b", "o" or "$" with a count
    // of at most two digits that needs nothing else; returns where the first item that needs
    // more starts (a longer count, a blank, "!", any other character, a run the bitmap must grow
    // for, a live run of more than LiveRunStore cells or near the row's end, a count the line
    // end cuts off). Most items of a soup are such runs. The items' ends are found for 64
    // bytes at once, so that neither the next item's place nor a count's length waits for the
    // item before, and the processor guesses no branch on them.
    size_t PlainItems(std::string_view Text, size_t From)
    {
        if (!FCells)
            return From;
        const qint64 width = FCells->Width();
        const qint64 height = FCells->Height();
        // A live run is stored as LiveRunStore bytes: its cells and dead ones after them, which
        // no item has reached yet in this row.
        const qint64 storeWithin = qint64(FCells->BytesPerLine()) - LiveRunStore;
        qint64 col = FCol;
        qint64 row = FRow;
        uint8_t* rowCells = FRowCells;
        size_t start = From; // where the next item starts
        for (size_t base = From; base < Text.size(); base += 64) {
            const TItemBytes bytes = ClassifyItemBytes(
                Text.data() + base, int(std::min<size_t>(64, Text.size() - base)));
            const uint64_t stops = ~(bytes.Tags | bytes.Digits);
            uint64_t tags = bytes.Tags & ((stops & (~stops + 1)) - 1); // the tags before a stop
            while (tags != 0) {
                const size_t tag = base + size_t(std::countr_zero(tags));
                tags &= tags - 1;
                const size_t digits = tag - start;
                if (digits > 2)
                    goto done;
                // For no digit 1, for one the digit, for two the first times 10 plus the second:
                // taken from tables rather than chosen by branches.
                static constexpr qint64 FirstFactor[3] = {0, 1, 10};
                static constexpr qint64 SecondFactor[3] = {0, 0, 1};
                static constexpr qint64 Implied[3] = {1, 0, 0};
                const qint64 first = Text[start] - '0';
                const qint64 second = Text[std::min(start + 1, tag)] - '0';
                const qint64 count = first * FirstFactor[digits] + second * SecondFactor[digits] +
                                     Implied[digits];
                const char c = Text[tag];
                if (c == 'o') {
                    if (count == 0 || count > LiveRunStore || col > storeWithin ||
                        col + count > width || row >= height)
                        goto done;
                    if (!rowCells)
                        rowCells = FCells->GetAddress(0, int(row));
                    std::memcpy(rowCells + col, LiveRuns + LiveRunStore - count, LiveRunStore);
                    col += count;
                    FLiveWidth = std::max(FLiveWidth, col);
                    FLiveHeight = std::max(FLiveHeight, row + 1);
                } else if (count == 0) {
                    goto done;
                } else if (c == 'b') {
                    col = std::min(col + count, FarthestPosition);
                } else {
                    row = std::min(row + count, FarthestPosition);
                    col = 0;
                    rowCells = nullptr;
                }
                start = tag + 1;
            }
            if (stops != 0)
                break;
        }
    done:
        FCol = col;
        FRow = row;
        FRowCells = rowCells;
        return start;
    }

    void LiveRun(qint64 Count, std::string_view Item)
    {
        const qint64 end = FCol + Count;
        if (!FCells || end > FCells->Width() || FRow >= FCells->Height())
            Grow(end, FRow + 1, Item);
        if (!FRowCells)
            FRowCells = FCells->GetAddress(0, int(FRow));
        uint8_t* cells = FRowCells + FCol;
        if (Count <= 8) // most runs are short: no call for them
            for (qint64 i = 0; i < Count; ++i)
                cells[i] = csAlive;
        else
            std::memset(cells, csAlive, size_t(Count));
        FCol = end;
        FLiveWidth = std::max(FLiveWidth, end);
        FLiveHeight = std::max(FLiveHeight, FRow + 1);
    }

    // Makes the pattern's bitmap at least Width x Height, and at least the header's size; a
    // bitmap that grows at least doubles, where the machine allows it.
    void Grow(qint64 Width, qint64 Height, std::string_view Item)
    {
        const qint64 oldWidth = FCells ? FCells->Width() : 0;
        const qint64 oldHeight = FCells ? FCells->Height() : 0;
        qint64 width = std::max({Width, oldWidth, qint64(FHeaderSize.cx)});
        qint64 height = std::max({Height, oldHeight, qint64(FHeaderSize.cy)});
        if (const QString error = FCheck.Error(width, height); !error.isEmpty())
            InvalidLine(FLine, Quoted(Item) + QStringLiteral(": ") + error.chopped(1));
        RequireAtMostLargest(width, height);
        if (FCells) {
            const qint64 wider = width > oldWidth ? std::max(width, 2 * oldWidth) : width;
            const qint64 taller = height > oldHeight ? std::max(height, 2 * oldHeight) : height;
            if (FCheck.Fits(wider, taller)) {
                width = wider;
                height = taller;
            }
        }
        auto cells = std::make_unique<TPaletteBitmap>();
        cells->SetSize(int(width), int(height));
        for (qint64 y = 0; y < FLiveHeight; ++y)
            std::memcpy(cells->GetAddress(0, int(y)), FCells->ReadAddress(0, int(y)),
                        size_t(FLiveWidth));
        FCells = std::move(cells);
        FRowCells = nullptr;
    }

    void RequireAtMostLargest(qint64 Width, qint64 Height) const
    {
        if (FLargest && (Width > FLargest->cx || Height > FLargest->cy))
            throw Exception(PatternTooLargeMessage(
                {int(std::min<qint64>(Width, INT_MAX)), int(std::min<qint64>(Height, INT_MAX))},
                *FLargest));
    }

    // Where the pattern's top-left cell goes in a field of Field's size, or nothing when its
    // live cells do not fit there.
    std::optional<TPoint> PlaceAtPosition(TSize Field) const
    {
        const qint64 left = qint64(FPosition->X) + Field.cx / 2;
        const qint64 top = qint64(FPosition->Y) + Field.cy / 2;
        if (FLiveWidth > 0 &&
            (left < 0 || top < 0 || left + FLiveWidth > Field.cx || top + FLiveHeight > Field.cy))
            return std::nullopt;
        return TPoint{int(left), int(top)};
    }

    static TPoint Centred(TSize Pattern, TSize Field)
    {
        return {Field.cx / 2 - Pattern.cx / 2, Field.cy / 2 - Pattern.cy / 2};
    }
};

void TRleReader::Finish(TGame& Game, std::optional<TSize> Plane)
{
    if (FPhase == TPhase::Header)
        Invalid(QStringLiteral("the header line \"x = ..., y = ...\" is missing"));
    if (FCounted)
        InvalidLine(FLine, QStringLiteral("the cells end with a count and no item after it"));
    const TSize pattern = {int(std::max<qint64>(FHeaderSize.cx, FLiveWidth)),
                           int(std::max<qint64>(FHeaderSize.cy, FLiveHeight))};
    TSize field = pattern;
    TPoint at{};
    if (FGrid) {
        field = FGrid->Size;
        if (FPosition) {
            const std::optional<TPoint> placed = PlaceAtPosition(field);
            if (!placed)
                Invalid(QStringLiteral("the position Pos=%1,%2 puts cells of the %3 x %4 pattern "
                                       "outside its grid of %5 x %6")
                            .arg(FPosition->X)
                            .arg(FPosition->Y)
                            .arg(FLiveWidth)
                            .arg(FLiveHeight)
                            .arg(field.cx)
                            .arg(field.cy));
            at = *placed;
        } else {
            if (pattern.cx > field.cx || pattern.cy > field.cy)
                Invalid(QStringLiteral("the pattern of %1 x %2 cells does not fit its grid of "
                                       "%3 x %4")
                            .arg(pattern.cx)
                            .arg(pattern.cy)
                            .arg(field.cx)
                            .arg(field.cy));
            at = Centred(pattern, field);
        }
    } else {
        if (Plane && pattern.cx <= Plane->cx && pattern.cy <= Plane->cy)
            field = *Plane;
        const std::optional<TPoint> placed =
            FPosition ? PlaceAtPosition(field) : std::optional<TPoint>();
        at = placed ? *placed : Centred(pattern, field);
    }

    // Every check has passed: only now does the game change. The pattern's own bitmap becomes the
    // field when it is the field already.
    const bool whole = FCells && FCells->Size() == field && at == TPoint{0, 0};
    if (whole)
        Game.Reset(std::move(*FCells));
    else
        Game.Reset(field);
    Game.SetName(FName);
    Game.SetComments(FComments);
    if (FGrid)
        Game.SetWrapping(FGrid->Wrapping);
    if (!FCells || whole)
        return;
    const TPaletteBitmap& target = Game.Bitmap();
    TRowProgress progress(FLiveHeight, FLiveWidth, false);
    for (qint64 y = 0; y < FLiveHeight; ++y) {
        progress(y);
        std::memcpy(target.GetAddress(at.X, at.Y + int(y)), FCells->ReadAddress(0, int(y)),
                    size_t(FLiveWidth));
    }
}

// Collects the text in a buffer and hands it out in pieces of about a megabyte; the cell items
// go into lines of at most MaxLineLength characters, an item never split.
class TRleWriter
{
public:
    explicit TRleWriter(const std::function<void(QByteArrayView)>& Write) : FWrite(Write)
    {
        FText.resize(ChunkSize + 64);
        FBuffer = FText.data();
    }

    void Line(const QByteArray& Text)
    {
        Flush();
        FWrite(Text + '\n');
    }

    // One item, "o", "b" or "$", repeated Count times.
    void Item(qint64 Count, char Tag)
    {
        if (Count >= qint64(ShortCounts.size())) {
            LongItem(Count, Tag);
            return;
        }
        // Written whole whatever the count's length, then the tag over the first byte after it.
        const TShortCount& count = ShortCounts[size_t(Count)];
        const qsizetype length = count.Length + 1;
        if (FLineLength + length > MaxLineLength) {
            FBuffer[FUsed++] = '\n';
            FLineLength = 0;
        }
        char* out = FBuffer + FUsed;
        out[0] = count.Digits[0];
        out[1] = count.Digits[1];
        out[count.Length] = Tag;
        FUsed += length;
        FLineLength += length;
        if (FUsed >= ChunkSize)
            Flush();
    }

    void Finish()
    {
        Item(1, '!');
        FBuffer[FUsed++] = '\n';
        Flush();
    }

private:
    // A count as it stands before its tag: none for 1, one or two digits below 100.
    struct TShortCount
    {
        char Digits[2];
        uint8_t Length;
    };
    static constexpr std::array<TShortCount, 100> ShortCounts = [] {
        std::array<TShortCount, 100> counts{};
        for (int n = 2; n < 100; ++n)
            counts[size_t(n)] = n < 10 ? TShortCount{{char('0' + n), 0}, 1}
                                       : TShortCount{{char('0' + n / 10), char('0' + n % 10)}, 2};
        return counts;
    }();
    static constexpr qsizetype ChunkSize = 1 << 20;
    const std::function<void(QByteArrayView)>& FWrite;
    QByteArray FText;
    // FText's bytes, of which the first FUsed are written.
    char* FBuffer = nullptr;
    qsizetype FUsed = 0;
    qsizetype FLineLength = 0;

    void LongItem(qint64 Count, char Tag)
    {
        char item[24];
        int length = 0;
        char digits[20];
        int n = 0;
        for (; Count > 0; Count /= 10)
            digits[n++] = char('0' + Count % 10);
        while (n > 0)
            item[length++] = digits[--n];
        item[length++] = Tag;
        if (FLineLength + length > MaxLineLength) {
            FBuffer[FUsed++] = '\n';
            FLineLength = 0;
        }
        std::memcpy(FBuffer + FUsed, item, sizeof item);
        FUsed += length;
        FLineLength += length;
        if (FUsed >= ChunkSize)
            Flush();
    }

    void Flush()
    {
        if (FUsed > 0)
            FWrite(QByteArrayView(FText.constData(), FUsed));
        FUsed = 0;
    }
};

// The live flags of Count cells (at most 64), one bit each, the first cell's lowest.
uint64_t LiveBits(const uint8_t* Cells, int Count)
{
    uint64_t bits = 0;
    int x = 0;
#ifdef __SSE2__
    const __m128i dyingBit = _mm_set1_epi8(2);
    const __m128i zero = _mm_setzero_si128();
    for (; x + 16 <= Count; x += 16) {
        const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Cells + x));
        const __m128i dead = _mm_cmpeq_epi8(_mm_andnot_si128(dyingBit, cells), zero);
        bits |= uint64_t(~_mm_movemask_epi8(dead) & 0xFFFF) << x;
    }
#endif
    for (; x < Count; ++x)
        bits |= uint64_t(IsLive(Cells[x])) << x;
    return bits;
}

// The runs of one row up to its last live cell, End; the dead cells after it are left out. The
// row's live flags are gathered 64 at a time, and a run ends where a flag differs.
void WriteRow(TRleWriter& Out, const uint8_t* Cells, int End, std::vector<uint64_t>& Bits)
{
    const size_t words = size_t(End + 63) / 64;
    if (Bits.size() < words)
        Bits.resize(words);
    for (size_t i = 0; i < words; ++i)
        Bits[i] = LiveBits(Cells + 64 * i, std::min(64, End - int(64 * i)));
    for (int x = 0; x < End;) {
        const bool live = (Bits[size_t(x) / 64] >> (x % 64)) & 1;
        const uint64_t flip = live ? ~uint64_t(0) : 0;
        size_t word = size_t(x) / 64;
        uint64_t differing = (Bits[word] ^ flip) & (~uint64_t(0) << (x % 64));
        while (differing == 0 && ++word < words)
            differing = Bits[word] ^ flip;
        const int next =
            differing == 0 ? End : std::min(End, int(64 * word) + std::countr_zero(differing));
        Out.Item(next - x, live ? 'o' : 'b');
        x = next;
    }
}

// One past the last live cell of a row of Width cells; 0 for a row without one.
int LiveEnd(const uint8_t* Cells, int Width)
{
    int end = Width;
    while (end >= 8) {
        uint64_t word;
        std::memcpy(&word, Cells + end - 8, 8);
        if ((word & ~0x0202020202020202u) != 0)
            break;
        end -= 8;
    }
    while (end > 0 && !IsLive(Cells[end - 1]))
        --end;
    return end;
}

// The cells of Region, row ends written only before a row with live cells, so empty rows at the
// bottom are left out and empty rows between are counted into one item.
void WriteCells(TRleWriter& Out, const TPaletteBitmap& Cells, const TRect& Region)
{
    std::vector<uint64_t> bits;
    int atRow = Region.Top;
    TRowProgress progress(Region.Bottom - Region.Top, Region.Right - Region.Left, true);
    for (int y = Region.Top; y < Region.Bottom; ++y) {
        progress(y - Region.Top);
        const uint8_t* cells = Cells.ReadAddress(Region.Left, y);
        const int end = LiveEnd(cells, Region.Right - Region.Left);
        if (end == 0)
            continue;
        if (y > atRow)
            Out.Item(y - atRow, '$');
        atRow = y;
        WriteRow(Out, cells, end, bits);
    }
    Out.Finish();
}

} // namespace

void ReadRle(QIODevice& Source, TGame& Game, const TPatternPlacement& Placement)
{
    TRleReader reader(Placement.Largest);
    {
        const TProgressPart reading(0, 0.9);
        ForEachLine(Source, reader);
    }
    const TProgressPart placing(0.9, 1);
    reader.Finish(Game, Placement.Plane);
}

void WriteRle(const TGame& Game, const std::function<void(QByteArrayView)>& Write)
{
    TRleWriter out(Write);
    if (!Game.Name().isEmpty())
        out.Line("#N " + Game.Name().toUtf8());
    // The whole field is written: its top-left cell lies at (-int(W/2), -int(H/2)) on the plane.
    out.Line(QStringLiteral("#CXRLE Pos=%1,%2")
                 .arg(-(Game.Width() / 2))
                 .arg(-(Game.Height() / 2))
                 .toUtf8());
    for (const QString& comment : Game.Comments())
        out.Line(comment.isEmpty() ? QByteArray("#C") : "#C " + comment.toUtf8());
    const QString width = QString::number(Game.Width());
    const QString height = QString::number(Game.Height());
    out.Line(QStringLiteral("x = %1, y = %2, rule = B3/S23:%3%1,%2")
                 .arg(width, height, Game.Wrapping() ? u"T" : u"P")
                 .toUtf8());
    WriteCells(out, Game.Bitmap(), Game.Rect());
}

QByteArray RleRegionText(const TPaletteBitmap& Cells, const TRect& Region, const QString& Name)
{
    QByteArray text;
    const std::function<void(QByteArrayView)> append = [&text](QByteArrayView Bytes) {
        text.append(Bytes);
    };
    TRleWriter out(append);
    if (!Name.isEmpty())
        out.Line("#N " + Name.toUtf8());
    out.Line(QStringLiteral("x = %1, y = %2, rule = B3/S23")
                 .arg(Region.Right - Region.Left)
                 .arg(Region.Bottom - Region.Top)
                 .toUtf8());
    WriteCells(out, Cells, Region);
    return text;
}
