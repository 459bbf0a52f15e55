#include "tests/ui/WindowFixture.h"
#include "ui/PaintBox.h"
#include "ui/ScrollBox.h"
#include "ui/VisualStyle.h"

#include <QAction>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

TEST_F(WindowTest, FirstStartShowsAnEmptyDefaultField)
{
    auto window = OpenWindow();
    EXPECT_EQ(window->windowTitle(), "Morvane");
    EXPECT_EQ(Panel(*window, 0), "100x100");
    EXPECT_EQ(Panel(*window, 1), "");
    EXPECT_EQ(Panel(*window, 2), "");
    EXPECT_TRUE(window->ActionPenMode->isChecked());
    EXPECT_FALSE(window->ActionSelectMode->isChecked());
    EXPECT_TRUE(window->ActionRaster->isChecked());
    EXPECT_EQ(window->ActionStartStop->text(), "Start");
    EXPECT_TRUE(window->ActionStep->isEnabled());
    EXPECT_EQ(window->Selection(), (TRect{-1, -1, -1, -1}));
    // The client area below the menu bar has its design size.
    EXPECT_EQ(window->width(), 819);
    EXPECT_EQ(window->height() - window->menuBar()->height(), 579);
    // The default speed of 50 is applied as 10.
    EXPECT_EQ(window->TrackBarSpeed->value(), 10);
    EXPECT_EQ(window->Timer->interval(), 1);
    EXPECT_EQ(window->ScrollBox->ContentSize(), (TPixelPoint{800, 800}));
}

TEST_F(WindowTest, EveryActionHasANamePictureAndCategory)
{
    auto window = OpenWindow();
    const QList<QAction*> actions = window->findChildren<QAction*>(QRegularExpression("^Action"));
    EXPECT_EQ(actions.size(), 29);
    for (QAction* action : actions) {
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
        EXPECT_FALSE(action->property("category").toString().isEmpty())
            << action->objectName().toStdString();
    }
    QStringList menus;
    for (QAction* menu : window->menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList{"File", "Edit", "View", "Tools", "Run", "Help"}));
}

TEST_F(WindowTest, SettingsAndPlacementAreStoredAtCloseAndRestored)
{
    {
        auto window = OpenWindow();
        window->ActionRaster->trigger();
        window->ActionZoomIn->trigger();
        window->TrackBarSpeed->setValue(3);
        window->move(40, 30);
        window->resize(700, 500);
        window->close();
    }
    EXPECT_EQ(StoredValue("Options/IsRaster").toString(), "0");
    EXPECT_EQ(StoredValue("Options/CellSize").toString(), "10");
    EXPECT_EQ(StoredValue("Options/Speed").toString(), "3");
    EXPECT_EQ(StoredValue("Options/SizeX").toString(), "100");
    EXPECT_EQ(StoredValue("Tools/Text").toString(), "Veltrix");
    EXPECT_EQ(StoredValue("MainDialog/Width").toString(), "700");
    EXPECT_EQ(StoredValue("MainDialog/Height").toString(), "500");

    auto window = OpenWindow();
    EXPECT_FALSE(window->ActionRaster->isChecked());
    EXPECT_EQ(window->TrackBarSpeed->value(), 3);
    EXPECT_EQ(window->Timer->interval(), 400);
    EXPECT_EQ(window->ScrollBox->ContentSize(), (TPixelPoint{1000, 1000}));
    EXPECT_EQ(window->size(), QSize(700, 500));
}

TEST_F(WindowTest, StoredCellSizeBelowOneIsTakenAsOne)
{
    Store("Options/CellSize", "0");
    auto window = OpenWindow();
    EXPECT_EQ(window->ScrollBox->ContentSize(), (TPixelPoint{100, 100}));
}

TEST_F(WindowTest, ZoomStepsGrowWithTheCellSize)
{
    Store("Options/CellSize", "1");
    auto window = OpenWindow();
    QList<qint64> upward;
    for (int i = 0; i < 13; ++i) {
        window->ActionZoomIn->trigger();
        upward << window->ScrollBox->ContentSize().X / 100;
    }
    EXPECT_EQ(upward, (QList<qint64>{2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 19, 22}));
    window->ActionZoomOut->trigger(); // 22 -> 19
    window->ActionZoomOut->trigger(); // 19 -> 16
    QList<qint64> downward;
    for (int i = 0; i < 10; ++i) {
        window->ActionZoomOut->trigger();
        downward << window->ScrollBox->ContentSize().X / 100;
    }
    EXPECT_EQ(downward, (QList<qint64>{13, 11, 9, 7, 6, 5, 4, 3, 2, 1}));
    window->ActionZoomOut->trigger();
    EXPECT_EQ(window->ScrollBox->ContentSize().X, 100);
}

namespace {

QRgb PixelAt(TMainDialog& Window, int x, int y)
{
    return Window.PaintBox->grab().toImage().pixel(x, y) & 0xFFFFFF;
}

} // namespace

