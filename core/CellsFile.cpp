#include "core/CellsFile.h"

#include "core/FieldLimits.h"
#include "core/FileAccess.h"
#include "core/GameCore.h"
#include "settings/StrFns.h"

#include <QFileDevice>
#include <QStringDecoder>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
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

// The text is read in blocks of this many bytes.
constexpr qint64 BlockSize = 1 << 20;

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

bool IsAscii(std::string_view Text)
{
    size_t i = 0;
#ifdef __SSE2__
    __m128i seenVector = _mm_setzero_si128();
    for (; i + VectorBytes <= Text.size(); i += VectorBytes)
        seenVector = _mm_or_si128(seenVector, Load128(Text.data() + i));
    if (_mm_movemask_epi8(seenVector) != 0)
        return false;
#endif
    uint64_t seen = 0;
    for (; i + 8 <= Text.size(); i += 8)
        seen |= Load64(Text.data() + i);
    for (; i < Text.size(); ++i)
        seen |= uint8_t(Text[i]);
    return (seen & Lanes(0x80)) == 0;
}

// A line of UTF-8 bytes as text. A line end is never part of a UTF-8 sequence, so a line
// decodes as it would within the whole text: a sequence cut short by the line end becomes a
// replacement character, while one cut short by the end of the file is dropped.
QString DecodeUtf8Line(std::string_view Line, bool AtEndOfFile = false)
{
    QStringConverter::Flags flags = QStringConverter::Flag::ConvertInitialBom;
    if (!AtEndOfFile)
        flags |= QStringConverter::Flag::Stateless;
    QStringDecoder decoder(QStringConverter::Utf8, flags);
    return decoder.decode(QByteArrayView(Line.data(), qsizetype(Line.size())));
}

// The next CR, LF or NUL in a block of bytes. Where each of them stands next is remembered, so
// that a block is searched once for each whatever line ends its text uses.
class TByteLineEnds
{
  public:
    const char* Next(const char* From, const char* End)
    {
        return std::min({Find(FLineFeed, '\n', From, End), Find(FReturn, '\r', From, End),
                         Find(FNul, '\0', From, End)});
    }

  private:
    const char* FLineFeed = nullptr;
    const char* FReturn = nullptr;
    const char* FNul = nullptr;

    static const char* Find(const char*& Cached, char What, const char* From, const char* End)
    {
        if (!Cached || Cached < From) {
            const void* found = std::memchr(From, What, size_t(End - From));
            Cached = found ? static_cast<const char*>(found) : End;
        }
        return Cached;
    }
};

class TWideLineEnds
{
  public:
    const char16_t* Next(const char16_t* From, const char16_t* End)
    {
        return std::find_if(From, End,
                            [](char16_t c) { return c == u'\r' || c == u'\n' || c == u'\0'; });
    }
};

