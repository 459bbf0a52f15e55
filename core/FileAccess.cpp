#include "core/FileAccess.h"

#include "core/Exception.h"
#include "core/Progress.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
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

enum class TCopyReports { None, Stoppable };

// Copies Size bytes from the start of From to the start of To; false on any failure.
bool CopyFromStart(QIODevice& From, QIODevice& To, qint64 Size,
                   TCopyReports Reports = TCopyReports::None)
{
    if (!From.seek(0) || !To.seek(0))
        return false;
    QByteArray block(std::min(Size, BlockSize), Qt::Uninitialized);
    for (qint64 left = Size; left > 0;) {
        if (Reports == TCopyReports::Stoppable)
            ReportStoppable(Size - left, Size);
        const qint64 got = From.read(block.data(), std::min(left, qint64(block.size())));
        if (got <= 0 || !WriteAll(To, QByteArrayView(block.constData(), got)))
            return false;
        left -= got;
    }
    return true;
}

} // namespace

QString SaveBackupFolder()
{
    QString Cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (Cache.isEmpty() || !QDir::isAbsolutePath(Cache))
        Cache = QDir::homePath() + QStringLiteral("/.cache");
    return Cache + QStringLiteral("/Veltrix/Morvane");
}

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

QString TSavedFile::BackupName() const
{
    const auto* Backup = dynamic_cast<const QFile*>(FPrevious.get());
    return Backup ? Backup->fileName() : QString();
}

void TSavedFile::OpenInPlace()
{
    // Reading too: the previous content is kept until the new one is complete.
    if (!FInPlace.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        RaiseFileError("Cannot create file", FFilename, FInPlace.errorString());
    SetPreviousContentAside();
}

// Copies the previous content to a named file that outlives this process, or into memory when no
// such file can be written.
void TSavedFile::SetPreviousContentAside()
{
    const TProgressPart settingAside(0, SettingAsideShare);
    FPreviousSize = FInPlace.size();
    if (!SetPreviousContentAsideIn(SaveBackupFolder()) &&
        !SetPreviousContentAsideIn(QDir::tempPath()))
        SetPreviousContentAsideInMemory();
    // The new content is written from the start.
    FInPlace.seek(0);
}

// The copy is flushed before the file is touched, so that it holds the whole previous content
// whatever happens to this process.
bool TSavedFile::SetPreviousContentAsideIn(const QString& Folder)
{
    if (!QDir().mkpath(Folder))
        return false;
    auto Copy = std::make_unique<QTemporaryFile>(Folder + u'/' + QFileInfo(FFilename).fileName() +
                                                 QStringLiteral(".XXXXXX.previous"));
    Copy->setAutoRemove(false);
    const auto dropCopy = qScopeGuard([&Copy] {
        if (Copy)
            Copy->remove();
    });
    if (Copy->open() && CopyFromStart(FInPlace, *Copy, FPreviousSize, TCopyReports::Stoppable) &&
        Copy->flush() && ::fsync(Copy->handle()) == 0) {
        FPrevious = std::move(Copy);
        return true;
    }
    return false;
}

void TSavedFile::SetPreviousContentAsideInMemory()
{
    try {
        auto buffer = std::make_unique<QBuffer>();
        buffer->open(QIODevice::ReadWrite);
        if (!CopyFromStart(FInPlace, *buffer, FPreviousSize, TCopyReports::Stoppable))
            Fail(FInPlace.errorString());
        FPrevious = std::move(buffer);
    } catch (const std::bad_alloc&) {
        throw Exception("Out of memory");
    }
}

// True when the file holds its previous content again, flushed; the copy is then removed.
bool TSavedFile::PutPreviousContentBack()
{
    FDone = true;
    const bool Back = FPrevious && CopyFromStart(*FPrevious, FInPlace, FPreviousSize) &&
                      FInPlace.resize(FPreviousSize) && ::fsync(FInPlace.handle()) == 0;
    FInPlace.close();
    if (Back)
        RemoveBackup();
    return Back;
}

void TSavedFile::RemoveBackup()
{
    if (auto* Backup = dynamic_cast<QFile*>(FPrevious.get()))
        Backup->remove();
    FPrevious.reset();
}

void TSavedFile::Fail(const QString& Reason)
{
    QString Message = Reason;
    if (WritesInPlace() && !PutPreviousContentBack() && !BackupName().isEmpty())
        Message += QStringLiteral(". Its previous content is kept in \"%1\"").arg(BackupName());
    FDone = true;
    RaiseFileError("Cannot write file", FFilename, Message);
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
    RemoveBackup();
}
