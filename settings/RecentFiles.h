#pragma once
// The pattern files opened or saved last, most recent first, as File > Open recent lists them.
// Stored in the settings section "RecentFiles" as the values File1 to File8.

#include <QString>
#include <QStringList>

class TRegIniFile;

class TRecentFiles
{
public:
    static constexpr int Capacity = 8;

    const QStringList& Files() const { return FFiles; }

    // Puts FileName (made absolute) first, dropping an older entry for the same file and the
    // entries past Capacity.
    void Add(const QString& FileName);
    void Remove(const QString& FileName);

    // Empty and unreadable values are skipped; a file listed twice counts once.
    void LoadFromRegistry(TRegIniFile* Reg);
    // Writes every slot, the unused ones empty, so that a shorter list leaves no old entry behind.
    void SaveToRegistry(TRegIniFile* Reg) const;

private:
    QStringList FFiles;
};
