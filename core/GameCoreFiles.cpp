// Pattern files of TGame: the ".cells" text format and the field bitmap as a ".bmp" file; the
// ".rle" format has a file of its own.

#include "core/GameCore.h"
#include "core/RleFile.h"
#include "settings/StrFns.h"

#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <climits>

namespace {

enum class TFileType
{
    Cells,
    Bitmap,
    Rle
};

QChar AsciiLower(QChar c)
{
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

QString AsciiLower(QStringView Text)
{
    QString lower;
    lower.reserve(Text.size());
    for (QChar c : Text)
        lower.append(AsciiLower(c));
    return lower;
}

// The part of the name from its last "." on, unless a "/" follows that ".": then, as for a name
// without a ".", the extension is empty. ":" and "\" are ordinary characters here.
QString FileExtension(const QString& Filename)
{
    const qsizetype dot = Filename.lastIndexOf(u'.');
    if (dot < 0 || Filename.indexOf(u'/', dot) >= 0)
        return {};
    return AsciiLower(QStringView(Filename).mid(dot));
}

TFileType FileTypeOf(const QString& Filename)
{
    const QString extension = FileExtension(Filename);
    if (extension.isEmpty() || extension == u".cells")
        return TFileType::Cells;
    if (extension == u".bmp")
        return TFileType::Bitmap;
    if (extension == u".rle")
        return TFileType::Rle;
    throw Exception("Unknown file type.");
}

[[noreturn]] void RaiseFileError(const char* What, const QString& Filename, const QString& Reason)
{
    throw Exception(QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(What), Filename, Reason));
}

QByteArray ReadWholeFile(const QString& Filename)
{
    QFile file(Filename);
    if (!file.open(QIODevice::ReadOnly))
        RaiseFileError("Cannot open file", Filename, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        RaiseFileError("Cannot read file", Filename, file.errorString());
    return bytes;
}

// A byte-order mark chooses UTF-8, UTF-16 LE or UTF-16 BE; without one the text is UTF-8. The
// mark itself is not part of the text, and a NUL character ends it.
QString DecodeText(const QByteArray& Bytes)
{
    struct TMark
    {
        QByteArrayView Bytes;
        QStringConverter::Encoding Encoding;
    };
    static constexpr TMark Marks[] = {{"\xEF\xBB\xBF", QStringConverter::Utf8},
                                      {"\xFF\xFE", QStringConverter::Utf16LE},
                                      {"\xFE\xFF", QStringConverter::Utf16BE}};
    QByteArrayView text = Bytes;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    for (const TMark& mark : Marks) {
        if (text.startsWith(mark.Bytes)) {
            text = text.sliced(mark.Bytes.size());
            encoding = mark.Encoding;
            break;
        }
    }
    // The mark is already gone: a second one is a character of the first line.
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    QString decoded = decoder.decode(text);
    const qsizetype nul = decoded.indexOf(QChar(0));
    if (nul >= 0)
        decoded.truncate(nul);
    return decoded;
}

// Lines end at CR LF, a lone CR or a lone LF; a line end at the very end starts no further line.
QStringList SplitLines(QStringView Text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] != u'\r' && Text[i] != u'\n')
            continue;
        lines.append(Text.sliced(start, i - start).toString());
        if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < Text.size())
        lines.append(Text.sliced(start).toString());
    return lines;
}


// A cell is written as live unless it is dead (0) or dies in the pending generation (2).
char CellCharacter(uint8_t State)
{
    return State == csSpace || State == csDying ? '.' : 'O';
}

void OpenForSaving(QSaveFile& File)
{
    // A folder that does not let us create the temporary file may still let us write the file.
    File.setDirectWriteFallback(true);
    // Unbuffered, every write reports how much reached the file; a buffered file loses a short
    // write when it is flushed, and the truncated file would replace the previous one.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        RaiseFileError("Cannot create file", File.fileName(), File.errorString());
}

