/*
 * Runs the generic dialog box and checks when its events fire, what they may prevent and how long
 * its dialog lives. The fixture's handlers append to a log that tests compare as a whole, so the
 * order and the number of calls both count. Buttons are clicked from callbacks registered with
 * WhenModal before Execute, which does not return until the dialog closes. A test replaces a
 * handler where it needs other behaviour.
 */
#include "about/CustomBox.h"
#include "core/Exception.h"
#include "tests/TestSupport.h"
#include "tests/settings/DialogFixture.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <vector>

namespace {

enum TPress { Ok, Cancel };

void Press(TBoxDialog* Dialog, TPress Button)
{
    QTest::mouseClick(Button == Ok ? Dialog->ButtonOk : Dialog->ButtonCancel, Qt::LeftButton);
}

// A box whose events write what they were called with into a log.
class DialogBoxTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        Box.OnInitialize = [this](QObject* Sender, TBoxDialog* Dialog) {
            Log.push_back(Named("Initialize", Sender, Dialog));
        };
        Box.OnBeforeExecute = [this](QObject* Sender, TBoxDialog* Dialog, bool& CanShow) {
            Log.push_back(Named("BeforeExecute", Sender, Dialog) + (CanShow ? "" : " false"));
        };
        Box.OnAfterExecute = [this](QObject* Sender, bool Ok, bool& CanClose) {
            Log.push_back(std::string("AfterExecute") + (Sender == &Box ? "" : " from elsewhere") +
                          (Ok ? " Ok" : " not Ok"));
            // Answers are used up in order; once none are left, CanClose keeps the value the box
            // passed in.
            if (!CanCloseAnswers.empty()) {
                CanClose = CanCloseAnswers.front();
                CanCloseAnswers.erase(CanCloseAnswers.begin());
            }
        };
    }

    // The event's name; noted when it did not come from the box or not for its dialog.
    std::string Named(const char* Name, QObject* Sender, TBoxDialog* Dialog) const
    {
        std::string Text = Name;
        if (Sender != &Box)
            Text += " from elsewhere";
        // The box must already give out the dialog through Dialog() while the event runs.
        if (!Dialog || Dialog != Box.Dialog())
            Text += " for another dialog";
        return Text;
    }

    TDialogBox Box{nullptr};
    std::vector<std::string> Log;
    std::vector<bool> CanCloseAnswers; // what OnAfterExecute answers, one call after the other
};

