// The run-length encoded pattern format: a reader that takes the file as the Life community
// writes it and checks everything before the game changes, and a writer that other Life programs
// read with the same edges and position.

#include "core/RleFile.h"

#include "core/FieldLimits.h"
#include "core/GameCore.h"
#include "core/Progress.h"
#include "core/TextLines.h"
#include "core/WorkPool.h"
#include "settings/StrFns.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#define MORVANE_X86_ITEMS 1
#include <immintrin.h>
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

// Up to 64 bytes of cells as the fast path sees them, one bit each, the first byte's lowest:
// which are the tags "b", "o" and "$", which of them are "o" and "$", which bytes are neither a
// tag nor a digit (where the fast path stops), which tags need the general path (a count of 0 or
// of more than two digits, a live run longer than LiveRunStore); for every tag the count of up to
// two digits before it (1 without one), and for every byte the cells that the runs ("b" and "o")
// up to it cover, from the block's start.
struct TItemBlock
{
    uint64_t Tags = 0;
    uint64_t Live = 0;
    uint64_t RowEnds = 0;
    uint64_t Stops = 0;
    uint64_t Unplain = 0;
    alignas(64) uint8_t Counts[64];
    alignas(64) uint16_t Covered[64];
};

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

#ifdef MORVANE_X86_ITEMS
// GCC 12 takes the undefined vectors that its own AVX-512 headers start some results from for
// uninitialised variables.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx512f,avx512bw"))) inline __mmask64 DigitMask512(__m512i Values)
{
    return _mm512_cmplt_epu8_mask(Values, _mm512_set1_epi8(10));
}

// The running sums of 32 counts in 16 bits: within each lane of eight, then the lanes before
// added.
__attribute__((target("avx512f,avx512bw"))) inline __m512i RunningSums512(__m256i Counts)
{
    __m512i x = _mm512_cvtepu8_epi16(Counts);
    x = _mm512_add_epi16(x, _mm512_bslli_epi128(x, 2));
    x = _mm512_add_epi16(x, _mm512_bslli_epi128(x, 4));
    x = _mm512_add_epi16(x, _mm512_bslli_epi128(x, 8));
    __m512i laneTotals = _mm512_shufflehi_epi16(x, 0xFF);
    laneTotals = _mm512_unpackhi_epi64(laneTotals, laneTotals);
    const __m512i zero = _mm512_setzero_si512();
    x = _mm512_add_epi16(x, _mm512_alignr_epi64(laneTotals, zero, 6));
    x = _mm512_add_epi16(x, _mm512_alignr_epi64(laneTotals, zero, 4));
    return _mm512_add_epi16(x, _mm512_alignr_epi64(laneTotals, zero, 2));
}

