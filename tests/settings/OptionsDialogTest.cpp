/*
 * Drives the options dialog with mouse clicks and checks which chapters it lists, which page it
 * shows and what its pages do on OK and Cancel. The tests register page factories in the dialog's
 * static chapter list and then construct a dialog, which fills its list from them and calls a
 * factory when a page is needed. The pages append their steps to the fixture's Log, which the
 * tests compare along with the visible page and the stored chapter index.
 */
#include "DialogFixture.h"
#include "core/Exception.h"
#include "settings/OptionsDlg.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// Indexed by the TOptionsAction value, so the order here has to match the order of that
// enumeration.
const char* const ActionNames[] = {"creating", "loading", "checking", "storing"};

// A page that writes every step it performs into a log as "Caption:step", and that can reject
// its input.
class RecordingFrame : public TChapterFrame
{
public:
    RecordingFrame(TOptionsDialog* Owner, const QString& Caption, QStringList& Log,
                   bool FailsChecking)
        : TChapterFrame(Owner), FLog(Log), FFailsChecking(FailsChecking)
    {
        setObjectName(Caption);
        resize(320, 100);
    }

    void DoAction(TOptionsAction Action) override
    {
        // The step is logged before a possible throw, so a rejected check still appears in the
        // log, for example as "B:checking".
        TChapterFrame::DoAction(Action);
        FLog.append(objectName() + ':' + ActionNames[Action]);
        if (Action == oaChecking && FFailsChecking)
            throw Exception("Invalid " + objectName() + '.');
    }

private:
    QStringList& FLog;
    bool FFailsChecking;
};

QStringList ItemTexts(const TOptionsDialog& Dialog)
{
    QStringList Texts;
    for (int I = 0; I < Dialog.ListBoxChapters->count(); ++I)
        Texts.append(Dialog.ListBoxChapters->item(I)->text());
    return Texts;
}

QStringList VisiblePages(const TOptionsDialog& Dialog)
{
    QStringList Pages;
    // Widgets inside a page must not count as pages, hence the search among direct children.
    // Bevel1 is such a child without being a page. Before the dialog is shown, isVisible() is
    // false and the result empty.
    for (const QWidget* Page :
         Dialog.PanelChapter->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (Page != Dialog.Bevel1 && Page->isVisible())
            Pages.append(Page->objectName());
    return Pages;
}

int SelectedRow(const TOptionsDialog& Dialog)
{
    const QList<QListWidgetItem*> Selected = Dialog.ListBoxChapters->selectedItems();
    return Selected.isEmpty() ? -1 : Dialog.ListBoxChapters->row(Selected.first());
}

// The page of chapter Index is the only one visible and its item the one selected (-1: none).
void ExpectShown(const TOptionsDialog& Dialog, const QStringList& Captions, int Index)
{
    EXPECT_EQ(VisiblePages(Dialog), Index == -1 ? QStringList() : QStringList{Captions[Index]});
    EXPECT_EQ(SelectedRow(Dialog), Index);
    EXPECT_EQ(Dialog.ChapterIndex(), Index);
}

void ClickChapter(TOptionsDialog& Dialog, int Row)
{
    // visualItemRect() gives viewport coordinates, so the click goes to the viewport, not the list
    // widget.
    const QRect Item = Dialog.ListBoxChapters->visualItemRect(Dialog.ListBoxChapters->item(Row));
    QTest::mouseClick(Dialog.ListBoxChapters->viewport(), Qt::LeftButton, {}, Item.center());
}

class OptionsDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The chapter list is static and outlives a dialog, so its contents are set aside here and
        // put back in TearDown.
        FRegistered = TOptionsDialog::ChapterList();
        TOptionsDialog::ChapterList().clear();
    }

    void TearDown() override
    {
        TOptionsDialog::ChapterList() = FRegistered;
        DialogTest::TearDown();
    }

    void RegisterPage(const QString& Caption, bool First = false, bool FailsChecking = false)
    {
        // The factory runs later, when a dialog needs the page, so Caption and FailsChecking are
        // captured by value; Log is reached through the fixture.
        TOptionsDialog::RegisterChapterFrameClass(
            [this, Caption, FailsChecking](TOptionsDialog* Owner) -> TChapterFrame* {
                return new RecordingFrame(Owner, Caption, Log, FailsChecking);
            },
            Caption, First);
    }

    // Registers the captions in order, at the end of the list.
    void RegisterPages(const QStringList& Captions)
    {
        for (const QString& Caption : Captions)
            RegisterPage(Caption);
    }

    std::optional<int> StoredFirstChapter() { return Stored("Options/FirstChapterVisible"); }

    QStringList Log;

private:
    QList<TOptionsDialog::TChapterInfo> FRegistered;
};

} // namespace

