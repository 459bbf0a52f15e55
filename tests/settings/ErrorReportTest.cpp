#include "settings/ErrorReport.h"
#include "tests/ModalDialogs.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

// A report raised while no window of the program is active (a timer, a drop from another program)
// still opens over the main window, not in a corner of the screen.
TEST(ErrorReportTest, BoxIsCentredOnTheMainWindowWhenNoWindowIsActive)
{
    QMainWindow window;
    window.setGeometry(20, 20, 360, 240); // well away from the screen's centre
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(nullptr); // as when another program has the focus
    ASSERT_EQ(QApplication::activeWindow(), nullptr);

    QPoint boxCentre;
    QWidget* boxParent = nullptr;
    WhenModal<QMessageBox>([&](QMessageBox* Box) {
        boxParent = Box->parentWidget();
        boxCentre = Box->frameGeometry().center();
        Box->accept();
    });
    ReportError("Truncated file.");

    EXPECT_EQ(boxParent, &window);
    EXPECT_LE((boxCentre - window.frameGeometry().center()).manhattanLength(), 40);
}
