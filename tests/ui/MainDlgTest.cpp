#include "core/Progress.h"
#include "tests/core/CellPicture.h"
#include "tests/ui/WindowFixture.h"
#include "ui/Document.h"
#include "ui/FieldView.h"
#include "ui/LongWork.h"
#include "ui/ScrollBox.h"
#include "ui/VisualStyle.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolTip>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <chrono>
#include <future>
#include <random>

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
    // The designed 29 and Undo and Redo.
    EXPECT_EQ(actions.size(), 31);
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
    // Values left as they were at start-up are not written: another copy may have changed them.
    EXPECT_FALSE(StoredValue("Options/SizeX").isValid());
    EXPECT_FALSE(StoredValue("Tools/Text").isValid());
    EXPECT_EQ(StoredValue("MainDialog/Width").toString(), "700");
    EXPECT_EQ(StoredValue("MainDialog/Height").toString(), "500");

    auto window = OpenWindow();
    EXPECT_FALSE(window->ActionRaster->isChecked());
    EXPECT_EQ(window->TrackBarSpeed->value(), 3);
    EXPECT_EQ(window->Timer->interval(), 400);
    EXPECT_EQ(window->ScrollBox->ContentSize(), (TPixelPoint{1000, 1000}));
    EXPECT_EQ(window->size(), QSize(700, 500));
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
    EXPECT_EQ(at(3, 1), grid); // last column of cell 0
    EXPECT_EQ(at(1, 3), grid); // last row of cell 0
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

TEST_F(WindowTest, SelectionFrameIsDrawnAtEveryCellSize)
{
    // Frame pixels are the white cells inverted by the silver pen.
    const QRgb frame = 0xFFFFFF ^ 0xC0C0C0;
    struct Case
    {
        const char* cellSize;
        const char* isRaster;
        TRect selection;
        QRect drawn; // the pixels the frame covers
        int pixels;  // how many of them: the outline only
    };
    const Case cases[] = {
        {"1", "1", {3, 4, 4, 5}, {3, 4, 1, 1}, 1}, // no grid at one pixel per cell
        {"1", "0", {3, 4, 4, 14}, {3, 4, 1, 10}, 10},
        {"1", "0", {3, 4, 5, 14}, {3, 4, 2, 10}, 20},
        {"1", "0", {3, 4, 6, 7}, {3, 4, 3, 3}, 8},
        {"2", "1", {3, 4, 4, 5}, {6, 8, 1, 1}, 1}, // inside the grid lines
        {"2", "0", {3, 4, 4, 5}, {6, 8, 2, 2}, 4},
        {"8", "0", {3, 4, 4, 5}, {24, 32, 8, 8}, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cellSize) + " px, grid " + c.isRaster);
        Store("Options/CellSize", c.cellSize);
        Store("Options/IsRaster", c.isRaster);
        auto window = OpenWindow();
        window->SetSelection(c.selection);
        window->SetMode(dmSelect);
        const QImage image = window->PaintBox->grab().toImage();
        QRect drawn;
        int pixels = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == frame) {
                    drawn |= QRect(x, y, 1, 1);
                    ++pixels;
                }
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(pixels, c.pixels);
    }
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

TEST_F(WindowTest, CtrlWheelZoomsWithoutScrolling)
{
    Store("Options/CellSize", "22");
    auto window = OpenWindow();
    QScrollBar* bar = window->ScrollBox->verticalScrollBar();
    bar->setValue(600);
    ASSERT_EQ(bar->value(), 600);
    Wheel(*window, -120, Qt::ControlModifier);
    EXPECT_EQ(window->Options().CellSize, 19);
    EXPECT_EQ(bar->value(), 600);
    // Without Ctrl the wheel still scrolls.
    Wheel(*window, -120, Qt::NoModifier);
    EXPECT_GT(bar->value(), 600);
}

