// The real program, started as a process in a private X server and driven from outside with
// xdotool, as a person would drive it.

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs xdotool with Arguments and returns what it printed.
QString XDoTool(const QStringList& Arguments)
{
    QProcess tool;
    tool.start("xdotool", Arguments);
    tool.waitForFinished(30000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

class ProgramTest : public ::testing::Test
{
protected:
    QTemporaryDir ConfigDir;
    QProcess Program;

    void SetUp() override
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", ConfigDir.path());
        environment.remove("QT_QPA_PLATFORM");
        Program.setProcessEnvironment(environment);
    }

    void TearDown() override
    {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished();
        }
    }

    // Starts the program and returns its window's id once the window is visible.
    QString Start()
    {
        Program.start(MORVANE_PROGRAM, QStringList());
        EXPECT_TRUE(Program.waitForStarted());
        const QString window = XDoTool({"search", "--sync", "--onlyvisible", "--name", "^Morvane$"})
                                   .section('\n', 0, 0);
        QTest::qWait(500);
        return window;
    }

    QPoint WindowPosition(const QString& Window)
    {
        const QStringList lines = XDoTool({"getwindowgeometry", "--shell", Window}).split('\n');
        QPoint position;
        for (const QString& line : lines) {
            if (line.startsWith("X="))
                position.setX(line.mid(2).toInt());
            if (line.startsWith("Y="))
                position.setY(line.mid(2).toInt());
        }
        return position;
    }

    QVariant StoredValue(const QString& Path) const
    {
        QSettings file(ConfigDir.path() + "/Veltrix/Morvane.conf", QSettings::IniFormat);
        return file.value("Software/Veltrix/Morvane/" + Path);
    }
};

} // namespace

TEST_F(ProgramTest, ExitFromTheFileMenuStoresTheSettings)
{
    const QString window = Start();
    ASSERT_FALSE(window.isEmpty());
    const QPoint at = WindowPosition(window);
    // "File" is the first entry of the menu bar; "Exit" is the last entry of its menu.
    XDoTool(
        {"mousemove", QString::number(at.x() + 15), QString::number(at.y() + 10), "click", "1"});
    QTest::qWait(500);
    XDoTool({"key", "Up", "Return"});
    ASSERT_TRUE(Program.waitForFinished(10000)) << "the program did not exit";
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Program.exitCode(), 0);

    // What changed since the start is stored: the speed, which the track bar limits to 10, and
    // the placement. Values still at their defaults are left out, for another copy to set.
    EXPECT_EQ(StoredValue("Options/Speed").toString(), "10");
    EXPECT_FALSE(StoredValue("MainDialog/Width").toString().isEmpty());
    for (const char* unchanged : {"Options/SizeX", "Options/CellSize", "Options/IsRaster",
                                  "Options/AliveColor", "Tools/Text"})
        EXPECT_FALSE(StoredValue(unchanged).isValid()) << unchanged;
}
