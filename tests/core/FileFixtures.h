#pragma once
// Whole files as bytes, for tests that check files byte for byte.

#include "core/GameCore.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline QByteArray ReadFileBytes(const QString& Path)
{
    QFile file(Path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << Path.toStdString();
    return file.readAll();
}

inline void WriteFileBytes(const QString& Path, const QByteArray& Bytes)
{
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << Path.toStdString();
    ASSERT_EQ(file.write(Bytes), Bytes.size());
}

// The bytes Game writes to a file called Name (the name's extension chooses the format).
inline QByteArray SavedBytes(const TGame& Game, const QString& Name)
{
    QTemporaryDir dir;
    Game.SaveToFile(dir.filePath(Name));
    return ReadFileBytes(dir.filePath(Name));
}

// Loads Bytes into Game as the content of a file called Name.
inline void LoadBytes(TGame& Game, const QByteArray& Bytes, const QString& Name)
{
    QTemporaryDir dir;
    WriteFileBytes(dir.filePath(Name), Bytes);
    Game.LoadFromFile(dir.filePath(Name));
}