// Cuts text handed over block by block into lines: a line ends at CR LF, a lone CR or a lone
// LF; a line end at the very end starts no further line; a NUL ends the text. Each line goes to
// the sink's Line, which returns false when it wants no more. A line that runs on over blocks is
// held until it ends, as long as the sink's MayGrowTo accepts its length in characters.
template <typename Char, typename TLineEnds, typename TSink> class TLineSplitter
{
  public:
    explicit TLineSplitter(TSink& Sink) : FSink(Sink) {}

    // False once no more lines are wanted.
    bool Feed(const Char* From, const Char* End)
    {
        if (FStopped)
            return false;
        if (FSkipLineFeed && From < End) {
            FSkipLineFeed = false;
            if (*From == '\n')
                ++From;
        }
        TLineEnds lineEnds;
        while (From < End) {
            const Char* end = lineEnds.Next(From, End);
            if (end == End) {
                FCarry.append(From, End);
                FCarryChars += CharacterCount(From, End);
                if (!FSink.MayGrowTo(FCarryChars)) {
                    FStopped = true;
                    return false;
                }
                break;
            }
            if (*end == '\0') {
                if (From < end || !FCarry.empty())
                    Emit(From, end);
                FStopped = true;
                return false;
            }
            if (!Emit(From, end)) {
                FStopped = true;
                return false;
            }
            if (*end == '\r') {
                if (end + 1 == End)
                    FSkipLineFeed = true;
                else if (end[1] == '\n')
                    ++end;
            }
            From = end + 1;
        }
        return true;
    }

    // The last line, when it has no line end.
    void Finish()
    {
        if (!FStopped && !FCarry.empty())
            FSink.LastLine(std::basic_string_view<Char>(FCarry));
    }

  private:
    TSink& FSink;
    // The start of a line that the next block continues.
    std::basic_string<Char> FCarry;
    qint64 FCarryChars = 0;
    bool FSkipLineFeed = false;
    bool FStopped = false;

    bool Emit(const Char* From, const Char* End)
    {
        if (FCarry.empty())
            return FSink.Line(std::basic_string_view<Char>(From, size_t(End - From)));
        FCarry.append(From, End);
        const bool more = FSink.Line(std::basic_string_view<Char>(FCarry));
        FCarry.clear();
        FCarryChars = 0;
        return more;
    }
    // The characters in From to End: UTF-8 continuation bytes start none, a UTF-16 unit one
    // (a surrogate pair counts twice, which only errs upwards).
    static qint64 CharacterCount(const Char* From, const Char* End)
    {
        if constexpr (sizeof(Char) == 1)
            return std::count_if(From, End, [](Char c) { return (uint8_t(c) & 0xC0) != 0x80; });
        else
            return End - From;
    }
};

[[noreturn]] void RaiseReadError(QIODevice& Source)
{
    const auto* file = qobject_cast<QFileDevice*>(&Source);
    RaiseFileError("Cannot read file", file ? file->fileName() : QString(), Source.errorString());
}

// Reads the next block into Block; false at the end of Source. A small file gets a smaller block
// than a large one: its own size and one byte more, to notice when it has grown.
bool ReadBlock(QIODevice& Source, QByteArray& Block)
{
    // Some files (of /proc, of some network file systems) tell a size of 0 and yet hold text.
    constexpr qint64 SmallestBlock = 64 << 10;
    const qint64 wanted = Source.isSequential()
                              ? BlockSize
                              : std::clamp(Source.bytesAvailable() + 1, SmallestBlock, BlockSize);
    Block.resize(wanted);
    const qint64 got = Source.read(Block.data(), wanted);
    if (got < 0)
        RaiseReadError(Source);
    Block.resize(got);
    return got > 0;
}

// Hands every line of Source, from its start, to Sink. A byte-order mark chooses UTF-8, UTF-16
// LE or UTF-16 BE; without one the text is UTF-8. UTF-8 lines go to the sink as bytes, UTF-16
// lines as text.
template <typename TSink> void ForEachLine(QIODevice& Source, TSink& Sink)
{
    struct TMark
    {
        QByteArrayView Bytes;
        QStringConverter::Encoding Encoding;
    };
    static constexpr TMark Marks[] = {{"\xEF\xBB\xBF", QStringConverter::Utf8},
                                      {"\xFF\xFE", QStringConverter::Utf16LE},
                                      {"\xFE\xFF", QStringConverter::Utf16BE}};
    QByteArray block;
    ReadBlock(Source, block);
    qsizetype start = 0;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    for (const TMark& mark : Marks) {
        if (block.startsWith(mark.Bytes)) {
            start = mark.Bytes.size();
            encoding = mark.Encoding;
            break;
        }
    }
    if (encoding == QStringConverter::Utf8) {
        TLineSplitter<char, TByteLineEnds, TSink> lines(Sink);
        do {
            if (!lines.Feed(block.constData() + start, block.constData() + block.size()))
                return;
            start = 0;
        } while (ReadBlock(Source, block));
        lines.Finish();
        return;
    }
    // The mark is already gone: a second one is a character of the first line.
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    TLineSplitter<char16_t, TWideLineEnds, TSink> lines(Sink);
    do {
        const QString text = decoder.decode(QByteArrayView(block).sliced(start));
        const auto* units = reinterpret_cast<const char16_t*>(text.constData());
        if (!lines.Feed(units, units + text.size()))
            return;
        start = 0;
    } while (ReadBlock(Source, block));
    lines.Finish();
}

