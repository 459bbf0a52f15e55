#include "core/CellsFile.h"

#include "core/FileAccess.h"
#include "core/GameCore.h"
#include "settings/StrFns.h"

#include <QFileDevice>
#include <QStringDecoder>
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#ifdef __SSE2__
#include <emmintrin.h>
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

// Sets to 1 (alive) each cell whose character in Row is "O"; leaves the others as they are.
void PlaceAsciiRow(std::string_view Row, uint8_t* Cells)
{
    size_t i = 0;
#ifdef __SSE2__
    const __m128i letterO = _mm_set1_epi8('O');
    const __m128i alive = _mm_set1_epi8(csAlive);
    for (; i + VectorBytes <= Row.size(); i += VectorBytes) {
        const __m128i live = _mm_cmpeq_epi8(Load128(Row.data() + i), letterO);
        const __m128i kept = _mm_andnot_si128(live, Load128(Cells + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Cells + i),
                         _mm_or_si128(kept, _mm_and_si128(live, alive)));
    }
#endif
    for (; i + 8 <= Row.size(); i += 8) {
        const uint64_t live = NonZeroLanes(Load64(Row.data() + i) ^ Lanes('O')) ^ Lanes(1);
        Store64(Cells + i, (Load64(Cells + i) & ~(live * 0xFF)) | live);
    }
    for (; i < Row.size(); ++i)
        if (Row[i] == 'O')
            Cells[i] = csAlive;
}

void PlaceTextRow(QStringView Row, uint8_t* Cells)
{
    for (qsizetype i = 0; i < Row.size(); ++i)
        if (Row[i] == u'O')
            Cells[i] = csAlive;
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
// the sink's Line, which returns false when it wants no more.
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
    bool FSkipLineFeed = false;
    bool FStopped = false;

    bool Emit(const Char* From, const Char* End)
    {
        if (FCarry.empty())
            return FSink.Line(std::basic_string_view<Char>(From, size_t(End - From)));
        FCarry.append(From, End);
        const bool more = FSink.Line(std::basic_string_view<Char>(FCarry));
        FCarry.clear();
        return more;
    }
};

[[noreturn]] void RaiseReadError(QIODevice& Source)
{
    const auto* file = qobject_cast<QFileDevice*>(&Source);
    RaiseFileError("Cannot read file", file ? file->fileName() : QString(), Source.errorString());
}

// Reads the next block into Block; false at the end of Source.
bool ReadBlock(QIODevice& Source, QByteArray& Block)
{
    Block.resize(BlockSize);
    const qint64 got = Source.read(Block.data(), BlockSize);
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

// The first reading: the header, the comments and the size of the field.
class TCellsLayout
{
  public:
    bool Valid = false;
    QString Name;
    QStringList Comments;
    qint64 Rows = 0;
    qint64 Width = 0;

    bool Line(std::string_view Utf8)
    {
        if (FInRows && IsAscii(Utf8))
            return Row(qint64(Utf8.size()));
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
        return Row(Text.size());
    }

    bool Row(qint64 Length)
    {
        ++Rows;
        Width = std::max(Width, Length);
        return true;
    }
};

// The second reading: the live cells of each row, set into a field of the size the first
// reading found. Whatever lies beyond that field (the file changed in between) is left out.
class TCellsPlacer
{
  public:
    TCellsPlacer(TPaletteBitmap& Field, qint64 HeaderLines) : FField(Field), FSkip(HeaderLines) {}

    bool Line(std::string_view Utf8)
    {
        if (SkipsHeaderLine())
            return true;
        if (IsAscii(Utf8))
            PlaceAsciiRow(Utf8.substr(0, std::min(Utf8.size(), size_t(FField.Width()))),
                          CurrentRow());
        else
            PlaceText(DecodeUtf8Line(Utf8));
        return ++FRow < FField.Height();
    }
    bool Line(std::u16string_view Text)
    {
        if (SkipsHeaderLine())
            return true;
        PlaceText(QStringView(Text.data(), Text.size()));
        return ++FRow < FField.Height();
    }
    template <typename Char> void LastLine(std::basic_string_view<Char> Text)
    {
        ForLastLine(*this, Text);
    }

  private:
    TPaletteBitmap& FField;
    qint64 FSkip;
    int FRow = 0;

    uint8_t* CurrentRow() const { return FField.GetAddress(0, FRow); }
    // The header and the comments come before the rows.
    bool SkipsHeaderLine()
    {
        if (FSkip == 0)
            return false;
        --FSkip;
        return true;
    }
    void PlaceText(QStringView Text)
    {
        PlaceTextRow(Text.first(std::min(Text.size(), qsizetype(FField.Width()))), CurrentRow());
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
    TCellsLayout layout;
    ForEachLine(Source, layout);
    if (!layout.Valid) {
        Game.SetName({});
        throw Exception("Invalid file.");
    }
    if (layout.Width > INT_MAX || layout.Rows > INT_MAX)
        throw Exception("Out of memory");

    // Resizing clears the name and the comments, so they are stored only afterwards.
    Game.SetSize({int(layout.Width), int(layout.Rows)});
    Game.SetName(layout.Name);
    Game.SetComments(layout.Comments);
    if (layout.Rows == 0)
        return;
    if (!Source.seek(0))
        RaiseReadError(Source);
    TCellsPlacer placer(Game.Bitmap(), 1 + layout.Comments.size());
    ForEachLine(Source, placer);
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
