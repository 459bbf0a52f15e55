#include "core/CellsFile.h"

#include "core/FieldLimits.h"
#include "core/FileAccess.h"
#include "core/GameCore.h"
#include "core/Progress.h"
#include "core/TextLines.h"
#include "core/WorkPool.h"
#include "settings/StrFns.h"

#include <QFileDevice>
#include <QStringDecoder>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#define MORVANE_X86_CHUNKS 1
#include <immintrin.h>
#endif

namespace {

// Eight bytes at a time: each byte of a word is a lane of its own, and no step below carries
// from one lane into the next.
constexpr uint64_t Lanes(uint8_t Byte)
{
    return 0x0101010101010101u * Byte;
}

uint64_t Load64(const void* From)
{
    uint64_t word;
    std::memcpy(&word, From, sizeof word);
    return word;
}

void Store64(void* To, uint64_t Word)
{
    std::memcpy(To, &Word, sizeof Word);
}

// 0x01 in each lane of Word that is not 0, 0x00 in the others.
uint64_t NonZeroLanes(uint64_t Word)
{
    return ((((Word & Lanes(0x7F)) + Lanes(0x7F)) | Word) & Lanes(0x80)) >> 7;
}

// Where the processor offers SSE2 (every x86-64 one), sixteen bytes go at a time; the words
// of eight bytes above take what is left, and do all of it elsewhere.
#ifdef __SSE2__
constexpr size_t VectorBytes = 16;

__m128i Load128(const void* From)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(From));
}
#else
constexpr size_t VectorBytes = 0;
#endif

// 1 in bit i of the result when Chars[i] is "O", for the first Count (at most 64) characters;
// Ascii becomes false when one of them is no ASCII character.
uint64_t LetterOBits(const char* Chars, size_t Count, bool& Ascii)
{
    uint64_t bits = 0;
    size_t i = 0;
#ifdef __SSE2__
    const __m128i letterO = _mm_set1_epi8('O');
    int highBits = 0;
    for (; i + VectorBytes <= Count; i += VectorBytes) {
        const __m128i chars = Load128(Chars + i);
        highBits |= _mm_movemask_epi8(chars);
        bits |= uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, letterO)))) << i;
    }
    Ascii = Ascii && highBits == 0;
#endif
    for (; i < Count; ++i) {
        Ascii = Ascii && (Chars[i] & 0x80) == 0;
        bits |= uint64_t(Chars[i] == 'O') << i;
    }
    return bits;
}

// Writes Count (at most 64) cells from the low bits of Bits: 1 for a set bit, 0 for a clear one.
void SpreadBits(uint64_t Bits, uint8_t* Cells, int Count)
{
    int i = 0;
#ifdef __SSE2__
    // Lane k of each half tests bit k of that half's byte.
    const __m128i laneBits = _mm_set1_epi64x(0x8040201008040201);
    const __m128i one = _mm_set1_epi8(1);
    for (; i + int(VectorBytes) <= Count; i += int(VectorBytes)) {
        const __m128i bytes = _mm_unpacklo_epi64(_mm_set1_epi8(char(Bits >> i)),
                                                 _mm_set1_epi8(char(Bits >> (i + 8))));
        const __m128i set = _mm_cmpeq_epi8(_mm_and_si128(bytes, laneBits), laneBits);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Cells + i), _mm_and_si128(set, one));
    }
#endif
    for (; i < Count; ++i)
        Cells[i] = (Bits >> i) & 1;
}

// Whole chunks of 64 cells go through the widest instructions the processor has, chosen at run
// time; LetterOBits and SpreadBits above take the rest, and all of it elsewhere.
struct TChunkFunctions
{
    uint64_t (*LetterOBits)(const char* Chars, bool& Ascii);
    void (*SpreadBits)(uint64_t Bits, uint8_t* Cells);
};

#ifdef MORVANE_X86_CHUNKS
__attribute__((target("avx512f,avx512bw"))) uint64_t LetterOBits512(const char* Chars, bool& Ascii)
{
    const __m512i chars = _mm512_loadu_si512(Chars);
    Ascii = Ascii && _mm512_movepi8_mask(chars) == 0;
    return _mm512_cmpeq_epi8_mask(chars, _mm512_set1_epi8('O'));
}

__attribute__((target("avx512f,avx512bw"))) void SpreadBits512(uint64_t Bits, uint8_t* Cells)
{
    _mm512_storeu_si512(Cells, _mm512_maskz_mov_epi8(Bits, _mm512_set1_epi8(1)));
}
#endif