TEST_F(OptionsDialogTest, ChaptersAreListedInRegistrationOrderWithOneLeadingBlank)
{
    RegisterPage("Alpha");
    RegisterPage("Beta", true);
    RegisterPage("Gamma");

    TOptionsDialog Dialog(nullptr);
    // Beta was registered second but with First set, so it moves to the front. The constructor has
    // filled the list before show() is called.
    EXPECT_EQ(ItemTexts(Dialog), QStringList({" Beta", " Alpha", " Gamma"}));
    Dialog.show();
    EXPECT_EQ(VisiblePages(Dialog), QStringList{"Beta"});

    struct Case
    {
        const char* Text;
        const char* Found; // nullptr: no chapter
    };
    // FindChapter expects the text as listed, with its one leading blank, and ignores case; a
    // missing, second or trailing blank finds nothing. For nullptr both sides of the comparison
    // become an empty QString.
    for (const Case C : {Case{" beta", "Beta"},
                         {" GAMMA", "Gamma"},
                         {"Beta", nullptr},
                         {"  Beta", nullptr},
                         {" Beta ", nullptr},
                         {" Delta", nullptr}}) {
        SCOPED_TRACE(C.Text);
        const TOptionsDialog::TChapterInfo* Chapter = TOptionsDialog::FindChapter(C.Text);
        EXPECT_EQ(Chapter ? Chapter->Caption : QString(), QString(C.Found));
    }
}

TEST_F(OptionsDialogTest, TheChapterShownLastIsShownFirstNextTime)
{
    const QStringList Captions{"Universe", "Gif", "Algorithm", "Tools"};
    struct Case
    {
        const char* Name;
        std::optional<int> StoredBefore;
        int ShownFirst;
        int Clicked; // -1: no click
        int StoredAfter;
    };
    // With four captions the indexes 0 to 3 are valid and -1 is kept as "no chapter", while 4 and
    // -2 fall back to 0. The cases share one store, so the one that needs it without a value has
    // to come first.
    const Case Cases[] = {
        {"first opening, fourth chapter chosen", std::nullopt, 0, 3, 3},
        {"fourth chapter remembered", 3, 3, -1, 3},
        {"no chapter remembered", -1, -1, -1, -1},
        {"no chapter remembered, second chosen", -1, -1, 1, 1},
        {"beyond the list", 4, 0, -1, 0},
        {"below -1", -2, 0, 2, 2},
    };
    RegisterPages(Captions);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        if (C.StoredBefore)
            Store("Options", "FirstChapterVisible", *C.StoredBefore);
        Log.clear();
        TOptionsDialog Dialog(nullptr);
        Dialog.show();
        ExpectShown(Dialog, Captions, C.ShownFirst);
        if (C.Clicked != -1) {
            ClickChapter(Dialog, C.Clicked);
            ExpectShown(Dialog, Captions, C.Clicked);
        }
        // Cancel stores the index of the shown chapter too, 3 after the first case's click, but
        // the pages are neither checked nor stored.
        QTest::mouseClick(Dialog.ButtonCancel, Qt::LeftButton);
        EXPECT_FALSE(Dialog.isVisible());
        EXPECT_EQ(StoredFirstChapter(), C.StoredAfter);
        EXPECT_FALSE(Log.join(' ').contains("checking"));
        EXPECT_FALSE(Log.join(' ').contains("storing"));
    }
}

TEST_F(OptionsDialogTest, TheListAlwaysMarksTheChapterShown)
{
    const QStringList Captions{"Universe", "Gif", "Algorithm"};
    RegisterPages(Captions);
    TOptionsDialog Dialog(nullptr);
    Dialog.show();
    ExpectShown(Dialog, Captions, 0);
    // Ctrl+click would unmark the marked chapter and leave its page shown unmarked.
    const QRect Item = Dialog.ListBoxChapters->visualItemRect(Dialog.ListBoxChapters->item(0));
    QTest::mouseClick(Dialog.ListBoxChapters->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      Item.center());
    ExpectShown(Dialog, Captions, 0);
    // Ctrl+click on another chapter still shows that one.
    const QRect Other = Dialog.ListBoxChapters->visualItemRect(Dialog.ListBoxChapters->item(2));
    QTest::mouseClick(Dialog.ListBoxChapters->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      Other.center());
    ExpectShown(Dialog, Captions, 2);
    Dialog.reject();
}