TEST_F(WindowTest, FieldSizePanelGrowsToItsText)
{
    struct Case
    {
        const char* width;
        const char* height;
        const char* text;
    };
    for (const Case& c : {Case{"100", "100", "100x100"}, Case{"2000", "2000", "2000x2000"},
                          Case{"10000", "1000", "10000x1000"}}) {
        SCOPED_TRACE(c.text);
        Store("Options/SizeX", c.width);
        Store("Options/SizeY", c.height);
        auto window = OpenWindow();
        QApplication::processEvents(); // the status bar lays out its panels later
        QLabel* panel = window->StatusPanels[0];
        EXPECT_EQ(panel->text(), c.text);
        // The design width at least, and room for the whole text with some air on both sides.
        EXPECT_GE(panel->width(), 70);
        const int text = panel->fontMetrics().horizontalAdvance(panel->text());
        EXPECT_GE(panel->width() - 2 * panel->frameWidth() - text, 6);
        if (panel->width() > 70) {
            EXPECT_EQ(panel->width(), panel->sizeHint().width());
        }
    }
}

TEST_F(WindowTest, CounterPanelsGrowToTheirNumbers)
{
    Store("Options/SizeX", "3000");
    Store("Options/SizeY", "3000");
    auto window = OpenWindow();
    std::mt19937 random(5);
    TGame& game = window->Game();
    for (int y = 0; y < game.Height(); ++y)
        for (int x = 0; x < game.Width(); ++x)
            game.SetCellState(x, y, random() % 2);
    // A counter far on, as a long run leaves it.
    window->Document->Change(QString(), TChangeScope::State(),
                             [](TDocumentEdit& Edit) { Edit.State().StepCount = 12345677; });
    window->ActionStep->trigger();
    QApplication::processEvents(); // the status bar lays out its panels later
    struct Case
    {
        int panel;
        QString text;
    };
    const Case cases[] = {{1, "12345678"}, {2, QString::number(game.ActiveCells())}};
    ASSERT_GE(cases[1].text.size(), 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        QLabel* panel = window->StatusPanels[c.panel];
        EXPECT_EQ(panel->text(), c.text);
        // The design width at least, and room for the whole number with some air on both sides.
        EXPECT_GE(panel->width(), 50);
        const int text = panel->fontMetrics().horizontalAdvance(panel->text());
        EXPECT_GE(panel->width() - 2 * panel->frameWidth() - text, 6);
    }
    // Small numbers keep the design width.
    window->ActionNew->trigger();
    window->ActionStep->trigger();
    QApplication::processEvents();
    EXPECT_EQ(window->StatusPanels[2]->text(), "0");
    EXPECT_EQ(window->StatusPanels[2]->width(), 50);
}

TEST_F(WindowTest, PopulationPanelGroupsItsThousandsAndGrowsToItsText)
{
    Store("Options/SizeX", "2000");
    Store("Options/SizeY", "2000");
    auto window = OpenWindow();
    QLabel* panel = window->StatusPanels[3];
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->text() == "Population 0"; }, 5000))
        << panel->text().toStdString();
    TGame& game = window->Document->UnrecordedGame();
    for (int i = 0; i < 1234567; ++i)
        game.SetCellState(i % 2000, i / 2000, 1);
    window->PaintBox->Redraw();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->text() == "Population 1 234 567"; }, 5000))
        << panel->text().toStdString();
    QApplication::processEvents(); // the status bar lays out its panels later
    const int text = panel->fontMetrics().horizontalAdvance(panel->text());
    EXPECT_GE(panel->width() - text, 6);
    EXPECT_FALSE(panel->toolTip().isEmpty());
}

