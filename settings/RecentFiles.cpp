/*
 * Keeps a short list of absolute paths, newest first, and copies it to and from numbered registry
 * values. Add and Remove convert names in the same way, so entries can be compared as plain text.
 * Loading replaces the list and closes gaps, so a path may move to another slot at the next save.
 */
#include "settings/RecentFiles.h"

#include "settings/Registry.h"

#include <QFileInfo>

namespace {

const QString Section = QStringLiteral("RecentFiles");

QString SlotName(int Index)
{
    return QStringLiteral("File%1").arg(Index + 1);
}

QString AbsolutePath(const QString& FileName)
{
    return QFileInfo(FileName).absoluteFilePath();
}

} // namespace

void TRecentFiles::Add(const QString& FileName)
{
    // Worked out before the list changes, so FileName may refer to an entry of the list.
    const QString path = AbsolutePath(FileName);
    FFiles.removeAll(path);
    FFiles.prepend(path);
    while (FFiles.size() > Capacity)
        FFiles.removeLast();
}

void TRecentFiles::Remove(const QString& FileName)
{
    FFiles.removeAll(AbsolutePath(FileName));
}

void TRecentFiles::LoadFromRegistry(TRegIniFile* Reg)
{
    FFiles.clear();
    for (int i = 0; i < Capacity; ++i) {
        QString path;
        try {
            path = Reg->ReadString(Section, SlotName(i), QString());
        } catch (const std::exception&) {
            continue; // a value stored as binary is no file name
        }
        if (!path.isEmpty() && !FFiles.contains(path))
            FFiles.append(path);
    }
}

void TRecentFiles::SaveToRegistry(TRegIniFile* Reg) const
{
    for (int i = 0; i < Capacity; ++i)
        Reg->WriteString(Section, SlotName(i), i < FFiles.size() ? FFiles[i] : QString());
}
