#pragma once
// A fixture for tests that open dialogs: a settings folder of its own, an application registry
// set up the way the main window sets up its own, a look at the settings file as it lies on disk,
// and a way to drive modal dialogs the way a person would.

#include "settings/RegFns.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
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
        WatchForUnexpectedMessages();
    }

    void TearDown() override
    {
        FWatchdog.reset();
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
    // A message box that no step of the test waits for fails the test and is closed, instead of
    // waiting for a person to close it.
    void WatchForUnexpectedMessages()
    {
        FWatchdog = std::make_unique<QTimer>();
        QObject::connect(FWatchdog.get(), &QTimer::timeout, [this] {
            auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (Box != FLastBox) {
                FLastBox = Box;
                FBoxShown.start();
            } else if (Box && FBoxShown.elapsed() > 2000) {
                ADD_FAILURE() << "unexpected message: " << Box->text().toStdString();
                Box->reject();
            }
        });
        FWatchdog->start(100);
    }

    QTemporaryDir FConfig;
    bool FHadConfig = false;
    QByteArray FOldConfig;
    int FCopies = 0;
    std::unique_ptr<TAppRegistry> FRegistry;
    std::unique_ptr<QTimer> FWatchdog;
    QPointer<QMessageBox> FLastBox;
    QElapsedTimer FBoxShown;
};

// Waits on a polling timer until the active modal widget is a T, then runs Action on it once.
// Action may call WhenModal again for the next window it expects. When nothing of the kind shows
// up in time, the test fails and the open modal dialog is rejected, so that the test ends.
template <class T>
void WhenModal(std::function<void(T*)> Action)
{
    auto* Timer = new QTimer(qApp);
    auto Waited = std::make_shared<QElapsedTimer>();
    Waited->start();
    QObject::connect(Timer, &QTimer::timeout, Timer, [Timer, Waited, Action] {
        QWidget* Modal = QApplication::activeModalWidget();
        if (auto* Window = dynamic_cast<T*>(Modal)) {
            const auto Run = Action;
            Timer->stop();
            Timer->deleteLater();
            Run(Window);
        } else if (Waited->elapsed() > 5000) {
            Timer->stop();
            Timer->deleteLater();
            ADD_FAILURE() << "the expected modal window did not show up";
            if (auto* Dialog = qobject_cast<QDialog*>(Modal))
                Dialog->reject();
        }
    });
    Timer->start(10);
}