TEST_F(WindowTest, NoContextMenuHidesTheToolBar)
{
    auto window = OpenWindow();
    bool menuShown = false;
    // Should a menu open, it runs its own loop: close it, so that the test goes on.
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&menuShown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    closer.start();
    for (QWidget* target :
         {static_cast<QWidget*>(window->ToolBar), static_cast<QWidget*>(window->menuBar())}) {
        SCOPED_TRACE(target->objectName().toStdString());
        const QPoint at(target->width() - 5, target->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        QApplication::processEvents();
    }
    EXPECT_FALSE(menuShown);
    EXPECT_TRUE(window->ToolBar->isVisible());
}

TEST_F(WindowTest, ToolButtonsShowTheHintAndNothingWithoutOne)
{
    auto window = OpenWindow();
    struct Case
    {
        QAction* action;
        QString tip; // empty: no tool tip shows
    };
    const Case cases[] = {
        {window->ActionNew, "Clear the field"},
        {window->ActionRaster, "Shows/hides the grid"},
        {window->ActionDeleteSelection, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        QToolTip::hideText(); // the tip fades out
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
        QWidget* button = window->ToolBar->widgetForAction(c.action);
        ASSERT_NE(button, nullptr);
        const QPoint at = button->rect().center();
        QHelpEvent event(QEvent::ToolTip, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &event);
        EXPECT_EQ(QToolTip::isVisible(), !c.tip.isEmpty());
        if (!c.tip.isEmpty()) {
            EXPECT_EQ(QToolTip::text(), c.tip);
        }
    }
    QToolTip::hideText();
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

namespace {

// The main window under the program's visual style; the application's look is put back after.
class StyledWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        FStyleName = QApplication::style()->name();
        FPalette = QApplication::palette();
        FSheet = qApp->styleSheet();
        QString error;
        ASSERT_TRUE(ApplyVisualStyle(*qApp, "Iceberg Classico", error)) << error.toStdString();
    }

    void TearDown() override
    {
        QApplication::setStyle(FStyleName);
        QApplication::setPalette(FPalette);
        qApp->setStyleSheet(FSheet);
        WindowTest::TearDown();
    }

private:
    QString FStyleName;
    QPalette FPalette;
    QString FSheet;
};

// Whether the strip left of the entry's caption, where a check mark stands, holds a pixel as
// dark as text.
bool ShowsCheckMark(QMenu& Menu, QAction* Action)
{
    const QImage image = Menu.grab().toImage();
    const QRect entry = Menu.actionGeometry(Action);
    for (int y = entry.top(); y <= entry.bottom(); ++y)
        for (int x = entry.left(); x < entry.left() + 24; ++x)
            if (image.pixelColor(x, y).lightness() < 100)
                return true;
    return false;
}

} // namespace

TEST_F(StyledWindowTest, CheckedMenuEntriesShowACheckMark)
{
    auto window = OpenWindow();
    for (QAction* action : {window->ActionRaster, window->ActionFilm}) {
        SCOPED_TRACE(action->objectName().toStdString());
        QMenu* menu = nullptr;
        for (QAction* top : window->menuBar()->actions())
            if (top->menu() && top->menu()->actions().contains(action))
                menu = top->menu();
        ASSERT_NE(menu, nullptr);
        menu->ensurePolished();
        menu->adjustSize();
        action->setChecked(true);
        EXPECT_TRUE(ShowsCheckMark(*menu, action));
        action->setChecked(false);
        EXPECT_FALSE(ShowsCheckMark(*menu, action));
    }
    // The grid's tool button shows its state pressed.
    window->SetIsRaster(true);
    auto* button =
        qobject_cast<QToolButton*>(window->ToolBar->widgetForAction(window->ActionRaster));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isChecked());
}

// On a huge field the generations of a run are computed off the window's thread; the run gives
// the same generations as steps on the window's thread, stops, undoes and waits for long work as
// any run does.
TEST_F(WindowTest, ARunOffTheWindowsThreadGivesTheSameGenerations)
{
    const int64_t savedCells = TMainDialog::BackgroundStepCells();
    TMainDialog::SetBackgroundStepCells(1);
    const auto restore = qScopeGuard([&] { TMainDialog::SetBackgroundStepCells(savedCells); });
    Store("Options/Speed", "10");
    auto window = OpenWindow();
    TGame expected;
    expected.SetSize(window->Game().Size());
    for (TPoint c :
         {TPoint{50, 49}, TPoint{51, 49}, TPoint{49, 50}, TPoint{50, 50}, TPoint{50, 51}}) {
        window->Game().SetCellState(c.X, c.Y, 1); // an R-pentomino
        expected.SetCellState(c.X, c.Y, 1);
    }
    const std::vector<uint8_t> start = CellsOf(window->Game());

    window->ActionStartStop->trigger();
    EXPECT_TRUE(window->Document->ChangingInBackground());
    // Stopped and started again before its one generation ended: that generation is the first
    // run, and the timer waits for the generation the second run computes.
    window->ActionStartStop->trigger();
    EXPECT_FALSE(window->Running());
    window->ActionStartStop->trigger();
    EXPECT_TRUE(window->Document->ChangingInBackground());
    EXPECT_FALSE(window->Timer->isActive());
    const int firstRun = 1;
    // Long work meanwhile (showing its progress, which lets the generation's end arrive) makes
    // the run wait, and the run goes on after it.
    {
        const int savedDelay = TLongWork::ShowDelayMs();
        const qint64 savedGranularity = ProgressGranularity();
        TLongWork::SetShowDelayMs(0);
        SetProgressGranularity(1);
        window->ActionSelectAll->trigger();
        window->ActionTransHorz->trigger();
        window->ActionTransHorz->trigger();
        TLongWork::SetShowDelayMs(savedDelay);
        SetProgressGranularity(savedGranularity);
    }
    const int afterWork = window->StepCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->StepCount() >= afterWork + 10; }, 10000));
    window->ActionStartStop->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Document->ChangingInBackground(); }, 10000));

    const int steps = window->StepCount();
    for (int g = 0; g < firstRun + steps; ++g) {
        expected.Pass1();
        expected.Pass2();
    }
    EXPECT_EQ(CellsOf(window->Game()), CellsOf(expected));
    EXPECT_EQ(Panel(*window, 1), QString::number(steps));
    window->ActionUndo->trigger(); // the second run, back to the counter of the first
    EXPECT_EQ(window->StepCount(), firstRun);
    window->ActionUndo->trigger(); // the first
    EXPECT_EQ(window->StepCount(), 0);
    EXPECT_EQ(CellsOf(window->Game()), start);
}

