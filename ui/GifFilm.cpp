#include "ui/GifFilm.h"

#include "core/Exception.h"
#include "core/GameCore.h"
#include "core/Progress.h"
#include "core/Raster.h"

#include <QSaveFile>
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gif_lib.h>

namespace {

// Bits per primary colour announced in the screen descriptor.
constexpr int ColorResolution = 8;
// The four state colours are always in a frame's colour table.
constexpr int StateColorCount = 4;
// Stored frames go to the file in pieces of this size, so that no length passed on is too
// large for an int.
constexpr qsizetype WriteChunk = 1 << 16;

QString GifReason(int ErrorCode)
{
    const char* text = GifErrorString(ErrorCode);
    return text ? QString::fromUtf8(text) : QStringLiteral("GIF error %1").arg(ErrorCode);
}

// The output callbacks: giflib is C, so no exception may pass through them. A short count tells
// giflib that the write failed.
int AppendToBuffer(GifFileType* Gif, const GifByteType* Data, int Length) noexcept
{
    try {
        static_cast<QByteArray*>(Gif->UserData)
            ->append(reinterpret_cast<const char*>(Data), Length);
    } catch (...) {
        return 0;
    }
    return Length;
}

// A short write is retried, so that a lasting failure leaves its reason in the device.
int WriteToDevice(GifFileType* Gif, const GifByteType* Data, int Length) noexcept
{
    auto* device = static_cast<QIODevice*>(Gif->UserData);
    const auto* bytes = reinterpret_cast<const char*>(Data);
    qint64 done = 0;
    try {
        while (done < Length) {
            const qint64 written = device->write(bytes + done, Length - done);
            if (written <= 0)
                break;
            done += written;
        }
    } catch (...) {
    }
    return static_cast<int>(done);
}

using TColorMap = std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)>;

// One GIF89a stream written through Write to Sink with giflib's sequential encoder. Failures
// raise the program's exception with giflib's reason; the encoder is released on every path.
class TGifEncoder
{
public:
    TGifEncoder(void* Sink, OutputFunc Write) : FWrite(Write)
    {
        int error = 0;
        FGif = EGifOpen(Sink, Write, &error);
        if (!FGif)
            throw Exception(GifReason(error));
        EGifSetGifVersion(FGif, true);
    }
    ~TGifEncoder()
    {
        if (FGif)
            EGifCloseFile(FGif, nullptr);
    }
    TGifEncoder(const TGifEncoder&) = delete;
    TGifEncoder& operator=(const TGifEncoder&) = delete;

    // Header and logical screen descriptor, without a global colour table.
    void PutScreen(int Width, int Height)
    {
        Check(EGifPutScreenDesc(FGif, Width, Height, ColorResolution, 0, nullptr));
    }

    // A graphic control block with Delay, then Pixels as an image at (0, 0) with Colors as its
    // local colour table.
    // A frame of Width x Height pixels whose row y is Line(y).
    void PutFrame(int Width, int Height, const std::function<const uint8_t*(int)>& Line,
                  const ColorMapObject& Colors, int Delay)
    {
        PutGraphicControl(Delay);
        Check(EGifPutImageDesc(FGif, 0, 0, Width, Height, false, &Colors));
        for (int y = 0; y < Height; ++y)
            Check(EGifPutLine(FGif, const_cast<GifPixelType*>(Line(y)), Width));
    }

    // Bytes that an encoder wrote earlier, passed on unchanged.
    void PutEncoded(const QByteArray& Bytes)
    {
        for (qsizetype done = 0; done < Bytes.size(); done += WriteChunk) {
            const int length = static_cast<int>(std::min(WriteChunk, Bytes.size() - done));
            const auto* data = reinterpret_cast<const GifByteType*>(Bytes.constData() + done);
            if (FWrite(FGif, data, length) != length)
                throw Exception(GifReason(E_GIF_ERR_WRITE_FAILED));
        }
    }

    // Writes the trailer and releases the encoder.
    void Close()
    {
        int error = 0;
        if (EGifCloseFile(std::exchange(FGif, nullptr), &error) == GIF_ERROR)
            throw Exception(GifReason(error));
    }

private:
    GifFileType* FGif = nullptr;
    OutputFunc FWrite;

    void Check(int Result) const
    {
        if (Result == GIF_ERROR)
            throw Exception(GifReason(FGif->Error));
    }

    void PutGraphicControl(int Delay)
    {
        const GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, Delay,
                                           NO_TRANSPARENT_COLOR};
        GifByteType bytes[4];
        const auto length = static_cast<int>(EGifGCBToExtension(&control, bytes));
        Check(EGifPutExtension(FGif, GRAPHICS_EXT_FUNC_CODE, length, bytes));
    }
};

// The highest cell state within the part of Region that lies in Field.
int HighestState(const TPaletteBitmap& Field, const TRect& Region)
{
    const TRect inside = Raster::Intersect(Field.ReadView().Bounds(), Region);
    int highest = 0;
    if (inside.Width() <= 0 || inside.Height() <= 0)
        return highest;
    for (int y = inside.Top; y < inside.Bottom; ++y) {
        const uint8_t* row = Field.ReadAddress(inside.Left, y);
        highest = std::max<int>(highest, *std::max_element(row, row + inside.Width()));
    }
    return highest;
}