// Writes every byte or raises. After a short write the rest is written again, so that the error
// reported is the system's reason for stopping.
void WriteBytes(QFileDevice& File, QByteArrayView Bytes)
{
    while (!Bytes.isEmpty()) {
        const qint64 written = File.write(Bytes.data(), Bytes.size());
        if (written <= 0)
            RaiseFileError("Cannot write file", File.fileName(), File.errorString());
        Bytes = Bytes.sliced(written);
    }
}

// Puts the new file in place of the old one; until now the old file was left as it was.
void CommitSaving(QSaveFile& File)
{
    if (!File.commit())
        RaiseFileError("Cannot write file", File.fileName(), File.errorString());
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

constexpr quint32 BitmapFileHeaderSize = 14;
constexpr quint32 BitmapInfoHeaderSize = 40;
constexpr quint32 BitmapColorTableSize = 256 * 4;

// BITMAPFILEHEADER, BITMAPINFOHEADER and the whole colour table of an 8-bit uncompressed BMP file
// whose pixel rows are Bmp's memory as it stands: bottom-up, each padded to 4 bytes.
QByteArray BitmapFileHeaders(const TPaletteBitmap& Bmp)
{
    const quint32 pixelOffset = BitmapFileHeaderSize + BitmapInfoHeaderSize + BitmapColorTableSize;
    const auto pixelBytes = static_cast<quint32>(Bmp.MemorySize());
    QByteArray out;
    out.reserve(pixelOffset);
    out.append("BM");
    AppendLE32(out, pixelOffset + pixelBytes); // file size
    AppendLE32(out, 0);                        // two reserved words
    AppendLE32(out, pixelOffset);

    AppendLE32(out, BitmapInfoHeaderSize);
    AppendLE32(out, static_cast<quint32>(Bmp.Width()));
    AppendLE32(out, static_cast<quint32>(Bmp.Height())); // positive: rows run bottom-up
    AppendLE16(out, 1);                                  // planes
    AppendLE16(out, 8);                                  // bits per pixel
    AppendLE32(out, 0);                                  // BI_RGB, no compression
    AppendLE32(out, pixelBytes);
    AppendLE32(out, 0);   // horizontal resolution, not given
    AppendLE32(out, 0);   // vertical resolution, not given
    AppendLE32(out, 256); // colours used
    AppendLE32(out, 0);   // all colours important

    // Each entry is blue, green, red and a reserved byte, which stays 0.
    for (uint32_t entry : Bmp.ColorTable())
        AppendLE32(out, entry & 0xFFFFFF);
    return out;
}

// Qt refuses images above a default size; every field this program can save must reopen, and a
// field holds fewer than 2^31 cells of one byte.
void AllowFieldSizedImages()
{
    constexpr int FieldLimitMegabytes = 2048;
    const int limit = QImageReader::allocationLimit();
    if (limit != 0 && limit < FieldLimitMegabytes)
        QImageReader::setAllocationLimit(FieldLimitMegabytes);
}

} // namespace

void TGame::LoadFromFile(const QString& Filename)
{
    switch (FileTypeOf(Filename)) {
    case TFileType::Bitmap:
        return ReadBitmapFile(Filename);
    case TFileType::Rle:
        return ReadRle(*this, ReadWholeFile(Filename));
    case TFileType::Cells:
        return ReadCellsFile(Filename);
    }
}

void TGame::SaveToFile(const QString& Filename) const
{
    switch (FileTypeOf(Filename)) {
    case TFileType::Bitmap:
        return WriteBitmapFile(Filename);
    case TFileType::Rle: {
        QSaveFile file(Filename);
        OpenForSaving(file);
        WriteRle(*this, [&file](QByteArrayView Bytes) { WriteBytes(file, Bytes); });
        return CommitSaving(file);
    }
    case TFileType::Cells:
        return WriteCellsFile(Filename);
    }
}

