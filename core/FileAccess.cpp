#include "core/FileAccess.h"

#include "core/Exception.h"

#include <QBuffer>
#include <QTemporaryFile>
#include <cerrno>
#include <new>
#include <unistd.h>

namespace {

// Writes and copies go in blocks of this many bytes: files are written unbuffered.
constexpr qint64 BlockSize = 1 << 20;

// Writes every byte of Bytes to Device; false when the device stops taking them.
bool WriteAll(QIODevice& Device, QByteArrayView Bytes)
{
    while (!Bytes.isEmpty()) {
        const qint64 written = Device.write(Bytes.data(), Bytes.size());
        if (written <= 0)
            return false;
        Bytes = Bytes.sliced(written);
    }
    return true;
}

// Copies Size bytes from the start of From to the start of To; false on any failure.
bool CopyFromStart(QIODevice& From, QIODevice& To, qint64 Size)
{
    if (!From.seek(0) || !To.seek(0))
        return false;
    QByteArray block(std::min(Size, BlockSize), Qt::Uninitialized);
    for (qint64 left = Size; left > 0;) {
        const qint64 got = From.read(block.data(), std::min(left, qint64(block.size())));
        if (got <= 0 || !WriteAll(To, QByteArrayView(block.constData(), got)))
            return false;
        left -= got;
    }
    return true;
}

} // namespace

void RaiseFileError(const char* What, const QString& Filename, const QString& Reason)
{
    throw Exception(QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(What), Filename, Reason));
}

void OpenForReading(QFile& File)
{
    if (!File.open(QIODevice::ReadOnly))
        RaiseFileError("Cannot open file", File.fileName(), File.errorString());
}

TSavedFile::TSavedFile(const QString& Filename)
    : FFilename(Filename), FReplacement(Filename), FInPlace(Filename)
{
    // Unbuffered, every write reports how much reached the file; a buffered file would lose a
    // short write at its flush.
    FReplacement.setDirectWriteFallback(false);
    if (!FReplacement.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        OpenInPlace();
}

TSavedFile::~TSavedFile()
{
    // A save abandoned part-way (an exception outside Write) still leaves the previous file.
    if (!FDone && WritesInPlace())
        PutPreviousContentBack();
}

void TSavedFile::OpenInPlace()
{
    // Reading too: the previous content is kept until the new one is complete.
    if (!FInPlace.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        RaiseFileError("Cannot create file", FFilename, FInPlace.errorString());
    SetPreviousContentAside();
}

// Copies the previous content to a temporary file of the system's, or into memory when no such
// file can be written.
void TSavedFile::SetPreviousContentAside()
{
    FPreviousSize = FInPlace.size();
    auto copy = std::make_unique<QTemporaryFile>();
    if (copy->open() && CopyFromStart(FInPlace, *copy, FPreviousSize))
        FPrevious = std::move(copy);
    else
        SetPreviousContentAsideInMemory();
    // The new content is written from the start.
    FInPlace.seek(0);
}

void TSavedFile::SetPreviousContentAsideInMemory()
{
    try {
        auto buffer = std::make_unique<QBuffer>();
        buffer->open(QIODevice::ReadWrite);
        if (!CopyFromStart(FInPlace, *buffer, FPreviousSize))
            Fail(FInPlace.errorString());
        FPrevious = std::move(buffer);
    } catch (const std::bad_alloc&) {
        throw Exception("Out of memory");
    }
}

void TSavedFile::PutPreviousContentBack()
{
    FDone = true;
    if (FPrevious && CopyFromStart(*FPrevious, FInPlace, FPreviousSize))
        FInPlace.resize(FPreviousSize);
    FInPlace.close();
}

void TSavedFile::Fail(const QString& Reason)
{
    if (WritesInPlace())
        PutPreviousContentBack();
    FDone = true;
    RaiseFileError("Cannot write file", FFilename, Reason);
}

void TSavedFile::Write(QByteArrayView Bytes)
{
    QFileDevice& file = WritesInPlace() ? static_cast<QFileDevice&>(FInPlace) : FReplacement;
    // After a short write the rest is written again, so that the error reported is the system's
    // reason for stopping.
    if (!WriteAll(file, Bytes))
        Fail(file.errorString());
    FWritten += Bytes.size();
}

void TSavedFile::Commit()
{
    if (!WritesInPlace()) {
        FDone = true;
        if (!FReplacement.commit())
            RaiseFileError("Cannot write file", FFilename, FReplacement.errorString());
        return;
    }
    // A shorter new content leaves a tail of the previous one, which goes now.
    if (!FInPlace.resize(FWritten))
        Fail(FInPlace.errorString());
    if (::fsync(FInPlace.handle()) != 0)
        Fail(qt_error_string(errno));
    FDone = true;
    FInPlace.close();
}