// ClassifyItems for the Count bytes at Bytes (all 64 when there are more), Before holding the
// three bytes before them (the last in its third byte), with AVX-512. The bytes past Count are
// neither read nor a tag or a digit.
__attribute__((target("avx512f,avx512bw"))) void
ClassifyItems512(const char* Bytes, size_t Count, uint32_t Before, TItemBlock& Block)
{
    const __mmask64 present = Count >= 64 ? ~__mmask64(0) : (__mmask64(1) << Count) - 1;
    const __m512i chars = _mm512_maskz_loadu_epi8(present, Bytes);
    const __m512i zeroChar = _mm512_set1_epi8('0');
    // The bytes one lane of 16 further up, the three bytes before at the top of the lowest lane;
    // from it the bytes one, two and three places further up.
    const __m512i before = _mm512_inserti32x4(
        _mm512_setzero_si512(), _mm_slli_si128(_mm_cvtsi32_si128(int(Before)), 13), 3);
    const __m512i laneUp = _mm512_alignr_epi64(chars, before, 6);
    const __m512i last = _mm512_sub_epi8(_mm512_alignr_epi8(chars, laneUp, 15), zeroChar);
    const __m512i first = _mm512_sub_epi8(_mm512_alignr_epi8(chars, laneUp, 14), zeroChar);
    const __m512i third = _mm512_sub_epi8(_mm512_alignr_epi8(chars, laneUp, 13), zeroChar);
    const __mmask64 live = _mm512_cmpeq_epi8_mask(chars, _mm512_set1_epi8('o'));
    const __mmask64 runs = live | _mm512_cmpeq_epi8_mask(chars, _mm512_set1_epi8('b'));
    const __mmask64 rowEnds = _mm512_cmpeq_epi8_mask(chars, _mm512_set1_epi8('$'));
    const __mmask64 tags = runs | rowEnds;
    const __mmask64 lastIsDigit = DigitMask512(last);
    const __mmask64 firstIsDigit = lastIsDigit & DigitMask512(first);
    const __m512i twice = _mm512_add_epi8(first, first);
    const __m512i fourTimes = _mm512_add_epi8(twice, twice);
    const __m512i twoDigitCount =
        _mm512_add_epi8(_mm512_add_epi8(_mm512_add_epi8(fourTimes, fourTimes), twice), last);
    __m512i count = _mm512_mask_mov_epi8(_mm512_set1_epi8(1), lastIsDigit, last);
    count = _mm512_mask_mov_epi8(count, firstIsDigit, twoDigitCount);
    count = _mm512_maskz_mov_epi8(tags, count);
    _mm512_store_si512(Block.Counts, count);
    Block.Tags = tags;
    Block.Live = live;
    Block.RowEnds = rowEnds;
    Block.Stops = ~(tags | DigitMask512(_mm512_sub_epi8(chars, zeroChar)));
    Block.Unplain = (tags & ((firstIsDigit & DigitMask512(third)) |
                             _mm512_cmpeq_epi8_mask(count, _mm512_setzero_si512()))) |
                    (live & _mm512_cmpgt_epu8_mask(count, _mm512_set1_epi8(char(LiveRunStore))));
    // The cells covered up to each byte: the runs' counts summed in 16 bits, the first half's
    // total added to the second half.
    const __m512i runCounts = _mm512_maskz_mov_epi8(runs, count);
    const __m512i low = RunningSums512(_mm512_castsi512_si256(runCounts));
    const __m512i high = _mm512_add_epi16(RunningSums512(_mm512_extracti64x4_epi64(runCounts, 1)),
                                          _mm512_permutexvar_epi16(_mm512_set1_epi16(31), low));
    _mm512_store_si512(Block.Covered, low);
    _mm512_store_si512(Block.Covered + 32, high);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool HasAvx512()
{
    static const bool has = __builtin_cpu_supports("avx512bw");
    return has;
}
#endif

// Classifies the bytes of Text from Base on (at most 64); bytes before From belong to no count.
void ClassifyItems(std::string_view Text, size_t From, size_t Base, TItemBlock& Block)
{
    // The three bytes before the block, where a count of its first tag may start.
    uint32_t before = 0;
    for (size_t back = 1; back <= 3; ++back)
        before |= uint32_t(uint8_t(Base >= From + back ? Text[Base - back] : ' '))
                  << (8 * (3 - back));
#ifdef MORVANE_X86_ITEMS
    if (HasAvx512()) {
        ClassifyItems512(Text.data() + Base, Text.size() - Base, before, Block);
        return;
    }
#endif
    // A block cut short by the end of the text is read from a copy; the padding is neither a tag
    // nor a digit.
    alignas(16) char tail[64] = {};
    const char* bytes = Text.data() + Base;
    if (Text.size() - Base < 64) {
        std::memcpy(tail, bytes, Text.size() - Base);
        bytes = tail;
    }
    Block.Tags = Block.Live = Block.RowEnds = Block.Stops = Block.Unplain = 0;
#ifdef __SSE2__
    const __m128i zeroChar = _mm_set1_epi8('0');
    const auto isDigit = [](__m128i Values) {
        return _mm_cmpeq_epi8(_mm_min_epu8(Values, _mm_set1_epi8(9)), Values);
    };
    // The three bytes before in the highest lanes.
    __m128i previous = _mm_slli_si128(_mm_cvtsi32_si128(int(before)), 13);
    __m128i covered = _mm_setzero_si128(); // the cells covered before, in every lane
    for (int at = 0; at < 64; at += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i last = _mm_sub_epi8(
            _mm_or_si128(_mm_slli_si128(chars, 1), _mm_srli_si128(previous, 15)), zeroChar);
        const __m128i first = _mm_sub_epi8(
            _mm_or_si128(_mm_slli_si128(chars, 2), _mm_srli_si128(previous, 14)), zeroChar);
        const __m128i third = _mm_sub_epi8(
            _mm_or_si128(_mm_slli_si128(chars, 3), _mm_srli_si128(previous, 13)), zeroChar);
        previous = chars;
        const __m128i live = _mm_cmpeq_epi8(chars, _mm_set1_epi8('o'));
        const __m128i runs = _mm_or_si128(live, _mm_cmpeq_epi8(chars, _mm_set1_epi8('b')));
        const __m128i rowEnds = _mm_cmpeq_epi8(chars, _mm_set1_epi8('$'));
        const __m128i tags = _mm_or_si128(runs, rowEnds);
        const __m128i digits = isDigit(_mm_sub_epi8(chars, zeroChar));
        const __m128i lastIsDigit = isDigit(last);
        const __m128i firstIsDigit = _mm_and_si128(lastIsDigit, isDigit(first));
        const __m128i twice = _mm_add_epi8(first, first);
        const __m128i eightTimes =
            _mm_add_epi8(_mm_add_epi8(twice, twice), _mm_add_epi8(twice, twice));
        const __m128i twoDigitCount = _mm_add_epi8(_mm_add_epi8(eightTimes, twice), last);
        const __m128i counted = _mm_or_si128(_mm_and_si128(firstIsDigit, twoDigitCount),
                                             _mm_andnot_si128(firstIsDigit, last));
        const __m128i count =
            _mm_and_si128(tags, _mm_or_si128(_mm_and_si128(lastIsDigit, counted),
                                             _mm_andnot_si128(lastIsDigit, _mm_set1_epi8(1))));
        const __m128i longLive =
            _mm_and_si128(live, _mm_cmpgt_epi8(count, _mm_set1_epi8(char(LiveRunStore))));
        const __m128i unplain = _mm_or_si128(
            _mm_and_si128(tags, _mm_or_si128(_mm_and_si128(firstIsDigit, isDigit(third)),
                                             _mm_cmpeq_epi8(count, _mm_setzero_si128()))),
            longLive);
        _mm_store_si128(reinterpret_cast<__m128i*>(Block.Counts + at), count);
        // The cells covered up to each byte: the runs' counts summed in 16 bits.
        const __m128i runCounts = _mm_and_si128(runs, count);
        for (int half = 0; half < 2; ++half) {
            __m128i sums = half == 0 ? _mm_unpacklo_epi8(runCounts, _mm_setzero_si128())
                                     : _mm_unpackhi_epi8(runCounts, _mm_setzero_si128());
            sums = _mm_add_epi16(sums, _mm_slli_si128(sums, 2));
            sums = _mm_add_epi16(sums, _mm_slli_si128(sums, 4));
            sums = _mm_add_epi16(sums, _mm_slli_si128(sums, 8));
            sums = _mm_add_epi16(sums, covered);
            _mm_store_si128(reinterpret_cast<__m128i*>(Block.Covered + at + 8 * half), sums);
            covered = _mm_shufflehi_epi16(sums, 0xFF);
            covered = _mm_unpackhi_epi64(covered, covered);
        }
        const auto bits = [at](__m128i Mask) {
            return uint64_t(unsigned(_mm_movemask_epi8(Mask))) << at;
        };
        Block.Tags |= bits(tags);
        Block.Live |= bits(live);
        Block.RowEnds |= bits(rowEnds);
        Block.Stops |= bits(_mm_xor_si128(_mm_or_si128(tags, digits), _mm_set1_epi8(-1)));
        Block.Unplain |= bits(unplain);
    }
#else
    char chars[67];
    for (int back = 1; back <= 3; ++back)
        chars[3 - back] = char(before >> (8 * (3 - back)));
    std::memcpy(chars + 3, bytes, 64);
    uint16_t covered = 0;
    for (int at = 0; at < 64; ++at) {
        const char* c = chars + 3 + at;
        const bool live = *c == 'o';
        const bool run = live || *c == 'b';
        const bool tag = run || *c == '$';
        const bool lastIsDigit = IsDigit(c[-1]);
        const bool firstIsDigit = lastIsDigit && IsDigit(c[-2]);
        const int count = !tag           ? 0
                          : firstIsDigit ? (c[-2] - '0') * 10 + (c[-1] - '0')
                          : lastIsDigit  ? c[-1] - '0'
                                         : 1;
        covered = uint16_t(covered + (run ? count : 0));
        Block.Counts[at] = uint8_t(count);
        Block.Covered[at] = covered;
        Block.Tags |= uint64_t(tag) << at;
        Block.Live |= uint64_t(live) << at;
        Block.RowEnds |= uint64_t(*c == '$') << at;
        Block.Stops |= uint64_t(!tag && !IsDigit(*c)) << at;
        Block.Unplain |= uint64_t((tag && ((firstIsDigit && IsDigit(c[-3])) || count == 0)) ||
                                  (live && count > LiveRunStore))
                         << at;
    }
#endif
}

enum class TItemKind : uint8_t { Other, Dead, Live, RowEnd };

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

// Below this many bytes the waiting lines are decoded on one thread: waking another costs more.
std::atomic<size_t> MinimumPartsBytes{64 << 10};

// Columns and rows beyond any field; positions stop here, so that no count overflows them.
constexpr qint64 FarthestPosition = qint64(1) << 40;

// Reads the lines one after the other: the lines before the header, the header, the cells up to
// "!" and the lines after it. The live cells go into a bitmap of the pattern's own, which grows
// when the cells reach past the header's size, each size checked before it is allocated.
// True when every byte of Text is a digit, "b", "o", "$", CR or LF: the items of such text
// move through the rows as a count of the row ends shows, whatever they hold.
bool PlainItemsOnly(std::string_view Text)
{
    size_t i = 0;
#ifdef __SSE2__
    const auto equal = [](__m128i Chars, char c) {
        return _mm_cmpeq_epi8(Chars, _mm_set1_epi8(c));
    };
    for (; i + 16 <= Text.size(); i += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text.data() + i));
        const __m128i digit = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
        const __m128i plain = _mm_or_si128(
            _mm_or_si128(isDigit, _mm_or_si128(equal(chars, 'b'), equal(chars, 'o'))),
            _mm_or_si128(equal(chars, '$'), _mm_or_si128(equal(chars, '\r'), equal(chars, '\n'))));
        if (_mm_movemask_epi8(plain) != 0xFFFF)
            return false;
    }
