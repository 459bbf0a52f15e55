#pragma once
// A fixture that gives every test its own settings folder, and helpers that look at the settings
// file the way another program would. QSettings shares unsaved changes between the instances of
// one process that open the same file, so the helpers read a copy of what is on disk.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FConfig.isValid());
        FOldConfig = qgetenv("XDG_CONFIG_HOME");
        FHadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
    }

    void TearDown() override
    {
        if (FHadConfig)
            qputenv("XDG_CONFIG_HOME", FOldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QString ConfigPath() const { return FConfig.path(); }
    QString UserFile() const { return FConfig.path() + "/Veltrix/Morvane.conf"; }

    // The value at Key ("Software/Veltrix/Morvane/Options/Speed") as File holds it on disk.
    QVariant Stored(const QString& File, const QString& Key) { return OnDisk(File)->value(Key); }
    QVariant Stored(const QString& Key) { return Stored(UserFile(), Key); }

    QStringList StoredKeys(const QString& File) { return OnDisk(File)->allKeys(); }
    QStringList StoredKeys() { return StoredKeys(UserFile()); }

    // A QSettings on a private copy of File (an empty one when File does not exist).
    std::unique_ptr<QSettings> OnDisk(const QString& File)
    {
        const QString Copy = FConfig.path() + QString("/disk-copy-%1.conf").arg(++FCopies);
        QFile::copy(File, Copy);
        return std::make_unique<QSettings>(Copy, QSettings::IniFormat);
    }

    // Writes Text as the current user's settings file, as an editor or another program would.
    void WriteUserFile(const QByteArray& Text) const
    {
        QDir().mkpath(FConfig.path() + "/Veltrix");
        QFile File(UserFile());
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Text);
    }

private:
    QTemporaryDir FConfig;
    int FCopies = 0;
    QByteArray FOldConfig;
    bool FHadConfig = false;
};
