// The window's zoom and placement, with any numbers the settings file may hold. These tests also
// run in the sanitizer build, where an overflow aborts.

#include "tests/ui/WindowFixture.h"
#include "ui/ScrollBox.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <climits>

namespace {

class ZoomAndPlacementTest : public WindowTest
{
protected:
    // Opens the window and answers the message that start-up shows; returns its text.
    std::unique_ptr<TMainDialog> OpenWindowAnswering(QString& Message)
    {
        // Registered before the window opens, since the box can appear while start-up events are
        // still being processed. Message is captured by reference, so it must outlive the handler.
        WhenModal<QMessageBox>([&Message](QMessageBox* box) {
            Message = box->text();
            box->accept();
        });
        auto window = OpenWindow();
        // Allows a second beyond ModalDeadlineMs. An empty text would count as no message.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Message.isEmpty(); }, ModalDeadlineMs + 1000));
        return window;
    }

    static qint64 CellSize(const TMainDialog& Window)
    {
        // The content is the field's width in cells times the cell size, so the division gives
        // back the cell size whatever the field's width.
        return Window.ScrollBox->ContentSize().X / Window.Game().Width();
    }
};

} // namespace

TEST_F(ZoomAndPlacementTest, AStoredCellSizeOutsideItsRangeIsNamedAndTheDefaultUsed)
{
    struct TCase
    {
        const char* stored;
        qint64 cellSize;
        bool named;
    };
    // 0 and 4097 lie just outside the range; 1 and 4096 are its ends and are accepted without a
    // message.
    for (const TCase c : {TCase{"0", 8, true},
                          {"-3", 8, true},
                          {"2147483647", 8, true},
                          {"4097", 8, true},
                          {"1", 1, false},
                          {"4096", 4096, false}}) {
        SCOPED_TRACE(c.stored);
        Store("Options/CellSize", c.stored);
        QString message;
        auto window = c.named ? OpenWindowAnswering(message) : OpenWindow();
        EXPECT_EQ(CellSize(*window), c.cellSize);
        // Where no message is expected, the test watches for a modal window for 200 ms and passes
        // when none comes.
        if (c.named)
            EXPECT_TRUE(message.contains(
                QString("Options\\CellSize (%1): Invalid cell size.").arg(c.stored)))
                << message.toStdString();
        else
            EXPECT_FALSE(QTest::qWaitFor([] { return QApplication::activeModalWidget(); }, 200));
        window->close();
    }
}

TEST_F(ZoomAndPlacementTest, ZoomInStopsAtTheLargestCellSize)
{
    // Zooming in from 4094 by a step of 3 would give 4097 and is held at 4096; the second zoom
    // stays there, and zooming out gives 4093.
    Store("Options/CellSize", QString::number(TGameOptions::MaxCellSize - 2));
    auto window = OpenWindow();
    QList<qint64> sizes;
    for (QAction* action : {window->ActionZoomIn, window->ActionZoomIn, window->ActionZoomOut}) {
        action->trigger();
        sizes << CellSize(*window);
    }
    const qint64 largest = TGameOptions::MaxCellSize;
    EXPECT_EQ(sizes, (QList<qint64>{largest, largest, largest - 3}));
}

TEST_F(ZoomAndPlacementTest, AStoredPlacementComesBackOnTheMonitorAtTheSizeTheWindowGets)
{
    struct TCase
    {
        const char* what;
        int left, top, width, height;
    };
    // In the last case the left edge plus the width, INT_MAX + 1, does not fit an int.
    const TCase cases[] = {
        {"no size, far off to the bottom right", 5000, 5000, 0, 0},
        {"negative size, off to the left", -5000, 300, -20, -20},
        {"one pixel at the ends of int", INT_MAX, INT_MIN, 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        Store("MainDialog/Left", QString::number(c.left));
        Store("MainDialog/Top", QString::number(c.top));
        Store("MainDialog/Width", QString::number(c.width));
        Store("MainDialog/Height", QString::number(c.height));
        auto window = OpenWindow();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        const QRect visible = area.intersected(frame);
        EXPECT_GE(window->y(), area.top());
        // Twice the visible part must reach the full size: a frame 800 pixels wide needs at least
        // 400 of them on the screen.
        EXPECT_GE(visible.width() * 2, frame.width());
        EXPECT_GE(visible.height() * 2, frame.height());
        // The stored widths 0, -20 and 1 must not shrink the window below its minimum.
        EXPECT_GE(window->width(), window->minimumSize().width());
        window->close();
    }
}