TEST_F(WindowTest, GridAndPitchMarksAreDrawnOverTheCells)
{
    Store("Options/SizeX", "25");
    Store("Options/SizeY", "25");
    Store("Options/CellSize", "4");
    Store("Options/IsPitch", "1");
    auto window = OpenWindow();
    const QImage image = window->PaintBox->grab().toImage();
    ASSERT_EQ(image.size(), QSize(100, 100));
    auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    const QRgb white = 0xFFFFFF, grid = 0xC0C0C0, pitch = 0x909090;
    EXPECT_EQ(at(1, 1), white);
    EXPECT_EQ(at(3, 1), grid);  // last column of cell 0
    EXPECT_EQ(at(1, 3), grid);  // last row of cell 0
    EXPECT_EQ(at(99, 50), grid);
    EXPECT_EQ(at(50, 99), grid);
    EXPECT_EQ(at(39, 39), pitch); // centre of the mark at the crossing (39, 39)
    EXPECT_EQ(at(39, 35), pitch); // the arms reach cs pixels from the centre, along grid lines
    EXPECT_EQ(at(39, 34), grid);
    EXPECT_EQ(at(43, 39), pitch);
    EXPECT_EQ(at(44, 39), grid);
    EXPECT_EQ(at(39, 44), grid);
    EXPECT_EQ(at(10, 39), grid);
    // Marks on row 0 and column 0 are centred just outside: only their lower or right arm shows.
    EXPECT_EQ(at(39, 3), pitch);
    EXPECT_EQ(at(39, 4), grid);
    EXPECT_EQ(at(3, 39), pitch);
    EXPECT_EQ(at(4, 39), grid);
}

TEST_F(WindowTest, NoGridBelowTwoPixelsAndNoPitchBelowThree)
{
    struct Case
    {
        const char* cellSize;
        QRgb lastColumnPixel;
        QRgb pitchArmPixel;
    };
    for (const Case c : {Case{"1", 0xFFFFFF, 0xFFFFFF}, Case{"2", 0xC0C0C0, 0xC0C0C0},
                         Case{"3", 0xC0C0C0, 0x909090}}) {
        Store("Options/CellSize", c.cellSize);
        Store("Options/IsPitch", "1");
        auto window = OpenWindow();
        const int cs = QString(c.cellSize).toInt();
        EXPECT_EQ(PixelAt(*window, 10 * cs + cs - 1, 1), c.lastColumnPixel) << c.cellSize;
        // Just below the top edge on the arm of the pitch mark of column 10, row 0: on the grid
        // line, so it shows the grid colour where no mark is drawn.
        EXPECT_EQ(PixelAt(*window, 10 * cs - 1, cs - 1 > 0 ? cs - 2 : 0), c.pitchArmPixel)
            << c.cellSize;
    }
}

TEST_F(WindowTest, SelectionFrameIsAnXorOutlineInsideTheGridLine)
{
    auto window = OpenWindow();
    window->SetSelection({3, 4, 4, 5});
    window->SetMode(dmSelect);
    const QImage image = window->PaintBox->grab().toImage();
    auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    const QRgb frame = 0xFFFFFF ^ 0xC0C0C0;
    for (int x = 24; x <= 30; ++x) {
        EXPECT_EQ(at(x, 32), frame) << x;
        EXPECT_EQ(at(x, 38), frame) << x;
    }
    for (int y = 32; y <= 38; ++y) {
        EXPECT_EQ(at(24, y), frame) << y;
        EXPECT_EQ(at(30, y), frame) << y;
    }
    EXPECT_EQ(at(27, 35), 0xFFFFFFu);
    EXPECT_EQ(at(31, 35), 0xC0C0C0u); // the grid line itself is untouched

    window->SetMode(dmPen); // another tool hides the frame
    EXPECT_EQ(PixelAt(*window, 24, 32), 0xFFFFFFu);
}

TEST_F(WindowTest, StepsCountGenerationsAndShowChangedCells)
{
    auto window = OpenWindow();
    for (int x : {10, 11, 12})
        window->Game().SetCellState(x, 10, 1);
    window->ActionStep->trigger();
    EXPECT_EQ(Panel(*window, 1), "1");
    EXPECT_EQ(Panel(*window, 2), "4");
    EXPECT_EQ(window->Game().GetCellState(11, 9), 1);
    window->ActionStep->trigger();
    EXPECT_EQ(Panel(*window, 1), "2");
}

TEST_F(WindowTest, ShowingPassOneTakesTwoStepsPerGeneration)
{
    Store("Options/ShowPass1", "1");
    auto window = OpenWindow();
    for (int x : {10, 11, 12})
        window->Game().SetCellState(x, 10, 1);
    window->ActionStep->trigger();
    EXPECT_TRUE(window->Game().Pending());
    EXPECT_EQ(window->Game().GetCellState(11, 9), 3);
    EXPECT_EQ(Panel(*window, 1), "");
    window->ActionStep->trigger();
    EXPECT_FALSE(window->Game().Pending());
    EXPECT_EQ(Panel(*window, 1), "1");
}

