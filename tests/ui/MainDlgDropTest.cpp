#include "tests/ui/WindowFixture.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

namespace {

class DropTest : public FileFieldTest
{
protected:
    static std::unique_ptr<QMimeData> UrlsOf(const QList<QUrl>& Urls)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(Urls);
        return data;
    }

    // A drag with Data enters the window, offering a copy or a move; true when the window takes
    // it, as a copy.
    bool Enter(const QMimeData& Data) const
    {
        QDragEnterEvent event(QPoint(200, 200), Qt::CopyAction | Qt::MoveAction, &Data,
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window.get(), &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }

    // Drops Data on the window with Keys held; true when the window takes the drop, as a copy.
    bool Drop(const QMimeData& Data, Qt::KeyboardModifiers Keys = Qt::NoModifier) const
    {
        QDropEvent event(QPointF(200, 200), Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton,
                         Keys);
        QApplication::sendEvent(Window.get(), &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }

    // Drags the file Name in the test's folder onto the window and drops it there.
    void DropFile(const QString& Name, Qt::KeyboardModifiers Keys = Qt::NoModifier) const
    {
        const auto data = UrlsOf({QUrl::fromLocalFile(PathOf(Name))});
        ASSERT_TRUE(Enter(*data)) << Name.toStdString();
        ASSERT_TRUE(Drop(*data, Keys)) << Name.toStdString();
    }
};

} // namespace

TEST_F(DropTest, DropOpensAPatternAndShiftDropAddsOne)
{
    WriteFile("glider.rle", "#N Glider\n#C drifts\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n");
    DropFile("glider.rle");
    // A pattern from the plane keeps the field, centred in it.
    EXPECT_EQ(Window->Game().Size(), (TSize{100, 100}));
    EXPECT_EQ(Panel(*Window, 0), "100x100");
    EXPECT_EQ(LiveCells(), 5);
    EXPECT_EQ(Cell(50, 49), 1);
    EXPECT_EQ(Window->Options().Name, "Glider");
    EXPECT_EQ(Window->Options().Comments, "drifts");

    WriteFile("block.cells", "!Name: Block\r\nOO\r\nOO\r\n");
    DropFile("block.cells", Qt::ShiftModifier);
    EXPECT_EQ(Window->Game().Size(), (TSize{100, 100}));
    EXPECT_EQ(Window->Selection(), (TRect{0, 0, 2, 2}));
    EXPECT_TRUE(Window->ActionSelectMode->isChecked());
    EXPECT_EQ(Cell(0, 0), 1);
    EXPECT_EQ(Cell(50, 49), 1); // the glider's cells stay
    EXPECT_EQ(Window->Options().Name, "Glider");
}

// Opening an RLE file without a bounded grid keeps the field's size when the pattern fits and
// centres it (column int(FW/2) - int(W/2), row int(FH/2) - int(H/2)); otherwise the field takes
// the pattern's size. Files with a grid and ".cells" files open as the whole field.
TEST_F(DropTest, AnRleFromThePlaneKeepsTheFieldWhenItFits)
{
    struct TStep
    {
        const char* name;
        QByteArray content;
        TSize size;
        std::vector<TPoint> live; // every live cell
        bool wrapping;
    };
    const TStep steps[] = {
        {"glider.rle",
         "x = 3, y = 3\nbo$2bo$3o!\n",
         {100, 100},
         {{50, 49}, {51, 50}, {49, 51}, {50, 51}, {51, 51}},
         false},
        {"wide.rle", "x = 101, y = 2\n$o99bo!\n", {101, 2}, {{0, 1}, {100, 1}}, false},
        {"blinker.rle", "x = 3, y = 1\n3o!\n", {101, 2}, {{49, 1}, {50, 1}, {51, 1}}, false},
        {"grid.rle", "x = 1, y = 2, rule = B3/S23:T7,5\n$o!\n", {7, 5}, {{3, 2}}, true},
        // Wrapping stays as the last file set it.
        {"blinker.rle", "x = 3, y = 1\n3o!\n", {7, 5}, {{2, 2}, {3, 2}, {4, 2}}, true},
        {"block.cells",
         "!Name: Block\r\nOO\r\nOO\r\n",
         {2, 2},
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
         true},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.content.toStdString());
        WriteFile(step.name, step.content);
        DropFile(step.name);
        EXPECT_EQ(Window->Game().Size(), step.size);
        EXPECT_EQ(LiveCells(), int(step.live.size()));
        for (const TPoint& cell : step.live)
            EXPECT_EQ(Cell(cell.X, cell.Y), 1) << cell.X << "," << cell.Y;
        EXPECT_EQ(Window->Options().IsWrapping, step.wrapping);
    }
}

