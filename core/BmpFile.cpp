#include "core/BmpFile.h"

#include "core/BmpRunLength.h"
#include "core/Exception.h"
#include "core/FieldLimits.h"
#include "core/PalBmp.h"
#include "core/Progress.h"

#include <QIODevice>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

constexpr qint64 FileHeaderSize = 14;
constexpr qint64 CoreHeaderSize = 12; // BITMAPCOREHEADER, of the oldest files
constexpr qint64 InfoHeaderSize = 40; // BITMAPINFOHEADER and its longer successors
constexpr qint64 LargestInfoHeaderSize = 124;
constexpr qint64 ColorTableEntries = 256;

enum TCompression : quint32 {
    biRgb = 0,
    biRle8 = 1,
    biRle4 = 2,
    biBitfields = 3,
};

// What the headers of a BMP file announce.
struct TBmpHeaders
{
    qint64 PixelOffset = 0;
    qint64 InfoSize = 0;
    qint64 Width = 0;
    qint64 Height = 0; // negative: the rows run top-down
    int BitsPerPixel = 0;
    quint32 Compression = biRgb;
    qint64 ColorsUsed = 0;

    qint64 Rows() const { return std::abs(Height); }
    qint64 BytesPerRow() const { return (Width * BitsPerPixel + 31) / 32 * 4; }
    qint64 ColorTableOffset() const { return FileHeaderSize + InfoSize; }
    // The kind this program writes, read here without Qt, as are run-length encoded pictures.
    bool IsOwnKind() const
    {
        return InfoSize >= InfoHeaderSize && BitsPerPixel == 8 && Compression == biRgb;
    }
    bool IsRunLengthEncoded() const { return Compression == biRle8 || Compression == biRle4; }
};

quint32 LE32(const QByteArray& Bytes, qint64 Offset)
{
    return qFromLittleEndian<quint32>(Bytes.constData() + Offset);
}

quint16 LE16(const QByteArray& Bytes, qint64 Offset)
{
    return qFromLittleEndian<quint16>(Bytes.constData() + Offset);
}

// The headers, or nothing when the start of Source is no BMP file this reader understands
// (Qt's reader then says why).
std::optional<TBmpHeaders> PeekHeaders(QIODevice& Source)
{
    const QByteArray head = Source.peek(FileHeaderSize + LargestInfoHeaderSize);
    if (head.size() < FileHeaderSize + CoreHeaderSize || !head.startsWith("BM"))
        return std::nullopt;
    TBmpHeaders h;
    h.PixelOffset = LE32(head, 10);
    h.InfoSize = LE32(head, 14);
    if (h.InfoSize == CoreHeaderSize) {
        h.Width = LE16(head, 18);
        h.Height = LE16(head, 20);
        h.BitsPerPixel = LE16(head, 24);
        return h;
    }
    if (h.InfoSize < InfoHeaderSize || head.size() < FileHeaderSize + InfoHeaderSize)
        return std::nullopt;
    h.Width = qint32(LE32(head, 18));
    h.Height = qint32(LE32(head, 22));
    h.BitsPerPixel = LE16(head, 28);
    h.Compression = LE32(head, 30);
    h.ColorsUsed = LE32(head, 46);
    return h;
}

[[noreturn]] void RaiseTruncated()
{
    throw Exception("Truncated file.");
}

void CheckSizes(const TBmpHeaders& H, qint64 FileSize)
{
    if (H.Width <= 0 || H.Height == 0 || H.BitsPerPixel <= 0 || H.BitsPerPixel > 32)
        throw Exception("Invalid file.");
    if (H.IsRunLengthEncoded()) {
        if (H.Height < 0 || H.BitsPerPixel != (H.Compression == biRle8 ? 8 : 4))
            throw Exception("Invalid file.");
        // Run-length encoded rows have no fixed length: their decoder finds a file cut short.
        return;
    }
    // Divided rather than multiplied: the announced sizes may be far beyond 64 bits together.
    if (H.PixelOffset > FileSize || H.Rows() > (FileSize - H.PixelOffset) / H.BytesPerRow())
        RaiseTruncated();
}

