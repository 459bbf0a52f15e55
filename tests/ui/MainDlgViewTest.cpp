// The field view at sizes far beyond what a widget can be, and the picture a run leaves on screen.

#include "settings/ColorFns.h"
#include "tests/ui/WindowFixture.h"
#include "ui/ScrollBox.h"

#include <QAction>
#include <QScreen>
#include <QScrollBar>

namespace {

QRgb SurfacePixel(TMainDialog& Window, QPoint At)
{
    return Window.PaintBox->grab().toImage().pixel(At) & 0xFFFFFF;
}

QRgb StateColor(const TMainDialog& Window, TCellState State)
{
    return ToQColor(Window.Game().Colors()[State]).rgb() & 0xFFFFFF;
}

void ScrollToTheEnd(TMainDialog& Window)
{
    for (QScrollBar* bar :
         {Window.ScrollBox->horizontalScrollBar(), Window.ScrollBox->verticalScrollBar()})
        bar->setValue(bar->maximum());
}

void ClickSurface(TMainDialog& Window, QPoint At)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, At, Window.PaintBox->mapToGlobal(QPointF(At)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(Window.PaintBox, &event);
    }
}

} // namespace

TEST_F(WindowTest, TheLastCellOfAHugeViewIsReachedByScrollingAndDrawnWithThePen)
{
    struct Case
    {
        int width, height, cellSize;
    };
    // Pixel extents beyond the widget limit, beyond 32 bits, and cells larger than the window.
    for (const Case c :
         {Case{300000000, 1, 8}, Case{3000, 2000, 3000}, Case{4, 3, TGameOptions::MaxCellSize}}) {
        const QString name = QString("%1x%2").arg(c.width).arg(c.height);
        SCOPED_TRACE(name.toStdString() + " at " + std::to_string(c.cellSize));
        Store("Options/SizeX", QString::number(c.width));
        Store("Options/SizeY", QString::number(c.height));
        Store("Options/CellSize", QString::number(c.cellSize));
        auto window = OpenWindow();
        EXPECT_EQ(Panel(*window, 0), name);
        EXPECT_EQ(window->ScrollBox->ContentSize(),
                  (TPixelPoint{qint64(c.width) * c.cellSize, qint64(c.height) * c.cellSize}));
        const QSize visible = window->ScrollBox->viewport()->size();
        const QSize surface = window->PaintBox->size();
        EXPECT_TRUE(surface.width() <= visible.width() && surface.height() <= visible.height());
        EXPECT_TRUE(!surface.isEmpty());

        ScrollToTheEnd(*window);
        // Inside the last cell, clear of the grid line along the field's right and bottom edges.
        const QPoint last(surface.width() - 3, surface.height() - 3);
        EXPECT_EQ(SurfacePixel(*window, last), StateColor(*window, csSpace));
        ClickSurface(*window, last);
        EXPECT_EQ(window->Game().GetCellState(c.width - 1, c.height - 1), csAlive);
        EXPECT_EQ(SurfacePixel(*window, last), StateColor(*window, csAlive));
        EXPECT_EQ(SurfacePixel(*window, {surface.width() - 1, last.y()}), 0xC0C0C0u);
        window->close();
    }
}

TEST_F(WindowTest, ALongFieldSizeIsShownWholeInItsPanel)
{
    Store("Options/SizeX", "300000000");
    Store("Options/SizeY", "1");
    auto window = OpenWindow();
    const QLabel* panel = window->StatusPanels[0];
    EXPECT_EQ(panel->text(), "300000000x1");
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()));
}

TEST_F(WindowTest, WhenARunStopsTheScreenShowsItsLastGeneration)
{
    Store("Options/Speed", "10");
    auto window = OpenWindow();
    // A diagonal of three cells leaves its middle cell alone after one generation, which dies in
    // the next; the generation after that changes nothing and stops the run. The steps come
    // faster than the screen's frames, so the last ones are painted only when the run stops.
    for (int i : {1, 2, 3})
        window->Game().SetCellState(i, i, 1);
    window->ActionStartStop->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Running(); }, 5000));
    QCoreApplication::processEvents();

    EXPECT_EQ(window->StepCount(), 3);
    const QPoint middle = window->PaintBox->mapTo(window.get(), QPoint(2 * 8 + 4, 2 * 8 + 4));
    const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
    EXPECT_EQ(screen.pixel(middle) & 0xFFFFFF, StateColor(*window, csSpace));
}

TEST_F(WindowTest, StoppingARunPaintsItsLastGenerationAtOnce)
{
    // A blinker's middle row, in columns 1 to 3 of row 2, stands upright in every odd generation.
    // The steps come every millisecond and the screen is repainted at most every 16: the last
    // generation is usually not yet painted when Stop comes, and Stop must paint it without
    // waiting for the next frame.
    Store("Options/Speed", "10");
    auto window = OpenWindow();
    for (int x : {1, 2, 3})
        window->Game().SetCellState(x, 2, 1);
    window->ActionStartStop->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->StepCount() >= 25; }, 5000));
    window->ActionStartStop->trigger();
    QCoreApplication::processEvents();

    const bool upright = window->StepCount() % 2 == 1;
    const QPoint top = window->PaintBox->mapTo(window.get(), QPoint(2 * 8 + 4, 1 * 8 + 4));
    const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
    EXPECT_EQ(screen.pixel(top) & 0xFFFFFF, StateColor(*window, upright ? csAlive : csSpace))
        << "after " << window->StepCount() << " generations";
}
