#pragma once
// Opening pattern files and saving them so that a failed save never costs the previous file.

#include <QByteArrayView>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <memory>

// Raises the program's exception "<What> "<Filename>". <Reason>", Reason being the system's
// message.
[[noreturn]] void RaiseFileError(const char* What, const QString& Filename, const QString& Reason);

// Opens Filename for reading or raises "Cannot open file" with the system's message.
void OpenForReading(QFile& File);

// The folder that keeps a copy of a file's previous content while the file is saved in place:
// $XDG_CACHE_HOME/Veltrix/Morvane (~/.cache/Veltrix/Morvane when the variable is unset or not an
// absolute path).
QString SaveBackupFolder();

// A file being saved. Its new content replaces the previous one only once every byte is written:
// normally the bytes go to a temporary file beside it, which takes the file's name on Commit.
// When the folder does not let us create that temporary file but the file itself may be written,
// the file is written in place after its previous content has been copied to a named file in
// SaveBackupFolder() (the system's temporary folder, or memory, when that cannot be written).
// That copy is removed once the new content is complete and flushed, or once the previous content
// is back in place after a failure; so a process killed part-way leaves it behind. A failure puts
// the previous content back before the error is raised; when that fails too, the error names the
// copy. Without Commit, the previous file stays.
class TSavedFile
{
public:
    // Raises "Cannot create file" with the system's message when the file cannot be written.
    // Writing in place, it first sets the previous content aside, which reports as the part
    // 0 to SettingAsideShare of the save's progress and may be cancelled (TCancelled), leaving
    // the file as it was.
    explicit TSavedFile(const QString& Filename);
    static constexpr double SettingAsideShare = 0.5;
    ~TSavedFile();
    TSavedFile(const TSavedFile&) = delete;
    TSavedFile& operator=(const TSavedFile&) = delete;

    // Writes every byte or raises "Cannot write file" with the system's reason.
    void Write(QByteArrayView Bytes);
    // Makes the written bytes the file's content, or raises as Write does.
    void Commit();

    const QString& FileName() const { return FFilename; }
    bool WritesInPlace() const { return FInPlace.isOpen(); }
    // The file that holds the previous content of a file written in place; empty otherwise.
    QString BackupName() const;

private:
    QString FFilename;
    QSaveFile FReplacement;
    QFile FInPlace;
    // The previous content of a file written in place, until the save is committed.
    std::unique_ptr<QIODevice> FPrevious;
    qint64 FPreviousSize = 0;
    qint64 FWritten = 0;
    bool FDone = false;

    void OpenInPlace();
    void SetPreviousContentAside();
    bool SetPreviousContentAsideIn(const QString& Folder);
    void SetPreviousContentAsideInMemory();
    bool PutPreviousContentBack();
    void RemoveBackup();
    [[noreturn]] void Fail(const QString& Reason);
};