#endif
    for (; i < Text.size(); ++i) {
        const char c = Text[i];
        if (!IsDigit(c) && c != 'b' && c != 'o' && c != '$' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

// The rows that the row ends of Text (plain items only, starting with an item) move down, or
// nothing when a row end has a count of 0 or of more than nine digits. The digits of a count may
// be cut by line ends.
std::optional<qint64> RowsMoved(std::string_view Text)
{
    qint64 rows = 0;
    for (size_t at = Text.find('$'); at != std::string_view::npos; at = Text.find('$', at + 1)) {
        qint64 count = 0;
        qint64 scale = 1;
        int digits = 0;
        for (size_t back = at; back > 0; --back) {
            const char c = Text[back - 1];
            if (c == '\r' || c == '\n')
                continue;
            if (!IsDigit(c))
                break;
            if (++digits > 9)
                return std::nullopt;
            count += (c - '0') * scale;
            scale *= 10;
        }
        if (digits > 0 && count == 0)
            return std::nullopt;
        rows += digits > 0 ? count : 1;
        if (rows > FarthestPosition)
            return std::nullopt;
    }
    return rows;
}

// Raised by the decoder of a part of the cells where only the reader itself may go on: the
// bitmap must grow, the text is refused or the cells end. The reader decodes the text again.
struct TPartNeedsReader
{
};

// Decodes the items of the cells into the pattern's bitmap, line after line, from where the
// items before have left it. What the items cannot do alone (grow the bitmap, refuse the text,
// end the cells) is left to the class that derives from it.
class TCellsDecoder
{
public:
    virtual ~TCellsDecoder() = default;

protected:
    // The bitmap's pixels, taken once: a part decoded on a thread of its own writes through
    // them, never through the bitmap.
    TRasterView FView;
    // Every byte of the rows above this one is written. The first bitmap, of the header's size,
    // is not cleared beforehand: a row is cleared when the cells first reach it, so that it is
    // still in the cache when its live runs are stored, and the rows never reached at the end.
    qint64 FClearedRows = 0;
    // The rows above this one are this decoder's to write; a part of the cells ends where the
    // next part's rows begin.
    qint64 FOwnedRows = FarthestPosition;
    uint8_t* FRowCells = nullptr;
    qint64 FCol = 0;
    qint64 FRow = 0;
    qint64 FCount = 0;
    bool FCounted = false;
    qint64 FLiveWidth = 0;
    qint64 FLiveHeight = 0;

    // Refuses the text, with What said about the current line.
    [[noreturn]] virtual void Refuse(const QString& What) = 0;
    // Makes the bitmap at least Width x Height for Item.
    virtual void Grow(qint64 Width, qint64 Height, std::string_view Item) = 0;
    // "!" ended the cells; Rest is what follows it on its line.
    virtual void CellsEnd(std::string_view Rest) = 0;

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
                    Refuse(QStringLiteral("the count %1 is larger than any field")
                               .arg(Quoted(Text.substr(itemStart, i + 1 - itemStart))));
                continue;
            }
            if (static_cast<unsigned char>(c) <= ' ')
                continue;
            if (!FCounted)
                itemStart = i;
            const std::string_view item = Text.substr(itemStart, i + 1 - itemStart);
            if (FCounted && FCount == 0)
                Refuse(QStringLiteral("%1 is a run of 0 cells").arg(Quoted(item)));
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
                        Refuse(QStringLiteral("%1: a count stands before \"!\", the end of "
                                              "the cells")
                                   .arg(Quoted(item)));
                    CellsEnd(Text.substr(i + 1));
                    return;
                }
                if (c >= 'B' && c <= 'Z')
                    Refuse(QStringLiteral("%1 is a state of a rule with more than "
                                          "two states; B3/S23 has \"b\" or \".\" "
                                          "(dead) and \"o\" or \"A\" (alive)")
                               .arg(Quoted(item)));
                Refuse(QStringLiteral("unexpected %1 in the cells").arg(Quoted(item)));
            }
        }
    }

    // The items of Text from From on, as long as each is a run of "b", "o" or "$" with a count
    // of at most two digits that needs nothing else; returns where the first item that needs
    // more starts (a longer count, a blank, "!", any other character, a run the bitmap must grow
    // for, a run that starts within LiveRunStore cells of the row's end, a live run of more than
    // LiveRunStore cells, a count the line end cuts off). Most items of a soup are such runs.
    // The items, their counts and the cells they cover are found for 64 bytes at once; where a
    // row's runs in a block all lie well within the row, only its live runs take any work.
    size_t PlainItems(std::string_view Text, size_t From)
    {
        if (!FView.Memory)
            return From;
        TPlainRuns runs{*this, From};
        TItemBlock block;
        for (size_t base = From; base < Text.size(); base += 64) {
            ClassifyItems(Text, From, base, block);
            // The tags before the first stop, and of them those before the first that needs the
            // general path.
            const uint64_t tags = block.Tags & ((block.Stops & (~block.Stops + 1)) - 1);
            const uint64_t plain = tags & ((block.Unplain & (~block.Unplain + 1)) - 1);
            if (!runs.Block(block, base, tags, plain))
                break;
            if (block.Stops != 0)
                break;
        }
        runs.Store();
        return runs.Start;
    }

    // The position the fast path has reached, kept in locals while it runs.
    struct TPlainRuns
    {
        TCellsDecoder& Reader;
        size_t Start; // where the next item starts
        qint64 Width = Reader.FView.Width;
        // Rows from here on are not entered: outside the bitmap, or another part's.
        qint64 Height = std::min<qint64>(Reader.FView.Height, Reader.FOwnedRows);
        // A run is stored as LiveRunStore bytes, which must lie within the row's bytes; a row
        // outside the bitmap takes no store at all.
        qint64 StoreWithin = qint64(Reader.FView.BytesPerLine) - LiveRunStore;
        qint64 Col = Reader.FCol;
        qint64 Row = Reader.FRow;
        qint64 LiveWidth = Reader.FLiveWidth;
        qint64 LiveHeight = Reader.FLiveHeight;
        qint64 RunsWithin = 0;
        uint8_t* RowCells = nullptr;

        TPlainRuns(TCellsDecoder& AReader, size_t From) : Reader(AReader), Start(From)
        {
            EnterRow();
        }

        void EnterRow()
        {
            RunsWithin = Row < Height ? StoreWithin : -1;
            RowCells = Row < Height ? Reader.RowToWrite(Row) : nullptr;
        }

        void Store()
        {
            Reader.FCol = Col;
            Reader.FRow = Row;
            Reader.FRowCells = RowCells;
            Reader.FLiveWidth = LiveWidth;
            Reader.FLiveHeight = LiveHeight;
        }

        // The tags Tags of Block at Base, of which Plain (the first ones) need nothing but the
        // fast path's checks; false when one of them needs the general path.
        bool Block(const TItemBlock& Block, size_t Base, uint64_t Tags, uint64_t Plain)
        {
            uint16_t coveredBefore = 0; // the cells covered in the block before the row's runs
            while (Plain != 0) {
                const uint64_t rowEnd = Plain & Block.RowEnds & (~(Plain & Block.RowEnds) + 1);
                const uint64_t rowRuns = rowEnd != 0 ? Plain & (rowEnd - 1) : Plain;
                if (rowRuns != 0) {
                    const int last = 63 - std::countl_zero(rowRuns);
                    const qint64 end = Col + Block.Covered[last] - coveredBefore;
                    if (end > RunsWithin)
                        return Items(Block, Base, Tags & ~((rowRuns & (~rowRuns + 1)) - 1));
                    LiveRuns(Block, rowRuns & Block.Live, Col - coveredBefore);
                    Col = end;
                    coveredBefore = Block.Covered[last];
                    Start = Base + size_t(last) + 1;
                }
                Plain &= ~rowRuns;
                Tags &= ~rowRuns;
                if (rowEnd != 0) {
                    const int at = std::countr_zero(rowEnd);
                    NextRow(Block.Counts[at]);
                    coveredBefore = Block.Covered[at];
                    Start = Base + size_t(at) + 1;
                    Plain &= ~rowEnd;
                    Tags &= ~rowEnd;
                }
            }
            return Items(Block, Base, Tags);
        }

        // Stores the live runs Live of Block, whose cells covered are counted from column Left.
        void LiveRuns(const TItemBlock& Block, uint64_t Live, qint64 Left)
        {
            if (Live == 0)
                return;
            uint8_t* const cells = RowCells + Left;
            LiveWidth = std::max(LiveWidth, Left + Block.Covered[63 - std::countl_zero(Live)]);
            LiveHeight = std::max(LiveHeight, Row + 1);
            do {
                const int at = std::countr_zero(Live);
                const qint64 count = Block.Counts[at];
                std::memcpy(cells + Block.Covered[at] - count, ::LiveRuns + LiveRunStore - count,
                            LiveRunStore);
                Live &= Live - 1;
            } while (Live != 0);
        }

        void NextRow(qint64 Count)
        {
            Row = std::min(Row + Count, FarthestPosition);
            Col = 0;
            EnterRow();
        }

        // The tags Tags of Block one by one, up to the first that needs the general path; false
        // when there is one.
        bool Items(const TItemBlock& Block, size_t Base, uint64_t Tags)
        {
            while (Tags != 0) {
                const int at = std::countr_zero(Tags);
                if ((Block.Unplain >> at) & 1)
                    return false;
                const qint64 count = Block.Counts[at];
                if ((Block.RowEnds >> at) & 1) {
                    NextRow(count);
                } else {
                    if ((Block.Live >> at) & 1) {
                        if (Col > RunsWithin || Col + count > Width)
                            return false;
                        std::memcpy(RowCells + Col, ::LiveRuns + LiveRunStore - count,
                                    LiveRunStore);
                        LiveWidth = std::max(LiveWidth, Col + count);
                        LiveHeight = std::max(LiveHeight, Row + 1);
                    }
                    Col = std::min(Col + count, FarthestPosition);
                }
                Tags &= Tags - 1;
                Start = Base + size_t(at) + 1;
            }
            return true;
        }
    };

    void LiveRun(qint64 Count, std::string_view Item)
    {
        const qint64 end = FCol + Count;
        if (!FView.Memory || end > FView.Width || FRow >= FView.Height || FRow >= FOwnedRows)
            Grow(end, FRow + 1, Item);
        if (!FRowCells)
            FRowCells = RowToWrite(FRow);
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

    // The cells of Row, a row of the bitmap, to be written.
    uint8_t* RowToWrite(qint64 Row)
    {
        if (Row >= FClearedRows)
            ClearRowsUpTo(Row + 1);
        return FView.Row(int(Row));
    }

    // Clears the rows not yet cleared above row End, in one pass: the rows lie one after the
    // other in memory, the lowest first.
    void ClearRowsUpTo(qint64 End)
    {
        if (End <= FClearedRows)
            return;
        std::memset(FView.Row(int(End - 1)), csSpace,
                    size_t(End - FClearedRows) * size_t(FView.BytesPerLine));
        FClearedRows = End;
    }
};