TEST_F(WindowTest, RunStopsByItselfOnADeadField)
{
    auto window = OpenWindow();
    window->ActionStartStop->trigger();
    EXPECT_FALSE(window->Running());
    EXPECT_EQ(Panel(*window, 1), "1");
    EXPECT_EQ(Panel(*window, 2), "0");
    EXPECT_EQ(window->ActionStartStop->text(), "Start");
    EXPECT_TRUE(window->ActionStep->isEnabled());
}

TEST_F(WindowTest, RunGoesOnUntilStoppedAndSpeedZeroStopsIt)
{
    Store("Options/Speed", "9");
    auto window = OpenWindow();
    for (int x : {10, 11, 12}) // a blinker never dies
        window->Game().SetCellState(x, 10, 1);
    window->ActionStartStop->trigger();
    EXPECT_TRUE(window->Running());
    EXPECT_EQ(window->ActionStartStop->text(), "Stop");
    EXPECT_FALSE(window->ActionStep->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->StepCount() >= 5; }, 5000));
    window->TrackBarSpeed->setValue(0);
    EXPECT_FALSE(window->Running());
    EXPECT_TRUE(window->ActionStep->isEnabled());
    const int steps = window->StepCount();
    QTest::qWait(50);
    EXPECT_EQ(window->StepCount(), steps);

    // Starting again at speed 0 runs at the interval last applied; panel 1 starts over.
    window->ActionStartStop->trigger();
    EXPECT_TRUE(window->Running());
    EXPECT_EQ(window->Timer->interval(), 5);
    EXPECT_EQ(Panel(*window, 1), "1");
    window->ActionStartStop->trigger();
}

TEST_F(WindowTest, DeleteKeyAloneDeletesTheSelection)
{
    auto window = OpenWindow();
    QSignalSpy deletes(window->ActionDelete, &QAction::triggered);
    for (Qt::KeyboardModifiers modifiers :
         {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        QTest::keyClick(window.get(), Qt::Key_Delete, modifiers);
    EXPECT_EQ(deletes.count(), 0);
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_EQ(deletes.count(), 1);
}

namespace {

void Wheel(TMainDialog& Window, int Delta, Qt::KeyboardModifiers Modifiers, bool Vertical = true)
{
    QWidget* viewport = Window.ScrollBox->viewport();
    const QPointF at(10, 10);
    const QPoint angle = Vertical ? QPoint(0, Delta) : QPoint(Delta, 0);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

TEST_F(WindowTest, CtrlWheelZoomsOneStepPerEvent)
{
    auto window = OpenWindow();
    Wheel(*window, 360, Qt::ControlModifier); // a large delta is still one step
    EXPECT_EQ(window->ScrollBox->ContentSize().X, 1000);
    Wheel(*window, -120, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(window->ScrollBox->ContentSize().X, 800);
    Wheel(*window, 120, Qt::ControlModifier | Qt::ShiftModifier);
    Wheel(*window, 120, Qt::NoModifier);
    Wheel(*window, 120, Qt::ControlModifier, false);
    EXPECT_EQ(window->ScrollBox->ContentSize().X, 800);
}

TEST_F(WindowTest, SmallFieldIsCentredInTheScrollBox)
{
    Store("Options/SizeX", "10");
    Store("Options/SizeY", "10");
    auto window = OpenWindow();
    auto centred = [&](int side) {
        const QSize visible = window->ScrollBox->viewport()->size();
        return QPoint((visible.width() - side) / 2, (visible.height() - side) / 2);
    };
    EXPECT_EQ(window->PaintBox->pos(), centred(80));
    // Around the field the scroll box shows the style's background colour.
    const QImage around = window->ScrollBox->viewport()->grab().toImage();
    EXPECT_EQ(around.pixelColor(2, 2), VisualStyleBackgroundColor());
    window->ActionZoomIn->trigger();
    EXPECT_EQ(window->PaintBox->pos(), centred(100));
    window->ActionZoomOut->trigger();
    EXPECT_EQ(window->PaintBox->pos(), centred(80));
}

TEST_F(WindowTest, ZoomKeepsTheScrollPositionOfALargeField)
{
    auto window = OpenWindow();
    window->ActionZoomIn->trigger(); // 1000 x 1000 pixels: larger than the window both ways
    window->ScrollBox->horizontalScrollBar()->setValue(100);
    window->ScrollBox->verticalScrollBar()->setValue(100);
    window->ActionZoomIn->trigger();
    EXPECT_EQ(window->ScrollBox->horizontalScrollBar()->value(), 100);
    EXPECT_EQ(window->ScrollBox->Origin(), (TPixelPoint{100, 100}));
}
