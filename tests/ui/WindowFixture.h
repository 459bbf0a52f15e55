/*
 * Lets tests drive a real main window and check the results in its game, its status labels and its
 * settings file. The fixtures build on one another: the first points the settings at a fresh
 * folder, the next opens a window and turns cell positions into mouse events, the last adds a
 * folder for other files. A value meant for start-up has to be stored before the window opens, so
 * such tests use the first fixture and open the window themselves.
 */
#pragma once
// A main window started the way the program starts it, with its settings in a fresh folder.

#include "ui/Application.h"
#include "ui/MainDlg.h"
#include "ui/FieldView.h"
#include "tests/ModalDialogs.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class WindowTest : public ::testing::Test
{
protected:
    QTemporaryDir ConfigDir;

    void SetUp() override
    {
        ASSERT_TRUE(ConfigDir.isValid());
        // The path SettingsFile builds lies under this folder, so the variable must be set before
        // a window reads its settings.
        qputenv("XDG_CONFIG_HOME", ConfigDir.path().toUtf8());
        RegisterModules();
    }

    QString SettingsFile() const { return ConfigDir.path() + "/Veltrix/Morvane.conf"; }

    // A value of the program's key as another program reads the settings file.
    QVariant StoredValue(const QString& Path) const
    {
        QSettings file(SettingsFile(), QSettings::IniFormat);
        return file.value("Software/Veltrix/Morvane/" + Path);
    }

    void Store(const QString& Path, const QVariant& Value) const
    {
        // The QSettings object writes its pending change when it is destroyed, so the value is in
        // the file once Store returns.
        QSettings file(SettingsFile(), QSettings::IniFormat);
        file.setValue("Software/Veltrix/Morvane/" + Path, Value);
    }

    static std::unique_ptr<TMainDialog> OpenWindow()
    {
        auto window = std::make_unique<TMainDialog>();
        window->show();
        // EXPECT rather than ASSERT, which needs a void function: the window is returned even if
        // it was not exposed in time.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    static QString Panel(const TMainDialog& Window, int Index)
    {
        return Window.StatusPanels[Index]->text();
    }
};

// Mouse input on the field view at the centre of a cell (8 pixels per cell by default).
class FieldTest : public WindowTest
{
protected:
    std::unique_ptr<TMainDialog> Window;

    void SetUp() override
    {
        WindowTest::SetUp();
        Window = OpenWindow();
    }

    void Send(QEvent::Type Type, TPoint Cell, Qt::MouseButton Button, Qt::MouseButtons Buttons,
              Qt::KeyboardModifiers Keys = Qt::NoModifier)
    {
        // Cell (3, 2) gives the point (28, 20). This hits the cell only at 8 pixels per cell with
        // the field not scrolled.
        const QPointF at(Cell.X * 8 + 4, Cell.Y * 8 + 4);
        QMouseEvent event(Type, at, Window->PaintBox->mapToGlobal(at), Button, Buttons, Keys);
        // sendEvent runs the handlers before it returns, so a test can check the outcome straight
        // away.
        QApplication::sendEvent(Window->PaintBox, &event);
    }
    void Press(TPoint Cell, Qt::MouseButton Button = Qt::LeftButton,
               Qt::KeyboardModifiers Keys = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, Cell, Button, Button, Keys);
    }
    void Move(TPoint Cell, Qt::MouseButtons Buttons = Qt::LeftButton,
              Qt::KeyboardModifiers Keys = Qt::NoModifier)
    {
        // A move changes no button, so the held ones go in Buttons alone.
        Send(QEvent::MouseMove, Cell, Qt::NoButton, Buttons, Keys);
    }
    void Release(TPoint Cell, Qt::MouseButton Button = Qt::LeftButton,
                 Qt::KeyboardModifiers Keys = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonRelease, Cell, Button, Qt::NoButton, Keys);
    }
    void Drag(TPoint From, TPoint To, Qt::KeyboardModifiers ReleaseKeys = Qt::NoModifier)
    {
        Press(From);
        Move(To);
        Release(To, Qt::LeftButton, ReleaseKeys);
    }
    TCellState Cell(int x, int y) const { return Window->Game().GetCellState(x, y); }
    void SetCells(std::initializer_list<TPoint> Cells)
    {
        for (TPoint c : Cells)
            Window->Game().SetCellState(c.X, c.Y, 1);
    }
    int LiveCells() const
    {
        int n = 0;
        // Counts only cells whose state is exactly 1.
        for (int y = 0; y < Window->Game().Height(); ++y)
            for (int x = 0; x < Window->Game().Width(); ++x)
                n += Cell(x, y) == 1;
        return n;
    }
};

// A field test with a temporary folder, removed with the test, for the files it opens and saves.
class FileFieldTest : public FieldTest
{
protected:
    QTemporaryDir Files;

    QString PathOf(const QString& Name) const { return Files.path() + "/" + Name; }

    void WriteFile(const QString& Name, const QByteArray& Bytes) const
    {
        QFile file(PathOf(Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(Bytes), Bytes.size());
    }
};