// A part of the cells, a run of lines that starts right after a row end, decoded on a thread
// of its own into rows no other part writes: it starts at column 0 of a row known beforehand.
// Where it needs the reader, it stops. Each part has a cache line of its own: the position it
// keeps changes with every item.
class alignas(64) TPartDecoder final : public TCellsDecoder
{
public:
    // A part that starts at column 0 of Row and ends where row OwnedRows starts.
    TPartDecoder(const TRasterView& View, qint64 Row, qint64 ClearedRows, qint64 OwnedRows)
    {
        FView = View;
        FRow = Row;
        FClearedRows = std::max(Row, ClearedRows);
        FOwnedRows = OwnedRows;
    }
    // The first part, which continues the reader's items.
    TPartDecoder(const TCellsDecoder& Reader, qint64 OwnedRows) : TCellsDecoder(Reader)
    {
        FRowCells = nullptr;
        FOwnedRows = OwnedRows;
    }

    // Decodes the lines of Text (plain items only) as one: a line end between the items of
    // the cells counts as a blank, which they may hold anywhere. False where the reader is
    // needed.
    bool Decode(std::string_view Text) noexcept
    {
        try {
            CellsLine(Text);
            return true;
        } catch (...) {
            return false;
        }
    }

    // Clears the rows of the part after its last one reached, up to row End (not included).
    void ClearUpTo(qint64 End) { ClearRowsUpTo(std::min<qint64>(End, FView.Height)); }

