/*
 * Drives TCustomDialog through two small derived dialogs and checks when its hooks run, what
 * Execute answers and how the placement is kept. A modal Execute returns once the dialog has
 * closed, so the modal test queues its clicks and keys first, and they are delivered while Execute
 * is still running. The placement test stores numbers through the fixture's registry, shows and
 * closes a dialog, then reads back what reached the disk.
 */
#include "DialogFixture.h"
#include "settings/CustomDlg.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

namespace {

// Counts the hooks and answers DoAfterExecute from a list (true once the list is used up).
class HookDialog : public TCustomDialog
{
public:
    HookDialog() : TCustomDialog(nullptr) { setObjectName(QStringLiteral("HookDialog")); }

    int Initializations = 0;
    int BeforeExecutes = 0;
    int Shows = 0;
    int AfterExecuteQuestions = 0;
    QList<bool> AfterExecuteAnswers;

protected:
    void DoInitialize() override
    {
        ++Initializations;
        TCustomDialog::DoInitialize();
    }
    void DoBeforeExecute() override { ++BeforeExecutes; }
    bool DoAfterExecute() override
    {
        ++AfterExecuteQuestions;
        // An empty list short-circuits to true, so takeFirst never meets one. With {false} the
        // first OK is refused and uses up the answer; the second OK is accepted.
        return AfterExecuteAnswers.isEmpty() || AfterExecuteAnswers.takeFirst();
    }
    void DoShow() override
    {
        ++Shows;
        TCustomDialog::DoShow();
    }
};

// A dialog of its own name and size, as a derived dialog sets them in its constructor.
class PlacedDialog : public TCustomDialog
{
public:
    explicit PlacedDialog(bool Resizable) : TCustomDialog(nullptr)
    {
        // The object name doubles as the registry section, so it must match the section passed to
        // Store and Stored below.
        setObjectName(QStringLiteral("PlacedDialog"));
        resize(250, 200);
        SetResizable(Resizable);
    }
};

enum TPress { Ok, Cancel, Escape };

void Press(TCustomDialog* Dialog, TPress Key)
{
    switch (Key) {
    case Ok:
        QTest::mouseClick(Dialog->ButtonOk, Qt::LeftButton);
        break;
    case Cancel:
        QTest::mouseClick(Dialog->ButtonCancel, Qt::LeftButton);
        break;
    case Escape:
        QTest::keyClick(Dialog, Qt::Key_Escape);
        break;
    }
}

// Presses Keys[Step] and the keys after it, each once the dialog is the active modal window.
void PressInTurn(const QList<TPress>& Keys, qsizetype Step = 0)
{
    // Keys and Step are copied into the handler, since it runs after this call has returned. The
    // next key is queued before the current one is pressed: for {Ok, Cancel}, step 0 queues step 1
    // and then clicks OK.
    WhenModal<HookDialog>([Keys, Step](HookDialog* Dialog) {
        EXPECT_TRUE(Dialog->IsModal());
        if (Step + 1 < Keys.size())
            PressInTurn(Keys, Step + 1);
        Press(Dialog, Keys[Step]);
    });
}

} // namespace

using CustomDialogTest = DialogTest;

TEST_F(CustomDialogTest, ExecuteWithoutModalAnswersTrueWithoutShowing)
{
    HookDialog Dialog;
    Dialog.SetModal(false);
    EXPECT_TRUE(Dialog.Execute());
    EXPECT_TRUE(Dialog.Execute());
    EXPECT_EQ(Dialog.Shows, 0);
    EXPECT_FALSE(Dialog.isVisible());
    // Initialising happens once per dialog, while DoBeforeExecute runs on each Execute, so two
    // calls give 1 and 2.
    EXPECT_EQ(Dialog.Initializations, 1);
    EXPECT_EQ(Dialog.BeforeExecutes, 2);

    // Showing first initialises too, once.
    HookDialog Shown;
    Shown.show();
    Shown.hide();
    Shown.SetModal(false);
    Shown.Execute();
    EXPECT_EQ(Shown.Initializations, 1);
    EXPECT_EQ(Shown.BeforeExecutes, 1);
}

TEST_F(CustomDialogTest, ModalExecuteAnswersHowTheDialogClosed)
{
    struct Case
    {
        const char* Name;
        QList<bool> AfterExecuteAnswers;
        QList<TPress> Keys;
        bool Result;
        int AfterExecuteQuestions;
    };
    const Case Cases[] = {
        {"Ok", {}, {Ok}, true, 1},
        {"Cancel does not ask DoAfterExecute", {}, {Cancel}, false, 0},
        {"Escape cancels", {}, {Escape}, false, 0},
        {"a refused Ok keeps the dialog open", {false}, {Ok, Ok}, true, 2},
        {"Cancel after a refused Ok", {false}, {Ok, Cancel}, false, 1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        HookDialog Dialog;
        Dialog.AfterExecuteAnswers = C.AfterExecuteAnswers;
        // Must come before Execute, which does not return until one of these presses closes the
        // dialog.
        PressInTurn(C.Keys);
        EXPECT_EQ(Dialog.Execute(), C.Result);
        // Modality ends with Execute: the handler in PressInTurn saw it on while the dialog was
        // open.
        EXPECT_FALSE(Dialog.IsModal());
        EXPECT_FALSE(Dialog.isVisible());
        EXPECT_EQ(Dialog.AfterExecuteQuestions, C.AfterExecuteQuestions);
        EXPECT_EQ(Dialog.Initializations, 1);
        EXPECT_EQ(Dialog.BeforeExecutes, 1);
    }
}

TEST_F(CustomDialogTest, PlacementIsRestoredOnFirstShowAndStoredWhenClosing)
{
    struct Case
    {
        const char* Name;
        bool Resizable;
        bool CloseByDestroying;
        QSize ShownSize;  // after restoring the stored 400 x 300
        QSize ClosedSize; // after the user tried 420 x 310
    };
    const Case Cases[] = {
        {"resizable: position and size", true, false, {400, 300}, {420, 310}},
        {"fixed border: position only", false, false, {250, 200}, {250, 200}},
        {"destroyed while open", true, true, {400, 300}, {420, 310}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Stored again for each case, because closing the previous dialog overwrote these values
        // with 70, 50 and its closing size.
        Store("PlacedDialog", "Left", 40);
        Store("PlacedDialog", "Top", 30);
        Store("PlacedDialog", "Width", 400);
        Store("PlacedDialog", "Height", 300);

        auto Dialog = std::make_unique<PlacedDialog>(C.Resizable);
        Dialog->show();
        EXPECT_EQ(Dialog->pos(), QPoint(40, 30));
        EXPECT_EQ(Dialog->size(), C.ShownSize);

        Dialog->move(70, 50);
        Dialog->resize(420, 310);
        if (C.CloseByDestroying)
            Dialog.reset();
        else
            Dialog->reject();
        EXPECT_EQ(Stored("PlacedDialog/Left"), 70);
        EXPECT_EQ(Stored("PlacedDialog/Top"), 50);
        // A dialog with a fixed border writes its size too: 250 x 200 replaces the stored 400 x
        // 300, although that was not applied.
        EXPECT_EQ(Stored("PlacedDialog/Width"), C.ClosedSize.width());
        EXPECT_EQ(Stored("PlacedDialog/Height"), C.ClosedSize.height());
    }
}
