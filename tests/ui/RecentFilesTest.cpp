/*
 * Drives the main window through Open, Save as and file drops and reads the outcome back from the
 * entries of RecentMenu. Names are turned into full paths on both sides of a comparison, so the
 * expected and the listed files meet as joined text. Dialog answers are arranged before the action
 * is triggered, since a modal box holds trigger() until it is closed. The last test sends keys to
 * the field view and watches the commands they reach.
 */
#include "tests/ui/WindowFixture.h"
#include "settings/ErrorReport.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

namespace {

class RecentFilesTest : public FileFieldTest
{
protected:
    static constexpr const char* Glider = "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n";

    // The files of File > Open recent, one per line.
    QString Listed() const
    {
        // The path comes from the entry's data, because its text also carries a numbered prefix
        // such as "&1 ".
        QStringList files;
        for (QAction* entry : Window->RecentMenu->actions())
            files << entry->data().toString();
        return files.join('\n');
    }
    QString Lines(const QStringList& Names) const
    {
        QStringList paths;
        for (const QString& name : Names)
            paths << PathOf(name);
        return paths.join('\n');
    }
    void Open(const QString& Name)
    {
        AnswerFileDialog(PathOf(Name));
        Window->ActionOpen->trigger();
    }
    void SaveAs(const QString& Name)
    {
        AnswerFileDialog(PathOf(Name));
        Window->ActionSaveAs->trigger();
    }
    void DropFile(const QString& Name)
    {
        // sendEvent delivers at once, so this object on the stack outlives both events that point
        // to it. The enter event goes first, as in a real drag.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(PathOf(Name))});
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(Window.get(), &enter);
        QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window.get(), &drop);
    }
};

} // namespace

TEST_F(RecentFilesTest, OpenedSavedAndDroppedFilesAreListedMostRecentFirstAcrossARestart)
{
    EXPECT_FALSE(Window->RecentMenu->isEnabled());
    WriteFile("a.rle", Glider);
    WriteFile("b.rle", Glider);
    Open("a.rle");
    DropFile("b.rle");
    SaveAs("c.cells");
    Open("a.rle"); // listed once, now first
    // The list grows as a; b a; c b a; and opening a.rle again moves it to the front: a c b.
    EXPECT_EQ(Listed(), Lines({"a.rle", "c.cells", "b.rle"}));
    EXPECT_TRUE(Window->RecentMenu->isEnabled());
    EXPECT_EQ(Window->RecentMenu->actions().constFirst()->text(), "&1 " + PathOf("a.rle"));

    Window->close();
    // A new window object shows that the list outlives the window that built it.
    Window = OpenWindow();
    EXPECT_EQ(Listed(), Lines({"a.rle", "c.cells", "b.rle"}));

    // Entry 2 is b.rle, the oldest of the three. Choosing it loads the glider's 5 cells and moves
    // the file to the front.
    Window->RecentMenu->actions()[2]->trigger();
    EXPECT_EQ(LiveCells(), 5);
    EXPECT_EQ(Listed(), Lines({"b.rle", "a.rle", "c.cells"}));
}

TEST_F(RecentFilesTest, TheListKeepsTheEightLatestFiles)
{
    WriteFile("p.rle", Glider);
    for (int i = 0; i < 10; ++i)
        SaveAs(QString("p%1.cells").arg(i));
    // Ten saves, p0 to p9, push out p0 and p1. The file p.rle is written but not opened, so it
    // takes no place.
    EXPECT_EQ(Listed(), Lines({"p9.cells", "p8.cells", "p7.cells", "p6.cells", "p5.cells",
                               "p4.cells", "p3.cells", "p2.cells"}));
}

TEST_F(RecentFilesTest, AFileThatIsGoneLeavesTheListWithTheMessageOpenGives)
{
    WriteFile("gone.rle", Glider);
    WriteFile("kept.rle", Glider);
    Open("kept.rle");
    Open("gone.rle");
    QFile::remove(PathOf("gone.rle"));
    QString expected;
    try {
        // Loading the missing file directly yields the message to expect, so the test holds no
        // copy of its wording.
        TGame().LoadFromFile(PathOf("gone.rle"));
    } catch (const std::exception& e) {
        expected = MessageOf(e);
    }
    // If the load did not throw, an empty text could match a box that was not shown.
    ASSERT_FALSE(expected.isEmpty());

    QString shown;
    WhenModal<QMessageBox>([&](QMessageBox* Box) {
        shown = Box->text();
        Box->accept();
    });
    Window->RecentMenu->actions().constFirst()->trigger();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(Listed(), PathOf("kept.rle"));
    EXPECT_EQ(LiveCells(), 5); // the field of kept.rle stays
}

// The platform's keys for the commands that have none of their own, and F5 and Space for
// Start/Stop while the field view has the focus.
TEST_F(RecentFilesTest, ThePlatformsKeysReachTheirCommands)
{
    const std::pair<QAction*, const char*> keys[] = {
        {Window->ActionNew, "Ctrl+N"},          {Window->ActionOpen, "Ctrl+O"},
        {Window->ActionSaveAs, "Ctrl+Shift+S"}, {Window->ActionZoomIn, "Ctrl++"},
        {Window->ActionZoomOut, "Ctrl+-"},
    };
    for (const auto& [action, key] : keys)
        EXPECT_EQ(action->shortcut(), QKeySequence(key)) << action->objectName().toStdString();
    // The whole list is compared, so an additional key for Copy fails too.
    EXPECT_EQ(Window->ActionCopy->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+C")});

    Window->activateWindow();
    Window->PaintBox->setFocus();
    SetCells({{1, 1}});
    QTest::keyClick(Window->PaintBox, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(LiveCells(), 0);

    SetCells({{1, 1}, {2, 1}, {3, 1}}); // a blinker, which a run does not stop for
    QTest::keyClick(Window->PaintBox, Qt::Key_Space);
    EXPECT_TRUE(Window->Running());
    // One key starts the run and the other stops it, so both are seen to act.
    QTest::keyClick(Window->PaintBox, Qt::Key_F5);
    EXPECT_FALSE(Window->Running());
}
