// Entry point of the test programs that open widgets and dialogs: an application object exists
// before any test runs, and no dialog is ever left waiting for a person. Without a display they
// run on the offscreen platform.

#include "tests/ModalDialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    InstallModalDialogGuard();
    return RUN_ALL_TESTS();
}
