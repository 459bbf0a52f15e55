/*
 * Works TTextDialog with key presses and mouse clicks and checks what reaches the caller. Execute
 * does not return until the dialog closes, so the actions are handed to WhenModal beforehand and
 * the results are compared afterwards. The second test shows the form directly and compares its
 * controls with fixed pixel positions.
 */
#include "DialogFixture.h"
#include "settings/TextDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using TextDialogTest = DialogTest;

TEST_F(TextDialogTest, ExecuteShowsTheValuesAndReturnsThemOnlyOnOk)
{
    enum TClose { Ok, Enter, Cancel, Escape };
    struct Case
    {
        const char* Name;
        bool CenteredBefore;
        const char* Typed; // nullptr: the edit is left alone
        bool Toggle;
        TClose Close;
        bool Result;
        const char* Text;
        bool Centered;
    };
    // In the Cancel and Escape rows the dialog is edited first, yet the expected text and tick are
    // those from before: the caller's variables change on confirmation alone.
    const Case Cases[] = {
        {"Ok unchanged", true, nullptr, false, Ok, true, "Veltrix", true},
        {"typed text and ticked box", false, "Glider", true, Ok, true, "Glider", true},
        {"box cleared", true, nullptr, true, Ok, true, "Veltrix", false},
        {"blanks are kept", false, "  Hi  ", false, Ok, true, "  Hi  ", false},
        {"Enter in the edit line confirms", false, "Glider", false, Enter, true, "Glider", false},
        {"empty line", false, "", false, Ok, true, "", false},
        {"Cancel after editing", false, "Other", true, Cancel, false, "Veltrix", false},
        {"Escape after editing", true, "Other", true, Escape, false, "Veltrix", true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        QString Text = "Veltrix";
        bool Centered = C.CenteredBefore;
        WhenModal<TTextDialog>([&C](TTextDialog* Dialog) {
            EXPECT_EQ(Dialog->Edit->text(), "Veltrix");
            EXPECT_EQ(Dialog->CheckBoxCentered->isChecked(), C.CenteredBefore);
            if (C.Typed) {
                // Select all and delete first, so the typed text replaces the old one. With an
                // empty Typed this leaves the line empty, while nullptr skips the step.
                QTest::keyClick(Dialog->Edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(Dialog->Edit, Qt::Key_Delete);
                QTest::keyClicks(Dialog->Edit, C.Typed);
            }
            if (C.Toggle)
                QTest::mouseClick(Dialog->CheckBoxCentered, Qt::LeftButton);
            if (C.Close == Enter)
                QTest::keyClick(Dialog->Edit, Qt::Key_Return);
            else if (C.Close == Escape)
                QTest::keyClick(Dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(C.Close == Ok ? Dialog->ButtonOk : Dialog->ButtonCancel,
                                  Qt::LeftButton);
        });
        EXPECT_EQ(TTextDialog::Execute(Text, Centered), C.Result);
        EXPECT_EQ(Text, C.Text);
        EXPECT_EQ(Centered, C.Centered);
    }
    EXPECT_TRUE(Stored("TextDialog/Left").has_value());
}

TEST_F(TextDialogTest, TheFormPlacesItsControlsAsDesigned)
{
    TTextDialog Dialog(nullptr);
    Dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(Dialog.windowTitle(), "Text");
    EXPECT_EQ(Dialog.size(), QSize(316, 97));
    struct Case
    {
        const QWidget* Control;
        QString Caption;
        QRect Geometry;
    };
    const Case Cases[] = {
        {Dialog.Edit, QString(), {8, 8, 298, 22}},
        {Dialog.CheckBoxCentered, "&Centered", {8, 33, 97, 17}},
        {Dialog.ButtonOk, "Ok", {150, 65, 75, 25}},
        {Dialog.ButtonCancel, "Cancel", {231, 65, 75, 25}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Control->objectName().toStdString());
        // mapTo gives the position within the dialog even if the control sits inside another
        // widget.
        EXPECT_EQ(C.Control->mapTo(&Dialog, QPoint(0, 0)), C.Geometry.topLeft());
        EXPECT_EQ(C.Control->size(), C.Geometry.size());
        // The edit line is no button, so its empty caption is not compared; the check box is one
        // and is.
        if (const auto* Button = qobject_cast<const QAbstractButton*>(C.Control)) {
            EXPECT_EQ(Button->text(), C.Caption);
        }
    }
}