TEST_F(DropTest, ABoundedGridSwitchesTheEdgesAsTheOptionsDialogDoes)
{
    struct TStep
    {
        QByteArray rule;
        Qt::KeyboardModifiers keys;
        bool wrapping;
    };
    const TStep steps[] = {
        {"B3/S23:T5,4", Qt::NoModifier, true},    {"B3/S23", Qt::NoModifier, true},
        {"B3/S23:P5,4", Qt::ShiftModifier, true}, // added patterns do not change the edges
        {"B3/S23:P5,4", Qt::NoModifier, false},   {"B3/S23", Qt::NoModifier, false},
        {"B3/S23:T5,4", Qt::NoModifier, true},
    };
    for (const TStep& step : steps) {
        WriteFile("p.rle", "x = 1, y = 1, rule = " + step.rule + "\no!\n");
        DropFile("p.rle", step.keys);
        EXPECT_EQ(Window->Options().IsWrapping, step.wrapping) << step.rule.toStdString();
        EXPECT_EQ(Window->Game().Wrapping(), step.wrapping) << step.rule.toStdString();
    }
    EXPECT_EQ(Window->Game().Size(), (TSize{5, 4}));
    EXPECT_EQ(Cell(2, 2), 1);
    Window->close();
    EXPECT_EQ(StoredValue("Options/IsWrapping").toString(), "1");
}

TEST_F(DropTest, AFileThatCannotBeOpenedShowsItsMessageAndChangesNothing)
{
    WriteFile("highlife.rle", "x = 1, y = 1, rule = B36/S23:T9,9\no!\n");
    SetCells({{4, 4}});
    for (Qt::KeyboardModifiers keys : {Qt::NoModifier, Qt::ShiftModifier}) {
        QString shown;
        WhenModal<QMessageBox>([&shown](QMessageBox* box) {
            shown = box->text();
            box->accept();
        });
        DropFile("highlife.rle", keys);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 3000));
        EXPECT_TRUE(shown.contains("\"B36/S23:T9,9\"")) << shown.toStdString();
        EXPECT_EQ(LiveCells(), 1);
        EXPECT_EQ(Window->Game().Size(), (TSize{100, 100}));
        EXPECT_FALSE(Window->Options().IsWrapping);
    }
}

TEST_F(DropTest, OnlyOneLocalPatternFileIsTaken)
{
    QDir(Files.path()).mkdir("folder.rle");
    for (const char* name : {"a.RLE", "a.cells", "a.bmp", "a.txt", "a"})
        WriteFile(name, "x = 1, y = 1\no!\n");
    struct TCase
    {
        QList<QUrl> urls;
        bool taken;
    };
    const TCase cases[] = {
        {{QUrl::fromLocalFile(PathOf("a.RLE"))}, true},
        {{QUrl::fromLocalFile(PathOf("a.cells"))}, true},
        {{QUrl::fromLocalFile(PathOf("a.bmp"))}, true},
        {{QUrl::fromLocalFile(PathOf("a.txt"))}, false},
        {{QUrl::fromLocalFile(PathOf("a"))}, false},
        {{QUrl::fromLocalFile(PathOf("folder.rle"))}, false},
        {{QUrl("https://example.org/a.rle")}, false},
        {{QUrl::fromLocalFile(PathOf("a.RLE")), QUrl::fromLocalFile(PathOf("a.cells"))}, false},
        {{}, false},
    };
    for (const TCase& c : cases) {
        const auto data = UrlsOf(c.urls);
        EXPECT_EQ(Enter(*data), c.taken) << c.urls.value(0).toString().toStdString();
    }

    // A refused drop changes nothing and shows no message.
    SetCells({{4, 4}});
    for (const TCase& c : cases) {
        if (c.taken)
            continue;
        EXPECT_FALSE(Drop(*UrlsOf(c.urls))) << c.urls.value(0).toString().toStdString();
    }
    QMimeData text;
    text.setText("x = 1, y = 1\no!\n");
    EXPECT_FALSE(Enter(text));
    EXPECT_FALSE(Drop(text));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(LiveCells(), 1);
    EXPECT_EQ(Window->Game().Size(), (TSize{100, 100}));
}

TEST_F(DropTest, FileDialogsOfferRleFiles)
{
    const QStringList filters = {"Cell Files (*.cells *.bmp *.rle)", "RLE Files (*.rle)"};
    EXPECT_EQ(Window->OpenDialog->nameFilters(), filters + QStringList{"All files (*)"});
    EXPECT_EQ(Window->SaveDialog->nameFilters(), filters);
}
