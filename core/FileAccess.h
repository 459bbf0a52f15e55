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

// A file being saved. Its new content replaces the previous one only once every byte is written:
// normally the bytes go to a temporary file beside it, which takes the file's name on Commit.
// When the folder does not let us create that temporary file but the file itself may be written,
// the file is written in place after its previous content has been set aside; a failure then
// puts that content back before the error is raised. Without Commit, the previous file stays.
class TSavedFile
{
  public:
    // Raises "Cannot create file" with the system's message when the file cannot be written.
    explicit TSavedFile(const QString& Filename);
    ~TSavedFile();
    TSavedFile(const TSavedFile&) = delete;
    TSavedFile& operator=(const TSavedFile&) = delete;

    // Writes every byte or raises "Cannot write file" with the system's reason.
    void Write(QByteArrayView Bytes);
    // Makes the written bytes the file's content, or raises as Write does.
    void Commit();

    const QString& FileName() const { return FFilename; }
    bool WritesInPlace() const { return FInPlace.isOpen(); }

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
    void SetPreviousContentAsideInMemory();
    void PutPreviousContentBack();
    [[noreturn]] void Fail(const QString& Reason);
};