// The first entries of the field's palette, as many as a GIF colour table (a power of two)
// needs to hold the four state colours and every state up to Highest. giflib masks pixels to
// the table's depth, so a smaller table would show a higher state in a wrong colour.
TColorMap FrameColors(const TPaletteBitmap& Field, int Highest)
{
    const int count =
        std::max(StateColorCount, static_cast<int>(std::bit_ceil(unsigned(Highest) + 1)));
    std::array<GifColorType, 256> colors{};
    for (int i = 0; i < count; ++i) {
        const uint32_t entry = Field.ColorTable()[i];
        colors[i] = {GifByteType(entry >> 16), GifByteType(entry >> 8), GifByteType(entry)};
    }
    TColorMap map(GifMakeMapObject(count, colors.data()), &GifFreeMapObject);
    if (!map)
        throw Exception("Out of memory");
    return map;
}

// giflib only knows that a write failed; the device knows why.
QString WithDeviceReason(const QString& GifReason, const QFileDevice& Device)
{
    if (Device.error() == QFileDevice::NoError)
        return GifReason;
    return QStringLiteral("%1 (%2)").arg(GifReason, Device.errorString());
}

QString WriteFailure(const QString& FileName, const QString& Reason)
{
    return QStringLiteral("The film could not be written to \"%1\": %2.").arg(FileName, Reason);
}

} // namespace

QString TGifFilm::ScreenSizeError(int Columns, int Rows, int Scale)
{
    const qint64 width = qint64(Columns) * Scale;
    const qint64 height = qint64(Rows) * Scale;
    if (width <= MaxScreenSize && height <= MaxScreenSize)
        return {};
    return QStringLiteral("The film would be %1 x %2 pixels; a GIF image holds at most %3 pixels "
                          "in each direction.")
        .arg(width)
        .arg(height)
        .arg(MaxScreenSize);
}

TGifFilm::TGifFilm(int ScreenWidth, int ScreenHeight)
    : FScreenWidth(ScreenWidth), FScreenHeight(ScreenHeight)
{
    if (ScreenWidth < 1 || ScreenHeight < 1)
        throw Exception("Invalid size.");
    const QString tooLarge = ScreenSizeError(ScreenWidth, ScreenHeight, 1);
    if (!tooLarge.isEmpty())
        throw Exception(tooLarge);
}

void TGifFilm::AddFrame(const TGame& Game, const TRect& Region, int Scale, int Delay)
{
    // The frame is built one scaled line at a time, so a large film screen needs no picture of
    // its own. Cells of Region outside the field stay state 0.
    std::vector<uint8_t> line(static_cast<size_t>(FScreenWidth));
    const TRasterView lineView{line.data(), FScreenWidth, FScreenWidth, 1};
    int lineRow = INT_MIN;
    auto scaledLine = [&](int y) -> const uint8_t* {
        const int row = Region.Top + y / Scale;
        if (row != lineRow) {
            std::fill(line.begin(), line.end(), uint8_t(0));
            Raster::CopyRectScaled(lineView, {0, 0}, Game.Bitmap().ReadView(),
                                   {Region.Left, row, Region.Right, row + 1}, Scale);
            lineRow = row;
        }
        return line.data();
    };
    const TColorMap colors = FrameColors(Game.Bitmap(), HighestState(Game.Bitmap(), Region));

    // A whole GIF stream is encoded in memory; the frame keeps only the bytes between the screen
    // descriptor and the trailer, which are exactly what the frame adds to the film's file.
    QByteArray stream;
    try {
        TGifEncoder encoder(&stream, AppendToBuffer);
        encoder.PutScreen(FScreenWidth, FScreenHeight);
        const qsizetype start = stream.size();
        encoder.PutFrame(FScreenWidth, FScreenHeight, scaledLine, *colors,
                         std::clamp(Delay, 0, MaxDelay));
        FFrames.push_back(stream.mid(start));
    } catch (const Exception& e) {
        throw Exception(
            QStringLiteral("The film frame could not be compressed: %1.").arg(e.Message()));
    }
}

qsizetype TGifFilm::StoredBytes() const
{
    qsizetype bytes = 0;
    for (const QByteArray& frame : FFrames)
        bytes += frame.capacity();
    return bytes;
}

void TGifFilm::SaveToFile(const QString& FileName) const
{
    QSaveFile file(FileName);
    // A folder that cannot be written may still hold a file that can.
    file.setDirectWriteFallback(true);
    // Unbuffered, so that every write reports what reached the file: a buffered save file can
    // commit a file that was cut short when the disk filled up.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Exception(WriteFailure(FileName, file.errorString()));
    try {
        TGifEncoder encoder(&file, WriteToDevice);
        encoder.PutScreen(FScreenWidth, FScreenHeight);
        for (size_t i = 0; i < FFrames.size(); ++i) {
            ReportUnstoppable(qint64(i), qint64(FFrames.size()));
            encoder.PutEncoded(FFrames[i]);
        }
        encoder.Close();
    } catch (const Exception& e) {
        throw Exception(WriteFailure(FileName, WithDeviceReason(e.Message(), file)));
    }
    if (!file.commit())
        throw Exception(WriteFailure(FileName, file.errorString()));
}
