// Pattern files of TGame: the ".cells" text format and the field bitmap as a ".bmp" file; the
// ".rle" format has a file of its own.

#include "core/BmpFile.h"
#include "core/CellsFile.h"
#include "core/FileAccess.h"
#include "core/GameCore.h"
#include "core/RleFile.h"
#include "settings/StrFns.h"

#include <QFile>
#include <algorithm>

namespace {

enum class TFileType
{
    Cells,
    Bitmap,
    Rle
};

QString AsciiLower(QStringView Text)
{
    QString lower = Text.toString();
    for (QChar& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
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

} // namespace

void TGame::LoadFromFile(const QString& Filename)
{
    switch (FileTypeOf(Filename)) {
    case TFileType::Bitmap:
        return ReadBitmapFile(Filename);
    case TFileType::Rle: {
        QFile file(Filename);
        OpenForReading(file);
        return ReadRle(*this, file.readAll());
    }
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
        TSavedFile file(Filename);
        WriteRle(*this, [&file](QByteArrayView Bytes) { file.Write(Bytes); });
        return file.Commit();
    }
    case TFileType::Cells:
        return WriteCellsFile(Filename);
    }
}

bool TGame::CutPrefix(const QString& Line, const QString& Prefix, QString& Rest)
{
    return ::CutPrefix(Line, Prefix, Rest);
}

void TGame::WriteTextLine(TSavedFile& File, const QString& Text)
{
    File.Write(Text.toUtf8() + "\r\n");
}

void TGame::ReadCellsFile(const QString& Filename)
{
    QFile file(Filename);
    OpenForReading(file);
    ReadCellsText(file, *this);
}

void TGame::WriteCellsFile(const QString& Filename) const
{
    TSavedFile file(Filename);
    WriteTextLine(file, QStringLiteral("!Name: ") + FName);
    for (const QString& comment : FComments)
        WriteTextLine(file, u'!' + comment);

    // Rows are gathered into chunks of about a megabyte, or of the whole field when it is
    // smaller: the file is written unbuffered.
    constexpr qsizetype ChunkSize = 1 << 20;
    const qsizetype rowBytes = qsizetype(Width()) + 2;
    QByteArray chunk;
    chunk.reserve(std::min(std::max(ChunkSize, rowBytes) + rowBytes, rowBytes * Height()));
    for (int y = 0; y < Height(); ++y) {
        AppendCellsRow(chunk, FCells->GetAddress(0, y), Width());
        chunk.append("\r\n");
        if (chunk.size() >= ChunkSize) {
            file.Write(chunk);
            chunk.resize(0); // keeps the capacity, unlike clear()
        }
    }
    file.Write(chunk);
    file.Commit();
}

void TGame::ReadBitmapFile(const QString& Filename)
{
    QFile file(Filename);
    OpenForReading(file);
    ReadBmpFile(file, *FCells);
}

void TGame::WriteBitmapFile(const QString& Filename) const
{
    TSavedFile file(Filename);
    file.Write(BmpFileHeaders(*FCells));
    file.Write(QByteArrayView(FCells->Memory(), FCells->MemorySize()));
    file.Commit();
}