TEST_F(OptionsDialogTest, PagesAreCreatedWhenFirstShownAndNeverReloaded)
{
    const QStringList Captions{"A", "B", "C"};
    RegisterPages(Captions);
    TOptionsDialog Dialog(nullptr);
    Dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(Log, QStringList({"A:creating", "A:loading"}));

    // The page sits at the top of the page area, keeps its height and takes the full width.
    const auto* Page = Dialog.PanelChapter->findChild<RecordingFrame*>("A");
    ASSERT_NE(Page, nullptr);
    EXPECT_EQ(Page->Owner(), &Dialog);
    // The page was created 320 wide and 100 high; the width gives way to the panel's.
    EXPECT_EQ(Page->geometry(), QRect(0, 0, Dialog.PanelChapter->width(), 100));

    ClickChapter(Dialog, 0);
    EXPECT_EQ(Log.size(), 2);
    ClickChapter(Dialog, 2);
    ExpectShown(Dialog, Captions, 2);
    ClickChapter(Dialog, 0);
    ExpectShown(Dialog, Captions, 0);
    EXPECT_EQ(Log, QStringList({"A:creating", "A:loading", "C:creating", "C:loading"}));

    // All at once: only the missing page is created, and it stays hidden.
    Dialog.SetFramesOnDemand(false);
    EXPECT_EQ(Log.mid(4), QStringList({"B:creating", "B:loading"}));
    ExpectShown(Dialog, Captions, 0);
}

TEST_F(OptionsDialogTest, OkChecksAndThenStoresTheCreatedPagesInListOrder)
{
    const QStringList Captions{"A", "B", "C"};
    RegisterPages(Captions);
    // Starting at index 2 creates C first and A second, so the expected order A, C follows the
    // list and not the creation. B is not created and takes no part.
    Store("Options", "FirstChapterVisible", 2);
    TOptionsDialog Dialog(nullptr);
    Dialog.show();
    ClickChapter(Dialog, 0);
    Log.clear();

    QTest::mouseClick(Dialog.ButtonOk, Qt::LeftButton);
    // Both checks come before the first storing, so a page that fails cannot leave an earlier one
    // already stored.
    EXPECT_EQ(Log, QStringList({"A:checking", "C:checking", "A:storing", "C:storing"}));
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    EXPECT_EQ(StoredFirstChapter(), 0);
}

TEST_F(OptionsDialogTest, AFailingCheckIsReportedAndKeepsTheDialogOpenOnTheShownPage)
{
    const QStringList Captions{"A", "B", "C"};
    RegisterPage("A");
    RegisterPage("B", false, true);
    RegisterPage("C");
    TOptionsDialog Dialog(nullptr);
    QString Reported;
    // Execute() and the message box block until they are closed, so the handlers are nested: each
    // is set up before the click or call that brings up the window it waits for.
    WhenModal<TOptionsDialog>([&](TOptionsDialog* Shown) {
        ClickChapter(*Shown, 1);
        ClickChapter(*Shown, 2);
        const qsizetype Before = Log.size();
        // Before is copied because the innermost handler may run after the outer one, which holds
        // the original, has ended.
        WhenModal<QMessageBox>([&, Before](QMessageBox* Box) {
            Reported = Box->text();
            WhenModal<TOptionsDialog>([&, Before](TOptionsDialog* StillOpen) {
                ExpectShown(*StillOpen, Captions, 2);
                // Checking stops at B, so "C:checking" is missing although C exists. The dialog
                // stays on C and does not switch to the failing page.
                EXPECT_EQ(Log.mid(Before), QStringList({"A:checking", "B:checking"}));
                QTest::mouseClick(StillOpen->ButtonCancel, Qt::LeftButton);
            });
            QTest::mouseClick(Box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(Shown->ButtonOk, Qt::LeftButton);
    });
    EXPECT_FALSE(Dialog.Execute());
    EXPECT_EQ(Reported, "Invalid B.");
    EXPECT_FALSE(Log.join(' ').contains("storing"));
    EXPECT_EQ(StoredFirstChapter(), 2);
}

TEST_F(OptionsDialogTest, AReadyMadeControlIsAChapterOfItsDialogAlone)
{
    RegisterPages({"A", "B"});
    TOptionsDialog Dialog(nullptr);
    auto* Extra = new QLabel("extra");
    Extra->setObjectName("Extra");
    Dialog.RegisterChapter("Extra", Extra, true);
    auto* Tail = new QLabel("tail");
    Tail->setObjectName("Tail");
    Dialog.RegisterChapter("Tail", Tail, false);
    EXPECT_EQ(ItemTexts(Dialog), QStringList({" Extra", " A", " B", " Tail"}));
    EXPECT_EQ(Extra->parentWidget(), Dialog.PanelChapter);

    Dialog.show();
    ExpectShown(Dialog, {"Extra", "A", "B", "Tail"}, 0);
    ClickChapter(Dialog, 1);
    ExpectShown(Dialog, {"Extra", "A", "B", "Tail"}, 1);
    ClickChapter(Dialog, 3);
    ExpectShown(Dialog, {"Extra", "A", "B", "Tail"}, 3);

    Log.clear();
    // The labels are not chapter frames and log nothing, and B has not been created yet, so A
    // alone reports the step.
    Dialog.DoAction(oaLoading);
    EXPECT_EQ(Log, QStringList{"A:loading"});
    // A new dialog lists just the static chapters; the two labels belong to the instance they were
    // registered with.
    EXPECT_EQ(ItemTexts(TOptionsDialog(nullptr)), QStringList({" A", " B"}));
}