TEST_F(DialogBoxTest, TheEventsTakePartInShowingAndClosing)
{
    struct Case
    {
        const char* Name;
        std::vector<bool> CanClose;
        std::vector<TPress> Presses;
        bool Result;
        std::vector<std::string> Log;
    };
    // In the third case the first Ok takes the answer false and the dialog stays; the second takes
    // true, so the log holds two "AfterExecute Ok" and Execute returns true. Cancel adds no entry
    // at all. Each log begins with Initialize because the box builds a new dialog per execution
    // unless told otherwise.
    const Case Cases[] = {
        {"Ok", {true}, {Ok}, true, {"Initialize", "BeforeExecute", "AfterExecute Ok"}},
        {"Cancel is not asked about", {}, {Cancel}, false, {"Initialize", "BeforeExecute"}},
        {"a refused Ok keeps the dialog open",
         {false, true},
         {Ok, Ok},
         true,
         {"Initialize", "BeforeExecute", "AfterExecute Ok", "AfterExecute Ok"}},
        {"Cancel after a refused Ok",
         {false},
         {Ok, Cancel},
         false,
         {"Initialize", "BeforeExecute", "AfterExecute Ok"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Log.clear();
        CanCloseAnswers = C.CanClose;
        WhenModal<TBoxDialog>([&C](TBoxDialog* Dialog) {
            for (const TPress Button : C.Presses) {
                // A refused Ok must leave the dialog modal, or the next click would go to a closed
                // dialog.
                EXPECT_EQ(QApplication::activeModalWidget(), Dialog);
                Press(Dialog, Button);
            }
        });
        EXPECT_EQ(Box.Execute(), C.Result);
        EXPECT_EQ(Log, C.Log);
    }
}

TEST_F(DialogBoxTest, AFalseCanShowWithholdsTheDialog)
{
    // This replaces the logging handler, which is why the expected log holds no BeforeExecute.
    Box.OnBeforeExecute = [](QObject*, TBoxDialog*, bool& CanShow) { CanShow = false; };
    bool Shown = false;
    QTimer Rescue; // closes a dialog that shows up anyway, so that the test ends
    QObject::connect(&Rescue, &QTimer::timeout, [&Shown] {
        if (auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            Shown = true;
            Dialog->reject();
        }
    });
    Rescue.start(100);
    EXPECT_FALSE(Box.Execute());
    EXPECT_FALSE(Shown);
    EXPECT_EQ(Log, std::vector<std::string>{"Initialize"});
    // The dialog was already built and initialised, yet it must be gone although it was never
    // shown.
    EXPECT_EQ(Box.Dialog(), nullptr);
}

TEST_F(DialogBoxTest, TheCaptionTitlesTheDialogAtOnce)
{
    struct Case
    {
        const char* Before;
        const char* During;
    };
    const Case Cases[] = {{"Pick one", "Chosen"}, {"", "Chosen"}, {"Pick one", ""}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Before);
        Box.SetCaption(C.Before);
        WhenModal<TBoxDialog>([this, &C](TBoxDialog* Dialog) {
            EXPECT_EQ(Dialog->windowTitle(), C.Before);
            EXPECT_EQ(Dialog->size(), QSize(322, 222));
            // Changed while the dialog is open, the caption has to reach its title at once, also
            // when it becomes empty.
            Box.SetCaption(C.During);
            EXPECT_EQ(Dialog->windowTitle(), C.During);
            Press(Dialog, Cancel);
        });
        Box.Execute();
        EXPECT_EQ(Box.Caption(), C.During);
    }
}

TEST_F(DialogBoxTest, ATemporaryDialogIsBuiltAfreshForEveryExecution)
{
    struct Case
    {
        bool Temporary;
        bool Kept;
        std::vector<std::string> Log;
    };
    const Case Cases[] = {
        {true, false, {"Initialize", "BeforeExecute", "Initialize", "BeforeExecute"}},
        {false, true, {"Initialize", "BeforeExecute", "BeforeExecute"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Temporary ? "temporary" : "kept");
        Log.clear();
        Box.SetTemporaryDialog(C.Temporary);
        QPointer<TBoxDialog> First;
        WhenModal<TBoxDialog>([&First](TBoxDialog* Dialog) {
            First = Dialog;
            Press(Dialog, Cancel);
        });
        Box.Execute();
        // The QPointer becomes null when the dialog is deleted, so this tells whether it outlived
        // the execution.
        EXPECT_EQ(!First.isNull(), C.Kept);
        EXPECT_EQ(Box.Dialog(), C.Kept ? First.data() : nullptr);
        WhenModal<TBoxDialog>([&First, &C](TBoxDialog* Dialog) {
            // A deleted first dialog reads as null here, so a new dialog at the same address
            // cannot be mistaken for it.
            EXPECT_EQ(Dialog == First.data(), C.Kept);
            Press(Dialog, Cancel);
        });
        Box.Execute();
        EXPECT_EQ(Log, C.Log);
    }
}

TEST_F(DialogBoxTest, AnErrorWhileInitialisingFreesTheDialog)
{
    QPointer<TBoxDialog> Created;
    Box.OnInitialize = [&Created](QObject*, TBoxDialog* Dialog) {
        Created = Dialog;
        throw Exception("Broken dialog");
    };
    // The handler throws before the dialog is shown, so no answer needs to be registered for it.
    EXPECT_TRUE(RaisesMessage([this] { Box.Execute(); }, "Broken dialog"));
    EXPECT_EQ(Box.Dialog(), nullptr);
    EXPECT_TRUE(Created.isNull());
}

TEST_F(DialogBoxTest, ADialogDestroyedElsewhereIsNoLongerTheBoxs)
{
    // Only a kept dialog still exists after Execute and can be destroyed from outside.
    Box.SetTemporaryDialog(false);
    WhenModal<TBoxDialog>([](TBoxDialog* Dialog) { Press(Dialog, Cancel); });
    Box.Execute();
    ASSERT_NE(Box.Dialog(), nullptr);
    delete Box.Dialog(); // as the main window does with its children when it goes
    EXPECT_EQ(Box.Dialog(), nullptr);
}

} // namespace
