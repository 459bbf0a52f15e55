#include "core/BmpRunLength.h"

#include "core/Exception.h"
#include "core/Progress.h"

#include <QByteArray>
#include <QIODevice>
#include <algorithm>

namespace {

constexpr qint64 BlockSize = 1 << 16;

[[noreturn]] void RaiseTruncated()
{
    throw Exception("Truncated file.");
}

// The bytes of Source read in blocks; running out of them raises "Truncated file.".
class TByteSource
{
public:
    explicit TByteSource(QIODevice& Source) : FSource(Source), FBlock(BlockSize, Qt::Uninitialized)
    {
    }

    bool AtEnd() { return FNext == FEnd && !Refill(); }
    uint8_t Next()
    {
        if (AtEnd())
            RaiseTruncated();
        return uint8_t(FBlock[FNext++]);
    }

private:
    bool Refill()
    {
        // The picture is decoded aside from the field: the reader may stop here.
        if (!FSource.isSequential())
            ReportStoppable(FSource.pos(), FSource.size());
        const qint64 got = FSource.read(FBlock.data(), FBlock.size());
        FNext = 0;
        FEnd = std::max<qint64>(got, 0);
        return FEnd > 0;
    }

    QIODevice& FSource;
    QByteArray FBlock;
    qint64 FNext = 0;
    qint64 FEnd = 0;
};

class TDecoder
{
public:
    TDecoder(QIODevice& Source, int BitsPerPixel, const TRunLengthTarget& Target)
        : FBytes(Source), FFourBits(BitsPerPixel == 4), FTarget(Target)
    {
    }

    void Run()
    {
        while (FY < FTarget.Rows) {
            if (FBytes.AtEnd())
                RaiseTruncated();
            const uint8_t count = FBytes.Next();
            const uint8_t value = FBytes.Next();
            if (count > 0)
                Repeat(count, value);
            else if (value == 0)
                NextRow();
            else if (value == 1)
                return;
            else if (value == 2)
                Delta();
            else
                Absolute(value);
        }
    }

private:
    // The pixel at the current position; pixels beyond the row's end are dropped.
    void Put(uint8_t Value)
    {
        if (FX < FTarget.Width)
            FTarget.Pixels[FY * FTarget.Stride + FX++] = Value;
    }
    // Pixel I of a run or of absolute data whose byte is Byte: in RLE4, each byte holds two
    // pixels, the high nibble first.
    uint8_t PixelOf(uint8_t Byte, int I) const
    {
        return FFourBits ? uint8_t(I % 2 == 0 ? Byte >> 4 : Byte & 0x0F) : Byte;
    }
    void Repeat(int Count, uint8_t Value)
    {
        for (int i = 0; i < Count && FX < FTarget.Width; ++i)
            Put(PixelOf(Value, i));
    }
    void NextRow()
    {
        FX = 0;
        ++FY;
    }
    void Delta()
    {
        const int dx = FBytes.Next();
        const int dy = FBytes.Next();
        FX = std::min(FX + dx, FTarget.Width);
        FY += dy;
    }
    // Count pixels given one by one, padded to a whole number of 16-bit words.
    void Absolute(int Count)
    {
        const int bytes = FFourBits ? (Count + 1) / 2 : Count;
        uint8_t byte = 0;
        for (int i = 0; i < Count; ++i) {
            if (!FFourBits || i % 2 == 0)
                byte = FBytes.Next();
            Put(PixelOf(byte, i));
        }
        if (bytes % 2 == 1)
            FBytes.Next();
    }

    TByteSource FBytes;
    const bool FFourBits;
    const TRunLengthTarget FTarget;
    int FX = 0;
    qsizetype FY = 0;
};

} // namespace

void DecodeRunLength(QIODevice& Source, int BitsPerPixel, const TRunLengthTarget& Target)
{
    TDecoder(Source, BitsPerPixel, Target).Run();
}