void ReadExactly(QIODevice& Source, uint8_t* Into, qint64 Size)
{
    if (Source.read(reinterpret_cast<char*>(Into), Size) != Size)
        RaiseTruncated();
}

std::array<uint32_t, 256> ReadColorTable(QIODevice& Source, const TBmpHeaders& H)
{
    const qint64 entries = H.ColorsUsed ? H.ColorsUsed : qint64(1) << H.BitsPerPixel;
    if (entries > ColorTableEntries)
        throw Exception("Invalid file.");
    std::array<uint32_t, 256> table{};
    if (!Source.seek(H.ColorTableOffset()))
        RaiseTruncated();
    ReadExactly(Source, reinterpret_cast<uint8_t*>(table.data()), entries * 4);
    // Each entry is blue, green, red and a reserved byte, which the table keeps at 0.
    for (uint32_t& entry : table)
        entry = qFromLittleEndian(entry) & 0xFFFFFF;
    return table;
}

// The rows go straight into the bitmap's memory, which holds them bottom-up and padded to 4
// bytes just as the file does.
void ReadOwnKind(QIODevice& Source, const TBmpHeaders& H, TPaletteBitmap& Field)
{
    TPaletteBitmap loaded;
    loaded.SetColorTable(ReadColorTable(Source, H));
    loaded.SetSize(int(H.Width), int(H.Rows()));
    if (!Source.seek(H.PixelOffset))
        RaiseTruncated();
    // Rows are read in pieces of about a megabyte between reports; the field is not touched yet.
    const qsizetype rowBytes = loaded.BytesPerLine();
    const int rowsPerPiece = int(std::clamp<qint64>(ProgressGranularity() / rowBytes, 1, INT_MAX));
    for (int y = 0; y < loaded.Height(); y += rowsPerPiece) {
        ReportStoppable(y, loaded.Height());
        const int rows = std::min(rowsPerPiece, loaded.Height() - y);
        if (H.Height > 0) // bottom-up, as the memory holds them
            ReadExactly(Source, loaded.Memory() + qsizetype(y) * rowBytes, rows * rowBytes);
        else
            for (int r = y; r < y + rows; ++r)
                ReadExactly(Source, loaded.GetAddress(0, r), rowBytes);
    }
    Field.Assign(std::move(loaded));
}

// Qt refuses images above a default size; every field this program can hold must open, and a
// field holds fewer than 2^31 cells of one byte.
void AllowFieldSizedImages()
{
    constexpr int FieldLimitMegabytes = 2048;
    const int limit = QImageReader::allocationLimit();
    if (limit != 0 && limit < FieldLimitMegabytes)
        QImageReader::setAllocationLimit(FieldLimitMegabytes);
}

// Hands Qt's reader the bytes of Source, reporting how far the reading is before each read. A
// request to stop ends the reading as a read error would (nothing may be thrown through Qt's
// code); Cancelled() then tells the two apart.
class TReportingSource : public QIODevice
{
public:
    explicit TReportingSource(QIODevice& Source) : FSource(Source)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        if (!Source.isSequential())
            QIODevice::seek(Source.pos());
    }

    bool Cancelled() const { return FCancelled; }
    bool isSequential() const override { return FSource.isSequential(); }
    qint64 size() const override { return FSource.size(); }
    bool seek(qint64 Pos) override { return FSource.seek(Pos) && QIODevice::seek(Pos); }

protected:
    qint64 readData(char* Data, qint64 MaxSize) override
    {
        try {
            ReportStoppable(FSource.pos(), FSource.size());
        } catch (const TCancelled&) {
            FCancelled = true;
            return -1;
        }
        return FSource.read(Data, MaxSize);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& FSource;
    bool FCancelled = false;
};