const TChunkFunctions& ChunkFunctions()
{
    static const TChunkFunctions chosen = []() -> TChunkFunctions {
#ifdef MORVANE_X86_CHUNKS
        if (__builtin_cpu_supports("avx512bw"))
            return {LetterOBits512, SpreadBits512};
#endif
        return {[](const char* Chars, bool& Ascii) { return LetterOBits(Chars, 64, Ascii); },
                [](uint64_t Bits, uint8_t* Cells) { SpreadBits(Bits, Cells, 64); }};
    }();
    return chosen;
}

// The rows of a pattern as they are read, one bit per cell (set for a live one), one row after
// the other without gaps, with the length of each row: an eighth of the field's memory, so the
// text is read only once and the field made only when its size is known.
class TPackedRows
{
public:
    qint64 Rows() const { return FRows; }
    qint64 Width() const { return FWidth; }

    // False, with nothing appended, when Row holds a character beyond ASCII.
    bool AppendAscii(std::string_view Row)
    {
        const qint64 start = FBitCount;
        const TChunkFunctions& chunks = ChunkFunctions();
        bool ascii = true;
        size_t i = 0;
        for (; i + 64 <= Row.size() && ascii; i += 64)
            AppendBits(chunks.LetterOBits(Row.data() + i, ascii), 64);
        if (i < Row.size() && ascii)
            AppendBits(LetterOBits(Row.data() + i, Row.size() - i, ascii), int(Row.size() - i));
        if (!ascii) {
            DropBitsFrom(start);
            return false;
        }
        EndRow(qint64(Row.size()));
        return true;
    }

    void AppendText(QStringView Row)
    {
        for (qsizetype i = 0; i < Row.size(); i += 64) {
            const int count = int(std::min<qsizetype>(64, Row.size() - i));
            uint64_t bits = 0;
            for (int k = 0; k < count; ++k)
                bits |= uint64_t(Row[i + k] == u'O') << k;
            AppendBits(bits, count);
        }
        EndRow(Row.size());
    }

    // Sets to 1 (alive) every cell of Field whose bit is set and to 0 every other byte of the
    // rows read, the bytes past the last column included: Field's pixels may be unset before.
    // Field has at least Width() columns and Rows() rows. The rows are shared among the threads
    // of the work pool: writing the field is most of a load's work, and the cores share it.
    void Unpack(TPaletteBitmap& Field) const
    {
        const qint64 rows = FRows;
        const int parts = int(std::clamp<qint64>(rows * Field.BytesPerLine() / MinPartBytes, 1,
                                                 TWorkPool::Threads()));
        const TRasterView view = Field.View();
        TWorkPool::Shared().Run(parts, [&](int Part) {
            const qint64 first = rows * Part / parts;
            const qint64 end = rows * (Part + 1) / parts;
            // Only the calling thread has a progress in place: its share stands for the whole.
            TRowProgress progress(end - first, view.Width, false);
            UnpackRows(first, end, view, progress);
        });
    }

private:
    struct TRun
    {
        int32_t Length;
        int32_t Count;
    };
    std::vector<uint64_t> FBits;
    qint64 FBitCount = 0;
    // Rows of equal length one after the other are kept as one run: a file this program wrote
    // has only one.
    std::vector<TRun> FRuns;
    qint64 FRows = 0;
    qint64 FWidth = 0;

    // Bits holds Count bits, none above them.
    void AppendBits(uint64_t Bits, int Count)
    {
        const int used = int(FBitCount % 64);
        if (used == 0)
            FBits.push_back(Bits);
        else {
            FBits.back() |= Bits << used;
            if (used + Count > 64)
                FBits.push_back(Bits >> (64 - used));
        }
        FBitCount += Count;
    }

    void DropBitsFrom(qint64 At)
    {
        FBitCount = At;
        FBits.resize(size_t((At + 63) / 64));
        if (At % 64 != 0)
            FBits.back() &= (1ull << (At % 64)) - 1;
    }

    void EndRow(qint64 Length)
    {
        if (!FRuns.empty() && FRuns.back().Length == Length && FRuns.back().Count < INT32_MAX)
            ++FRuns.back().Count;
        else
            FRuns.push_back({int32_t(std::min<qint64>(Length, INT32_MAX)), 1});
        ++FRows;
        FWidth = std::max(FWidth, Length);
    }