    // Where the items have reached, and the extent of the live cells the part stored.
    qint64 Row() const { return FRow; }
    qint64 Col() const { return FCol; }
    qint64 Count() const { return FCount; }
    bool Counted() const { return FCounted; }
    qint64 ClearedRows() const { return FClearedRows; }
    qint64 LiveWidth() const { return FLiveWidth; }
    qint64 LiveHeight() const { return FLiveHeight; }

private:
    [[noreturn]] void Refuse(const QString&) override { throw TPartNeedsReader(); }
    void Grow(qint64, qint64, std::string_view) override { throw TPartNeedsReader(); }
    void CellsEnd(std::string_view) override { throw TPartNeedsReader(); }
};

class TRleReader final : public TCellsDecoder
{
public:
    explicit TRleReader(std::optional<TSize> Largest) : FLargest(Largest) {}

    // A line of cells waits with the lines after it until the memory they lie in is to be
    // reused (LinesEnd) or a line of another kind comes.
    bool Line(std::string_view Utf8)
    {
        ++FLine;
        if (FPhase == TPhase::Cells && !StartsWithHash(Utf8)) {
            Wait(Utf8, 1);
            return true;
        }
        DecodeWaiting();
        TextLine(TrimControl(DecodeUtf8Line(Utf8)));
        return true;
    }
    bool Line(std::u16string_view Text)
    {
        DecodeWaiting();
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
    template <typename Char>
    void LastLine(std::basic_string_view<Char> Text)
    {
        ForLastLine(*this, Text);
    }
    // The lines handed over so far lie in memory that is about to be reused.
    void LinesEnd()
    {
        DecodeWaiting();
        FScanEnd = nullptr;
    }

    // Among the cells, takes the whole lines from From on that come before the next "#" or NUL
    // at once, without a call for each: they wait as one text. Returns where the lines taken
    // end, just after a line end; From when it takes none. Each byte is searched once.
    const char* TakeLines(const char* From, const char* End)
    {
        if (FPhase != TPhase::Cells)
            return From;
        if (FScanEnd != End) {
            FScanEnd = End;
            const void* nul = std::memchr(From, '\0', size_t(End - From));
            FNulAt = nul ? static_cast<const char*>(nul) : End;
            FStopAt = nullptr;
        }
        if (!FStopAt || FStopAt < From) {
            const void* hash = std::memchr(From, '#', size_t(FNulAt - From));
            FStopAt = hash ? static_cast<const char*>(hash) : FNulAt;
            const void* feed = memrchr(From, '\n', size_t(FStopAt - From));
            FLastFeed = feed ? static_cast<const char*>(feed) : nullptr;
        }
        if (!FLastFeed || FLastFeed < From)
            return From;
        const char* textEnd = FLastFeed;
        if (textEnd > From && textEnd[-1] == '\r')
            --textEnd;
        const std::string_view text(From, size_t(textEnd - From));
        const qint64 lines = LineEnds(text) + 1;
        FLine += lines;
        Wait(text, lines);
        return FLastFeed + 1;
    }

    // Checks what the whole text said and puts the pattern into Game.
    void Finish(TGame& Game, std::optional<TSize> Plane);

private:
    enum class TPhase { Header, Cells, Done };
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
                InvalidLine(FLine,
                            QStringLiteral("the position %1 is not \"Pos=X,Y\"").arg(Quoted(item)));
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
            InvalidLine(
                FLine,
                QStringLiteral("%1 is not a header line \"x = ..., y = ...\"").arg(Quoted(Line)));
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

    // Makes the pattern's bitmap at least Width x Height, and at least the header's size; a
    // bitmap that grows at least doubles, where the machine allows it.
    void Grow(qint64 Width, qint64 Height, std::string_view Item) override
    {
        const qint64 oldWidth = FCells ? FCells->Width() : 0;
        const qint64 oldHeight = FCells ? FCells->Height() : 0;
        qint64 width = std::max({Width, oldWidth, qint64(FHeaderSize.cx)});
        qint64 height = std::max({Height, oldHeight, qint64(FHeaderSize.cy)});
        if (const QString error = FCheck.Error(width, height); !error.isEmpty())
            InvalidLine(FLine, Quoted(Item) + QStringLiteral(": ") + error.chopped(1));
        RequireAtMostLargest(width, height);
        if (FCells) {
            // Never past the largest pattern allowed: a bitmap grown that far would be refused
            // at the next growth, though the cells fit.
            qint64 wider = width > oldWidth ? std::max(width, 2 * oldWidth) : width;
            qint64 taller = height > oldHeight ? std::max(height, 2 * oldHeight) : height;
            if (FLargest) {
                wider = std::min(wider, qint64(FLargest->cx));
                taller = std::min(taller, qint64(FLargest->cy));
            }
            if (FCheck.Fits(wider, taller)) {
                width = wider;
                height = taller;
            }
        }
        auto cells = std::make_unique<TPaletteBitmap>();
        if (FCells) {
            // Rare: a cleared bitmap, the live cells copied into it.
            cells->SetSize(int(width), int(height));
            FClearedRows = height;
        } else {
            cells->SetSizeUnset(int(width), int(height));
            FClearedRows = 0;
        }
        for (qint64 y = 0; y < FLiveHeight; ++y)
            std::memcpy(cells->GetAddress(0, int(y)), FCells->ReadAddress(0, int(y)),
                        size_t(FLiveWidth));
        FCells = std::move(cells);
        FView = FCells->View();
        FRowCells = nullptr;
    }

    [[noreturn]] void Refuse(const QString& What) override { InvalidLine(FLine, What); }

    void CellsEnd(std::string_view Rest) override
    {
        FPhase = TPhase::Done;
        if (const QString rest = TrimControl(DecodeUtf8Line(Rest)); !rest.isEmpty())
            TextLine(rest);
    }

    // Lines of cells not yet decoded: one text in the reader's block, the lines in it cut by
    // line ends as the line reader cuts them (CR LF, CR, LF); the number of the first line.
    const char* FWaitingBegin = nullptr;
    const char* FWaitingEnd = nullptr;
    qint64 FFirstWaiting = 0;
    qint64 FWaitingLines = 0;
    // What TakeLines found in the block that ends at FScanEnd: the first NUL (or the end), the
    // next "#" before it (or the NUL), the last line feed before that (or none).
    const char* FScanEnd = nullptr;
    const char* FNulAt = nullptr;
    const char* FStopAt = nullptr;
    const char* FLastFeed = nullptr;

    // The line ends in Text: CR LF counts once.
    static qint64 LineEnds(std::string_view Text)
    {
        qint64 feeds = 0;
        size_t i = 0;
#ifdef __SSE2__
        const __m128i feed = _mm_set1_epi8('\n');
        for (; i + 16 <= Text.size(); i += 16) {
            const __m128i chars =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text.data() + i));
            feeds += std::popcount(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, feed))));
        }