// A paint while a generation is computed off the window's thread does not wait for it: the view
// shows the cells it showed last, scrolled and zoomed as it is now, and the field as it is once
// the generation has ended.
TEST_F(WindowTest, APaintDuringAGenerationOffTheWindowsThreadShowsTheCellsShownBefore)
{
    Store("Options/SizeX", "200");
    Store("Options/SizeY", "200");
    auto window = OpenWindow();
    for (int y = 10; y < 12; ++y)
        for (int x = 10; x < 12; ++x)
            window->Game().SetCellState(x, y, 1); // a block
    const int cs = window->ScrollBox->ContentSize().X / 200;
    const QRgb dead = PixelAt(*window, 150 * cs / 2, 3 * cs / 2);
    ASSERT_NE(PixelAt(*window, 10 * cs + cs / 2, 10 * cs + cs / 2), dead);

    window->Document->Change("Run", TChangeScope::Run(), [](TDocumentEdit&) {});
    window->PaintBox->SetRunning(true);
    std::promise<void> written, release;
    std::shared_future<void> released = release.get_future().share();
    window->Document->ChangeInBackground(
        [&](TDocumentEdit& Edit) {
            for (int y = 10; y < 12; ++y)
                for (int x = 10; x < 12; ++x)
                    Edit.Game().SetCellState(x, y, 0);
            written.set_value();
            released.wait_for(std::chrono::seconds(10)); // a paint that waited fails below
            return true;
        },
        [](std::future<bool>& Result) { Result.get(); });
    bool releasedAlready = false;
    const auto finish = qScopeGuard([&] {
        if (!releasedAlready)
            release.set_value();
        window->Document->FinishChangeInBackground();
        window->PaintBox->SetRunning(false);
        window->Document->EndRun();
    });
    ASSERT_EQ(written.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

    EXPECT_NE(PixelAt(*window, 10 * cs + cs / 2, 10 * cs + cs / 2), dead);
    window->ActionZoomIn->trigger();
    const int zoomed = window->ScrollBox->ContentSize().X / 200;
    ASSERT_GT(zoomed, cs);
    window->ScrollBox->verticalScrollBar()->setValue(5 * zoomed);
    EXPECT_NE(PixelAt(*window, 11 * zoomed + zoomed / 2, 6 * zoomed + zoomed / 2), dead);
    EXPECT_EQ(PixelAt(*window, 12 * zoomed + zoomed / 2, 6 * zoomed + zoomed / 2), dead);
    EXPECT_TRUE(window->Document->ChangingInBackground());

    release.set_value();
    releasedAlready = true;
    window->Document->FinishChangeInBackground();
    EXPECT_EQ(PixelAt(*window, 11 * zoomed + zoomed / 2, 6 * zoomed + zoomed / 2), dead);
}