    // The 64 bits from bit At on; those past the last bit are 0.
    uint64_t BitsFrom(qint64 At) const
    {
        const size_t word = size_t(At / 64);
        const int shift = int(At % 64);
        if (word >= FBits.size())
            return 0;
        uint64_t bits = FBits[word] >> shift;
        if (shift != 0 && word + 1 < FBits.size())
            bits |= FBits[word + 1] << (64 - shift);
        return bits;
    }

    // Below this many bytes of field the work is not shared: waking a thread costs more.
    static constexpr qint64 MinPartBytes = 1 << 20;

    // Rows First to End - 1 into Field, reporting to Progress counted from First.
    void UnpackRows(qint64 First, qint64 End, const TRasterView& Field,
                    TRowProgress& Progress) const
    {
        qint64 at = 0;
        qint64 y = 0;
        for (const TRun& run : FRuns) {
            // The rows of this run that lie in the range, and the bits before the first of them.
            const qint64 from = std::max(y, First);
            const qint64 to = std::min(y + run.Count, End);
            at += std::min<qint64>(std::max<qint64>(First - y, 0), run.Count) * run.Length;
            for (qint64 row = from; row < to; ++row) {
                Progress(row - First);
                UnpackRow(at, run.Length, Field.Row(int(row)), int(Field.BytesPerLine));
                at += run.Length;
            }
            y += run.Count;
            if (y >= End)
                break;
        }
    }

    void UnpackRow(qint64 At, qint64 Length, uint8_t* Cells, int Bytes) const
    {
        const TChunkFunctions& chunks = ChunkFunctions();
        qint64 x = 0;
        for (; x + 64 <= Length; x += 64)
            chunks.SpreadBits(BitsFrom(At + x), Cells + x);
        if (x < Length)
            SpreadBits(BitsFrom(At + x), Cells + x, int(Length - x));
        std::memset(Cells + Length, csSpace, size_t(Bytes - Length));
    }
};

// Reads the header, the comments and the rows, line by line.
class TCellsReader
{
public:
    bool Valid = false;
    // The rows or the widest of them do not fit in a field; reading stopped there.
    bool TooLarge = false;
    // When a line still being read made the rows too large: the width and rows they reached.
    std::optional<std::pair<qint64, qint64>> LineTooWide;
    QString Name;
    QStringList Comments;
    TPackedRows Rows;
    TFieldSizeCheck FieldCheck;

    bool Line(std::string_view Utf8)
    {
        if (FInRows && Rows.AppendAscii(Utf8))
            return FitsInAField();
        return Line(QStringView(DecodeUtf8Line(Utf8)));
    }
    bool Line(std::u16string_view Text) { return Line(QStringView(Text.data(), Text.size())); }
    template <typename Char>
    void LastLine(std::basic_string_view<Char> Text)
    {
        ForLastLine(*this, Text);
    }

private:
    bool FHeaderSeen = false;
    bool FInRows = false;

    bool Line(QStringView Text)
    {
        if (!FHeaderSeen) {
            FHeaderSeen = true;
            Valid = CutPrefix(Text, u"!Name:", Name);
            return Valid;
        }
        if (!FInRows) {
            QString comment;
            if (CutPrefix(Text, u"!", comment)) {
                Comments.append(comment);
                return true;
            }
            // The first line that is no comment is the first row.
            FInRows = true;
        }
        Rows.AppendText(Text);
        return FitsInAField();
    }

    // Reading stops as soon as no field could hold the rows read so far; rows without a cell
    // make a field 3 cells wide, as sizes of 0 do.
    bool FitsInAField()
    {
        TooLarge = !FieldCheck.Fits(Rows.Width() > 0 ? Rows.Width() : 3, Rows.Rows());
        return !TooLarge;
    }

public:
    // A line after the header that is still being read: once it is wider than any field could
    // be with the rows before it, reading stops before the line is held whole.
    bool MayGrowTo(qint64 Chars)
    {
        if (!FHeaderSeen)
            return true;
        TooLarge = !FieldCheck.Fits(std::max(Rows.Width(), Chars), Rows.Rows() + 1);
        if (TooLarge)
            LineTooWide = {std::max(Rows.Width(), Chars), Rows.Rows() + 1};
        return !TooLarge;
    }
};

} // namespace