bool TGame::CutPrefix(const QString& Line, const QString& Prefix, QString& Rest)
{
    Rest.clear();
    if (Line.size() < Prefix.size())
        return false;
    for (qsizetype i = 0; i < Prefix.size(); ++i)
        if (AsciiLower(Line[i]) != AsciiLower(Prefix[i]))
            return false;
    Rest = TrimControl(Line.sliced(Prefix.size()));
    return true;
}

void TGame::WriteTextLine(QFileDevice& File, const QString& Text)
{
    WriteBytes(File, Text.toUtf8() + "\r\n");
}

void TGame::ReadCellsFile(const QString& Filename)
{
    const QStringList lines = SplitLines(DecodeText(ReadWholeFile(Filename)));
    FName.clear();
    QString name;
    if (lines.isEmpty() || !CutPrefix(lines.first(), QStringLiteral("!Name:"), name))
        throw Exception("Invalid file.");

    QStringList comments;
    qsizetype firstRow = 1;
    for (QString comment; firstRow < lines.size(); ++firstRow) {
        if (!CutPrefix(lines[firstRow], QStringLiteral("!"), comment))
            break;
        comments.append(comment);
    }
    const QStringList rows = lines.sliced(firstRow);
    qsizetype width = 0;
    for (const QString& row : rows)
        width = std::max(width, row.size());
    if (width > INT_MAX || rows.size() > INT_MAX)
        throw Exception("Out of memory");

    // Resizing clears the name and the comments, so they are stored only afterwards.
    SetSize({static_cast<int>(width), static_cast<int>(rows.size())});
    FName = name;
    FComments = comments;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        uint8_t* cells = FCells->GetAddress(0, static_cast<int>(r));
        const QString& row = rows[r];
        for (qsizetype c = 0; c < row.size(); ++c)
            if (row[c] == u'O')
                cells[c] = csAlive;
    }
}

void TGame::WriteCellsFile(const QString& Filename) const
{
    QSaveFile file(Filename);
    OpenForSaving(file);
    WriteTextLine(file, QStringLiteral("!Name: ") + FName);
    for (const QString& comment : FComments)
        WriteTextLine(file, u'!' + comment);

    // Rows are gathered into chunks of about a megabyte: the file is written unbuffered.
    constexpr qsizetype ChunkSize = 1 << 20;
    const int width = Width();
    QByteArray chunk;
    chunk.reserve(std::max(ChunkSize, qsizetype(width) + 2));
    for (int y = 0; y < Height(); ++y) {
        const uint8_t* cells = FCells->GetAddress(0, y);
        for (int x = 0; x < width; ++x)
            chunk.append(CellCharacter(cells[x]));
        chunk.append("\r\n");
        if (chunk.size() >= ChunkSize) {
            WriteBytes(file, chunk);
            chunk.clear();
        }
    }
    WriteBytes(file, chunk);
    CommitSaving(file);
}

void TGame::ReadBitmapFile(const QString& Filename)
{
    QFile file(Filename);
    if (!file.open(QIODevice::ReadOnly))
        RaiseFileError("Cannot open file", Filename, file.errorString());
    AllowFieldSizedImages();
    QImageReader reader(&file, "bmp");
    QImage image;
    if (!reader.read(&image))
        throw Exception(reader.errorString());
    // Threshold dithering maps every colour on its own, so equal colours give equal states.
    if (image.format() != QImage::Format_Indexed8)
        image = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    if (image.isNull())
        throw Exception("Out of memory");
    // Takes size, pixel values and colour table whole, and refreshes the cached layout.
    FCells->Assign(image);
}

void TGame::WriteBitmapFile(const QString& Filename) const
{
    QSaveFile file(Filename);
    OpenForSaving(file);
    WriteBytes(file, BitmapFileHeaders(*FCells));
    WriteBytes(file, QByteArrayView(FCells->Memory(), FCells->MemorySize()));
    CommitSaving(file);
}