#endif
        feeds += std::count(Text.begin() + qsizetype(i), Text.end(), '\n');
        // A CR is a line end of its own unless an LF follows it.
        for (size_t at = Text.find('\r'); at != std::string_view::npos;
             at = Text.find('\r', at + 1))
            feeds += at + 1 == Text.size() || Text[at + 1] != '\n';
        return feeds;
    }

    // Text, Lines lines ending at FLine, waits after the lines waiting: right after them in
    // memory, a line end between.
    void Wait(std::string_view Text, qint64 Lines)
    {
        const char* end = FWaitingEnd;
        if (FWaitingBegin && (Text.data() < end + 1 || Text.data() > end + 2 ||
                              (end[0] != '\r' && end[0] != '\n'))) {
            // Not next to them: never so from the line reader, but the waiting lines go first.
            const qint64 line = FLine;
            FLine -= Lines;
            DecodeWaiting();
            FLine = line;
        }
        if (!FWaitingBegin) {
            FWaitingBegin = Text.data();
            FFirstWaiting = FLine - Lines + 1;
            FWaitingLines = 0;
        }
        FWaitingLines += Lines;
        FWaitingEnd = Text.data() + Text.size();
    }

    void DecodeWaiting()
    {
        if (!FWaitingBegin)
            return;
        const std::string_view text(FWaitingBegin, size_t(FWaitingEnd - FWaitingBegin));
        FWaitingBegin = FWaitingEnd = nullptr;
        const qint64 current = FLine;
        // The last line usually holds "!", which the parts leave to the reader.
        const size_t lastLineEnd = text.find_last_of("\r\n");
        size_t inParts = text.size();
        if (!PlainItemsOnly(
                text.substr(lastLineEnd == std::string_view::npos ? 0 : lastLineEnd + 1)))
            inParts = lastLineEnd == std::string_view::npos ? 0 : lastLineEnd;
        if (inParts > 0 && text[inParts - 1] == '\r')
            --inParts;
        FLine = FFirstWaiting - 1;
        size_t from = 0;
        if (inParts > 0 && DecodeInParts(text.substr(0, inParts))) {
            if (inParts == text.size()) {
                FLine = current;
                return;
            }
            // Past the parts' lines and the line end after them; the lines left are counted.
            from = inParts + (text.compare(inParts, 2, "\r\n") == 0 ? 2 : 1);
            FLine = FFirstWaiting - 1 + FWaitingLines - (LineEnds(text.substr(from)) + 1);
        }
        // The rest one line after the other, as they came: what a line says about the lines
        // after it ("!") and every message are the reader's.
        for (size_t start = from;;) {
            size_t end = text.find_first_of("\r\n", start);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view line = text.substr(start, end - start);
            ++FLine;
            if (FPhase == TPhase::Cells)
                CellsLine(line);
            else
                TextLine(TrimControl(DecodeUtf8Line(line)));
            if (end == text.size())
                break;
            start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        }
        FLine = current;
    }

    bool DecodeInParts(std::string_view Text);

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

