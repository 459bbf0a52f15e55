#include "core/TextLines.h"

#include "core/FileAccess.h"
#include "core/Progress.h"

#include <QFileDevice>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The text is read in blocks of this many bytes.
constexpr qint64 BlockSize = 1 << 20;

[[noreturn]] void RaiseReadError(QIODevice& Source)
{
    const auto* file = qobject_cast<QFileDevice*>(&Source);
    RaiseFileError("Cannot read file", file ? file->fileName() : QString(), Source.errorString());
}

uint64_t LoadWord(const char* From)
{
    uint64_t word;
    std::memcpy(&word, From, sizeof word);
    return word;
}

} // namespace

bool IsAscii(std::string_view Text)
{
    size_t i = 0;
#ifdef __SSE2__
    constexpr size_t VectorBytes = 16;
    __m128i seenVector = _mm_setzero_si128();
    for (; i + VectorBytes <= Text.size(); i += VectorBytes)
        seenVector = _mm_or_si128(
            seenVector, _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text.data() + i)));
    if (_mm_movemask_epi8(seenVector) != 0)
        return false;
#endif
    uint64_t seen = 0;
    for (; i + 8 <= Text.size(); i += 8)
        seen |= LoadWord(Text.data() + i);
    for (; i < Text.size(); ++i)
        seen |= uint8_t(Text[i]);
    return (seen & 0x8080808080808080u) == 0;
}

QString DecodeUtf8Line(std::string_view Line, bool AtEndOfFile)
{
    QStringConverter::Flags flags = QStringConverter::Flag::ConvertInitialBom;
    if (!AtEndOfFile)
        flags |= QStringConverter::Flag::Stateless;
    QStringDecoder decoder(QStringConverter::Utf8, flags);
    return decoder.decode(QByteArrayView(Line.data(), qsizetype(Line.size())));
}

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
    // The readers build the pattern aside from the game while they read: they may stop here.
    if (!Source.isSequential())
        ReportStoppable(Source.pos(), Source.size());
    return got > 0;
}