namespace {

QChar AsciiLower(QChar c)
{
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

} // namespace

bool CutPrefix(QStringView Line, QStringView Prefix, QString& Rest)
{
    Rest.clear();
    if (Line.size() < Prefix.size())
        return false;
    for (qsizetype i = 0; i < Prefix.size(); ++i)
        if (AsciiLower(Line[i]) != AsciiLower(Prefix[i]))
            return false;
    Rest = TrimControl(Line.sliced(Prefix.size()).toString());
    return true;
}

namespace {

[[noreturn]] void RaiseTooLarge(const TCellsReader& Reader)
{
    const auto [width, rows] = Reader.LineTooWide.value_or(
        std::pair<qint64, qint64>{std::max<qint64>(Reader.Rows.Width(), 3), Reader.Rows.Rows()});
    throw Exception(Reader.FieldCheck.Error(width, rows));
}

} // namespace

void ReadCellsText(QIODevice& Source, TGame& Game)
{
    TCellsReader reader;
    {
        const TProgressPart reading(0, 0.9);
        ForEachLine(Source, reader);
    }
    if (!reader.Valid) {
        Game.SetName({});
        throw Exception("Invalid file.");
    }
    if (reader.TooLarge)
        RaiseTooLarge(reader);

    if (reader.Rows.Rows() == 0) {
        Game.Reset({int(reader.Rows.Width()), 0});
    } else {
        // Every byte of the new field is written from the rows: its memory needs no clearing.
        TPaletteBitmap field;
        const qint64 width = reader.Rows.Width();
        field.SetSizeUnset(int(width > 0 ? width : 3), int(reader.Rows.Rows()));
        const TProgressPart unpacking(0.9, 1);
        reader.Rows.Unpack(field);
        // Only now, with the whole file read, does the game change.
        Game.Reset(std::move(field));
    }
    Game.SetName(reader.Name);
    Game.SetComments(reader.Comments);
}

void AppendCellsRow(QByteArray& Out, const uint8_t* Cells, int Width)
{
    const qsizetype at = Out.size();
    Out.resize(at + Width);
    char* out = Out.data() + at;
    size_t i = 0;
    const size_t width = size_t(Width);
    // Live unless the state is 0 or 2: clearing the bit of value 2 leaves 0 for both.
#ifdef __SSE2__
    const __m128i notTwo = _mm_set1_epi8(char(~2));
    const __m128i dot = _mm_set1_epi8('.');
    const __m128i step = _mm_set1_epi8('O' - '.');
    for (; i + VectorBytes <= width; i += VectorBytes) {
        const __m128i dead =
            _mm_cmpeq_epi8(_mm_and_si128(Load128(Cells + i), notTwo), _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_add_epi8(dot, _mm_andnot_si128(dead, step)));
    }
#endif
    for (; i + 8 <= width; i += 8) {
        const uint64_t live = NonZeroLanes(Load64(Cells + i) & ~Lanes(2));
        Store64(out + i, Lanes('.') + live * ('O' - '.'));
    }
    for (; i < width; ++i)
        out[i] = Cells[i] == csSpace || Cells[i] == csDying ? '.' : 'O';
}

namespace {

void WriteTextLine(const std::function<void(QByteArrayView)>& Write, const QString& Text)
{
    Write(Text.toUtf8() + "\r\n");
}

} // namespace

void WriteCellsText(const TGame& Game, const std::function<void(QByteArrayView)>& Write)
{
    WriteTextLine(Write, QStringLiteral("!Name: ") + Game.Name());
    for (const QString& comment : Game.Comments())
        WriteTextLine(Write, u'!' + comment);

    // Rows are gathered into chunks of about a megabyte, or of the whole field when it is
    // smaller: the file is written unbuffered.
    constexpr qsizetype ChunkSize = 1 << 20;
    const int width = Game.Width();
    const qsizetype rowBytes = qsizetype(width) + 2;
    QByteArray chunk;
    chunk.reserve(std::min(std::max(ChunkSize, rowBytes) + rowBytes, rowBytes * Game.Height()));
    TRowProgress progress(Game.Height(), width, true);
    for (int y = 0; y < Game.Height(); ++y) {
        progress(y);
        AppendCellsRow(chunk, Game.Bitmap().ReadAddress(0, y), width);
        chunk.append("\r\n");
        if (chunk.size() >= ChunkSize) {
            Write(chunk);
            chunk.resize(0); // keeps the capacity, unlike clear()
        }
    }
    Write(chunk);
}