void ReadThroughQt(QIODevice& Source, TPaletteBitmap& Field)
{
    AllowFieldSizedImages();
    TReportingSource reporting(Source);
    QImageReader reader(&reporting, "bmp");
    QImage image;
    const bool read = reader.read(&image);
    if (reporting.Cancelled())
        throw TCancelled();
    if (!read)
        throw Exception(reader.errorString());
    // Threshold dithering maps every colour on its own, so equal colours give equal states.
    if (image.format() != QImage::Format_Indexed8)
        image = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    if (image.isNull())
        throw Exception("Out of memory");
    // Takes size, pixel values and colour table whole, and refreshes the cached layout.
    Field.Assign(image);
}

// The picture starts out all 0, for the pixels that no run reaches.
void ReadRunLength(QIODevice& Source, const TBmpHeaders& H, TPaletteBitmap& Field)
{
    TPaletteBitmap loaded;
    loaded.SetColorTable(ReadColorTable(Source, H));
    loaded.SetSize(int(H.Width), int(H.Rows()));
    if (H.PixelOffset > Source.size() || !Source.seek(H.PixelOffset))
        RaiseTruncated();
    DecodeRunLength(Source, H.BitsPerPixel,
                    {loaded.Memory(), loaded.BytesPerLine(), loaded.Width(), loaded.Height()});
    Field.Assign(std::move(loaded));
}

void AppendLE16(QByteArray& Out, quint16 Value)
{
    char bytes[2];
    qToLittleEndian(Value, bytes);
    Out.append(bytes, sizeof bytes);
}

void AppendLE32(QByteArray& Out, quint32 Value)
{
    char bytes[4];
    qToLittleEndian(Value, bytes);
    Out.append(bytes, sizeof bytes);
}

} // namespace

void ReadBmpFile(QIODevice& Source, TPaletteBitmap& Field)
{
    const std::optional<TBmpHeaders> headers = PeekHeaders(Source);
    if (headers) {
        CheckSizes(*headers, Source.size());
        // A few bytes of run-length data may announce any size: nothing is allocated before the
        // machine is known to hold the field.
        TFieldSizeCheck().Check(headers->Width, headers->Rows());
    }
    if (headers && headers->IsOwnKind())
        ReadOwnKind(Source, *headers, Field);
    else if (headers && headers->IsRunLengthEncoded())
        ReadRunLength(Source, *headers, Field);
    else
        ReadThroughQt(Source, Field);
}

QByteArray BmpFileHeaders(const TPaletteBitmap& Bmp)
{
    const quint32 pixelOffset = FileHeaderSize + InfoHeaderSize + ColorTableEntries * 4;
    const auto pixelBytes = static_cast<quint32>(Bmp.MemorySize());
    QByteArray out;
    out.reserve(pixelOffset);
    out.append("BM");
    AppendLE32(out, pixelOffset + pixelBytes); // file size
    AppendLE32(out, 0);                        // two reserved words
    AppendLE32(out, pixelOffset);

    AppendLE32(out, InfoHeaderSize);
    AppendLE32(out, static_cast<quint32>(Bmp.Width()));
    AppendLE32(out, static_cast<quint32>(Bmp.Height())); // positive: rows run bottom-up
    AppendLE16(out, 1);                                  // planes
    AppendLE16(out, 8);                                  // bits per pixel
    AppendLE32(out, biRgb);                              // no compression
    AppendLE32(out, pixelBytes);
    AppendLE32(out, 0);   // horizontal resolution, not given
    AppendLE32(out, 0);   // vertical resolution, not given
    AppendLE32(out, 256); // colours used
    AppendLE32(out, 0);   // all colours important

    for (uint32_t entry : Bmp.ColorTable())
        AppendLE32(out, entry & 0xFFFFFF);
    return out;
}