// The first Lines waiting lines, where they are plain items only and long enough, are cut into parts right
// after row ends, one part for each thread. A first pass counts the rows each part moves down,
// so that every part knows the row it starts in; then each part decodes its lines into its own
// rows. Where a part needs the reader (the bitmap must grow, a message), false: the reader
// decodes all the lines again, and what the parts wrote is written again the same way.
bool TRleReader::DecodeInParts(std::string_view Text)
{
    const int threads = TWorkPool::Threads();
    const std::string_view text = Text;
    if (threads < 2 || FCounted || text.size() < MinimumPartsBytes.load())
        return false;
    if (!FCells) {
        // The header's bitmap, made now rather than at the first live cell.
        if (FHeaderSize.cx <= 0 || FHeaderSize.cy <= 0 ||
            !FCheck.Fits(FHeaderSize.cx, FHeaderSize.cy))
            return false;
        Grow(0, 0, {});
    }
    // The parts: cut right after the first row end at or past an even share of the text.
    std::vector<std::string_view> parts;
    size_t from = 0;
    for (int k = 1; k < threads && from < text.size(); ++k) {
        const size_t cut =
            text.find('$', std::max(from, text.size() * size_t(k) / size_t(threads)));
        if (cut == std::string_view::npos)
            break;
        parts.push_back(text.substr(from, cut + 1 - from));
        from = cut + 1;
    }
    if (from < text.size())
        parts.push_back(text.substr(from));
    const size_t n = parts.size();
    const int count = int(n);
    if (count < 2)
        return false;

    std::vector<std::optional<qint64>> moved(n);
    std::vector<char> plain(n);
    TWorkPool::Shared().Run(count, [&](int Part) {
        plain[size_t(Part)] = PlainItemsOnly(parts[size_t(Part)]);
        if (plain[size_t(Part)])
            moved[size_t(Part)] = RowsMoved(parts[size_t(Part)]);
    });
    std::vector<qint64> firstRow(n + 1);
    firstRow[0] = FRow;
    for (int k = 0; k < count; ++k) {
        if (!plain[size_t(k)] || !moved[size_t(k)])
            return false;
        firstRow[size_t(k) + 1] =
            std::min(firstRow[size_t(k)] + *moved[size_t(k)], FarthestPosition);
    }

    // Every part but the last ends where the next begins.
    const auto ownedRows = [&](int Part) {
        return Part + 1 < count ? firstRow[size_t(Part) + 1] : FarthestPosition;
    };
    std::vector<TPartDecoder> decoders;
    decoders.reserve(n);
    decoders.emplace_back(static_cast<const TCellsDecoder&>(*this), ownedRows(0));
    for (int k = 1; k < count; ++k)
        decoders.emplace_back(FView, firstRow[size_t(k)], FClearedRows, ownedRows(k));
    std::vector<char> done(n);
    TWorkPool::Shared().Run(count, [&](int Part) {
        TPartDecoder& decoder = decoders[size_t(Part)];
        bool ok = decoder.Decode(parts[size_t(Part)]);
        if (ok && Part + 1 < count) {
            // A part ends with a row end: it must have reached the next part's first row.
            ok = decoder.Row() == firstRow[size_t(Part) + 1] && decoder.Col() == 0 &&
                 !decoder.Counted();
            if (ok)
                decoder.ClearUpTo(firstRow[size_t(Part) + 1]);
        }
        done[size_t(Part)] = ok;
    });
    for (const char ok : done)
        if (!ok)
            return false;

    const TPartDecoder& last = decoders.back();
    FCol = last.Col();
    FRow = last.Row();
    FCount = last.Count();
    FCounted = last.Counted();
    FClearedRows = last.ClearedRows();
    FRowCells = nullptr;
    for (const TPartDecoder& decoder : decoders) {
        FLiveWidth = std::max(FLiveWidth, decoder.LiveWidth());
        FLiveHeight = std::max(FLiveHeight, decoder.LiveHeight());
    }
    return true;
}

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

    if (FCells)
        ClearRowsUpTo(FCells->Height());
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

void SetRleMinimumPartsBytes(size_t Bytes)
{
    MinimumPartsBytes = Bytes;
}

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