// The last line of a file that does not end with a line end. A UTF-8 sequence that the end of
// the file cuts short is dropped, and a line left empty by that is no line.
template <typename TSink> void ForLastLine(TSink& Sink, std::string_view Utf8)
{
    if (IsAscii(Utf8)) {
        Sink.Line(Utf8);
        return;
    }
    const QString text = DecodeUtf8Line(Utf8, true);
    if (!text.isEmpty())
        Sink.Line(std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()),
                                      size_t(text.size())));
}

template <typename TSink> void ForLastLine(TSink& Sink, std::u16string_view Text)
{
    Sink.Line(Text);
}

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
__attribute__((target("avx512f,avx512bw"))) uint64_t LetterOBits512(const char* Chars,
                                                                    bool& Ascii)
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

    // Sets to 1 (alive) every cell of Field whose bit is set and to 0 every other cell of the
    // rows read. Field has Width() columns and Rows() rows.
    void Unpack(TPaletteBitmap& Field) const
    {
        qint64 at = 0;
        int y = 0;
        for (const TRun& run : FRuns)
            for (qint64 n = 0; n < run.Count; ++n, ++y) {
                UnpackRow(at, run.Length, Field.GetAddress(0, y), Field.Width());
                at += run.Length;
            }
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

    void UnpackRow(qint64 At, qint64 Length, uint8_t* Cells, int Width) const
    {
        const TChunkFunctions& chunks = ChunkFunctions();
        qint64 x = 0;
        for (; x + 64 <= Length; x += 64)
            chunks.SpreadBits(BitsFrom(At + x), Cells + x);
        if (x < Length)
            SpreadBits(BitsFrom(At + x), Cells + x, int(Length - x));
        std::memset(Cells + Length, csSpace, size_t(Width - Length));
    }
};

// Reads the header, the comments and the rows, line by line.
class TCellsReader
{
  public:
    bool Valid = false;
    // The rows or the widest of them do not fit in a field; reading stopped there.
    bool TooLarge = false;
    QString Name;
    QStringList Comments;
    TPackedRows Rows;

    bool Line(std::string_view Utf8)
    {
        if (FInRows && Rows.AppendAscii(Utf8))
            return FitsInAField();
        return Line(QStringView(DecodeUtf8Line(Utf8)));
    }
    bool Line(std::u16string_view Text) { return Line(QStringView(Text.data(), Text.size())); }
    template <typename Char> void LastLine(std::basic_string_view<Char> Text)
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
        TooLarge = !Fits(Rows.Width(), Rows.Rows());
        return !TooLarge;
    }
    static bool Fits(qint64 Width, qint64 RowCount, qint64 ByteLimit = INT_MAX)
    {
        const qint64 width = Width > 0 ? Width : 3;
        return width <= INT_MAX - 3 &&
               qint64(BytesPerLineFor(int(width))) * RowCount <= std::min<qint64>(ByteLimit, INT_MAX);
    }

    // The most bytes a field may take, as free memory allows when reading begins.
    qint64 FByteLimit = FieldByteLimit(AvailableMemory());

  public:
    // A line after the header that is still being read: once it is wider than any row a field
    // could hold below the rows before it, reading stops before the line is held whole.
    bool MayGrowTo(qint64 Chars)
    {
        if (!FHeaderSeen)
            return true;
        TooLarge = !Fits(std::max(Rows.Width(), Chars), Rows.Rows() + 1, FByteLimit);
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

void ReadCellsText(QIODevice& Source, TGame& Game)
{
    TCellsReader reader;
    ForEachLine(Source, reader);
    if (!reader.Valid) {
        Game.SetName({});
        throw Exception("Invalid file.");
    }
    if (reader.TooLarge)
        throw Exception("Out of memory");

    // Only now, with the whole file read, does the game change.
    Game.Reset({int(reader.Rows.Width()), int(reader.Rows.Rows())});
    Game.SetName(reader.Name);
    Game.SetComments(reader.Comments);
    if (reader.Rows.Rows() > 0)
        reader.Rows.Unpack(Game.Bitmap());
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
