// Settings that can never lock the user out: whatever the settings file holds, the program
// starts, and what it could not use or store is told.

#include "tests/ui/WindowFixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSlider>

namespace {

// Its tests open the window themselves, because the settings have to be in place before start-up
// reads them.
class SettingsWindowTest : public WindowTest
{
protected:
    // Opens the window expecting the message that start-up shows; answers its text.
    QString OpenExpectingStartMessage(std::unique_ptr<TMainDialog>& Window)
    {
        QString message;
        WhenModal<QMessageBox>([&message](QMessageBox* box) {
            message = box->text();
            box->accept();
        });
        Window = OpenWindow();
        // The message may open only after OpenWindow has returned, so the event loop is kept going
        // until the handler has filled in the text. An empty result means that no message came.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, ModalDeadlineMs + 1000));
        return message;
    }

    void WriteSettingsFile(const QByteArray& Text) const
    {
        // Opening a QFile does not create folders, and the test's loop removes the whole settings
        // folder before each case.
        QDir().mkpath(ConfigDir.path() + "/Veltrix");
        QFile file(SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Text);
    }
};

} // namespace

TEST_F(SettingsWindowTest, NothingStoredStopsTheStartAndOneMessageNamesWhatWasNotUsed)
{
    // One start with bad settings: store writes them, and named lists the parts that the single
    // message must contain.
    struct Case
    {
        const char* name;
        std::function<void()> store;
        QStringList named;
    };
    const Case cases[] = {
        {"field too large",
         [this] {
             Store("Options/SizeX", "100000");
             Store("Options/SizeY", "100000");
             // A readable value beside the bad ones, as in the other cases: it shows that one
             // failure does not discard the rest.
             Store("Options/Speed", "3");
         },
         {"Options\\SizeX, Options\\SizeY (100000 x 100000): A field of 100000 x 100000 cells"}},
        {"sizes below one",
         [this] {
             // Both are valid integers below the minimum, so the message names them as a pair; a
             // value that cannot be read gets an entry of its own.
             Store("Options/SizeX", "0");
             Store("Options/SizeY", "-5");
             Store("Options/Speed", "3");
         },
         {"Options\\SizeX, Options\\SizeY (0 x -5): Invalid game size (minimum is 1)."}},
        {"numbers that are no decimal integers",
         [this] {
             Store("Options/SizeX", "nan");
             Store("Options/SizeY", "inf");
             Store("Options/IsRaster", "abc");
             Store("Options/Speed", "3");
         },
         {"Options\\SizeX: the stored value cannot be read",
          "Options\\SizeY: the stored value cannot be read",
          "Options\\IsRaster: the stored value cannot be read"}},
        {"binary values where text is expected",
         [this] {
             Store("Options/SizeX", QByteArray("\x01\x02"));
             Store("Tools/Text", QByteArray("\x03"));
             Store("MainDialog/Width", QByteArray("\x04"));
             Store("Options/Speed", "3");
         },
         {"Options\\SizeX: the stored value cannot be read",
          "Tools\\Text: the stored value cannot be read",
          "MainDialog\\Width: the stored value cannot be read"}},
        {"a line that cannot be read",
         [this] { WriteSettingsFile("[Software]\nVeltrix\\Morvane\\Options\\Speed=3\n[Oops\n"); },
         {"Line(s) 3 of the settings file", "kept as " + SettingsFile() + ".broken"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before stored, including the settings written when its window
        // closed.
        QDir(ConfigDir.path()).removeRecursively();
        c.store();
        std::unique_ptr<TMainDialog> window;
        const QString message = OpenExpectingStartMessage(window);
        ASSERT_NE(window, nullptr);
        for (const QString& part : c.named)
            EXPECT_TRUE(message.contains(part)) << message.toStdString();
        EXPECT_TRUE(message.contains(SettingsFile())) << message.toStdString();
        // The program runs with the defaults for what it could not use, and the rest as stored.
        EXPECT_EQ(window->Game().Size(), (TSize{100, 100}));
        // 3 is the stored speed; the default would show as 10.
        EXPECT_EQ(window->TrackBarSpeed->value(), 3);
        // Closing stores settings, so this also checks that the program leaves behind a file that
        // the next start reads without complaint.
        window->close();
        window.reset();
        // The next start is a normal one: no message opens.
        window = OpenWindow();
        QTest::qWait(200);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        window.reset();
    }
}

TEST_F(SettingsWindowTest, AStoredPlacementFarTooLargeComesBackOnTheMonitor)
{
    Store("MainDialog/Left", "-50000");
    // Close to the limit of a 32-bit int, 2147483647; with the height below added it is still
    // within range at 2000100000.
    Store("MainDialog/Top", "2000000000");
    Store("MainDialog/Width", "100000");
    Store("MainDialog/Height", "100000");
    auto window = OpenWindow();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(window->width(), area.width());
    EXPECT_LE(window->height(), area.height());
    EXPECT_TRUE(area.intersects(window->frameGeometry()));
    // y() includes the window frame, so the title bar is not above the screen's usable area.
    EXPECT_GE(window->y(), area.top());
}

TEST_F(SettingsWindowTest, SettingsThatCannotBeWrittenAtExitAreToldInAMessage)
{
    // A plain file where the settings folder belongs.
    QFile blocker(ConfigDir.path() + "/Veltrix");
    // Opening for writing creates the file even though nothing is written; a folder of the same
    // name can then not be made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto window = OpenWindow();
    QStringList messages;
    // Set up between opening and closing, since the message is expected from close() itself.
    WhenModal<QMessageBox>([&messages](QMessageBox* box) {
        messages << box->text();
        box->accept();
    });
    window->close();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(SettingsFile())) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("is a file, not a folder")) << messages[0].toStdString();
}
