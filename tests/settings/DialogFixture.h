#pragma once
// A fixture for tests that open dialogs: a settings folder of its own, an application registry
// set up the way the main window sets up its own, a look at the settings file as it lies on disk,
// and the answers to modal dialogs of tests/ModalDialogs.h.

#include "settings/RegFns.h"
#include "tests/ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FConfig.isValid());
        FHadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        FOldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
        FRegistry = std::make_unique<TAppRegistry>(nullptr);
        FRegistry->SetCompanyKey(QStringLiteral("\\Software\\Veltrix\\"));
        FRegistry->SetApplicationKey(QStringLiteral("Morvane\\"));
        FRegistry->Loaded();
    }

    void TearDown() override
    {
        FRegistry.reset();
        if (FHadConfig)
            qputenv("XDG_CONFIG_HOME", FOldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    void Store(const QString& Section, const QString& Ident, int Value)
    {
        FRegistry->Registry()->WriteInteger(Section, Ident, Value);
    }

    // The integer at Key below the application key ("Options/FirstChapterVisible") as the
    // settings file on disk holds it; nothing when the value is missing.
    std::optional<int> Stored(const QString& Key)
    {
        FRegistry->Registry()->Flush();
        // QSettings shares unsaved changes between the instances of one process that open the
        // same file, so a copy is read.
        const QString Copy = FConfig.path() + QStringLiteral("/disk-copy-%1.conf").arg(++FCopies);
        QFile::copy(FConfig.path() + QStringLiteral("/Veltrix/Morvane.conf"), Copy);
        const QVariant Value = QSettings(Copy, QSettings::IniFormat)
                                   .value(QStringLiteral("Software/Veltrix/Morvane/") + Key);
        bool Ok = false;
        const int Number = Value.toInt(&Ok);
        return Value.isValid() && Ok ? std::optional<int>(Number) : std::nullopt;
    }

private:
    QTemporaryDir FConfig;
    bool FHadConfig = false;
    QByteArray FOldConfig;
    int FCopies = 0;
    std::unique_ptr<TAppRegistry> FRegistry;
};
