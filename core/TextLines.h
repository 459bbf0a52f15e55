#pragma once
// The one line reader of the pattern formats: text from a file or from memory, cut into lines
// block by block, whatever its line ends and its encoding.

#include <QIODevice>
#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

// True when every byte of Text is below 0x80.
bool IsAscii(std::string_view Text);

// A line of UTF-8 bytes as text. A line end is never part of a UTF-8 sequence, so a line
// decodes as it would within the whole text: a sequence cut short by the line end becomes a
// replacement character, while one cut short by the end of the file is dropped.
QString DecodeUtf8Line(std::string_view Line, bool AtEndOfFile = false);

// Reads the next block into Block; false at the end of Source. A small file gets a smaller block
// than a large one: its own size and one byte more, to notice when it has grown. A failure raises
// "Cannot read file" with the system's message. Reports how far Source is read as a point where the
// work may stop (core/Progress.h).
bool ReadBlock(QIODevice& Source, QByteArray& Block);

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
// held until it ends; a sink with MayGrowTo(characters) may stop reading before it ends.
template <typename Char, typename TLineEnds, typename TSink>
class TLineSplitter
{
public:
    explicit TLineSplitter(TSink& Sink) : FSink(Sink) {}

    // False once no more lines are wanted. A sink with LinesEnd() is told when the lines handed
    // over lie in memory that is about to go: at the end of every block and after a line held
    // over blocks.
    bool Feed(const Char* From, const Char* End)
    {
        const bool more = FeedLines(From, End);
        LinesEnd();
        return more;
    }

    // The last line, when it has no line end.
    void Finish()
    {
        if (!FStopped && !FCarry.empty()) {
            FSink.LastLine(std::basic_string_view<Char>(FCarry));
            LinesEnd();
        }
    }

private:
    TSink& FSink;
    // The start of a line that the next block continues.
    std::basic_string<Char> FCarry;
    qint64 FCarryChars = 0;
    bool FSkipLineFeed = false;
    bool FStopped = false;

    void LinesEnd()
    {
        if constexpr (requires { FSink.LinesEnd(); })
            FSink.LinesEnd();
    }

    bool FeedLines(const Char* From, const Char* End)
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
            if constexpr (requires { FSink.TakeLines(From, End); }) {
                // A sink may take many whole lines at once, never one begun in a block before.
                if (FCarry.empty()) {
                    From = FSink.TakeLines(From, End);
                    if (From == End)
                        break;
                }
            }
            const Char* end = lineEnds.Next(From, End);
            if (end == End) {
                FCarry.append(From, End);
                FCarryChars += CharacterCount(From, End);
                if constexpr (requires { FSink.MayGrowTo(qint64()); }) {
                    if (!FSink.MayGrowTo(FCarryChars)) {
                        FStopped = true;
                        return false;
                    }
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

    bool Emit(const Char* From, const Char* End)
    {
        if (FCarry.empty())
            return FSink.Line(std::basic_string_view<Char>(From, size_t(End - From)));
        FCarry.append(From, End);
        const bool more = FSink.Line(std::basic_string_view<Char>(FCarry));
        LinesEnd();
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

// Hands every line of Source, from its start, to Sink. A byte-order mark chooses UTF-8, UTF-16
// LE or UTF-16 BE; without one the text is UTF-8. UTF-8 lines go to the sink as bytes, UTF-16
// lines as text.
template <typename TSink>
void ForEachLine(QIODevice& Source, TSink& Sink)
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
template <typename TSink>
void ForLastLine(TSink& Sink, std::string_view Utf8)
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

template <typename TSink>
void ForLastLine(TSink& Sink, std::u16string_view Text)
{
    Sink.Line(Text);
}
