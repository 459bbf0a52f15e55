// The program's options dialog as the main window uses it: the chapters it lists, its form, what
// Execute hands back on OK, Cancel and Default, the order of the checks, the colour choosers and
// the coupled size edits.

#include "GameOptionsFixture.h"
#include "settings/SelColorFrm.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

namespace {

using enum TGameOptions::TOption;

// Captions in list order, so a position here is also the chapter index: "Tools" is 3. The tests
// that compare ChapterIndex or pair captions with page frames rely on this order.
const QStringList Chapters{"Universe", "GIF Animation", "Algorithm", "Tools", "Description"};

QStringList ItemTexts(const TOptionsDialog& Dialog)
{
    QStringList Texts;
    for (int I = 0; I < Dialog.ListBoxChapters->count(); ++I)
        Texts.append(Dialog.ListBoxChapters->item(I)->text());
    return Texts;
}

// The caption a person reads for Control: its own text, or the text of the label that hands its
// access key to it (or to the list inside a colour frame).
QString CaptionOf(QWidget* Control)
{
    // Check boxes are abstract buttons too. Access key marks stay in the answer, as in
    // "&Wrapping", so the expected captions contain them.
    if (auto* Button = qobject_cast<QAbstractButton*>(Control))
        return Button->text();
    if (auto* Box = qobject_cast<QGroupBox*>(Control))
        return Box->title();
    // Null for a plain edit, which has no list inside. The loop tests for a buddy first, as
    // otherwise a label without one would equal this null pointer and its text would be returned.
    auto* Combo = Control->findChild<QComboBox*>();
    for (QLabel* Label : Control->window()->findChildren<QLabel*>())
        if (Label->buddy() && (Label->buddy() == Control || Label->buddy() == Combo))
            return Label->text();
    return QString();
}

// The hint shown for Control, or for the list inside a colour frame.
QString HintOf(QWidget* Control)
{
    if (auto* ColorFrame = qobject_cast<TSelColorFrame*>(Control))
        return ColorFrame->ComboBoxColors->toolTip();
    return Control->toolTip();
}

using GameOptionsDialogTest = GameOptionsTest;

} // namespace

TEST_F(GameOptionsDialogTest, ListsTheFivePagesWithUniverseFirst)
{
    RegisterOptionPages(); // once more: changes nothing
    TGameOptionsDialog Dialog(nullptr);
    // Each list item has a space before its caption, " Universe" for instance, and ShowChapter
    // searches for exactly that text.
    QStringList Expected;
    for (const QString& Caption : Chapters)
        Expected.append(' ' + Caption);
    EXPECT_EQ(ItemTexts(Dialog), Expected);

    TGameOptions Options;
    TGameOptions::TOptions Changed;
    RunDialog(Options, Changed, [](TGameOptionsDialog* Shown) {
        EXPECT_EQ(Shown->ChapterIndex(), 0);
        EXPECT_TRUE(Find(Shown, "EditWidth")->isVisible());
        Click(Shown->ButtonCancel);
    });
}

TEST_F(GameOptionsDialogTest, TheFormPlacesItsButtonsListAndPages)
{
    TGameOptions Options;
    TGameOptions::TOptions Changed;
    RunDialog(Options, Changed, [](TGameOptionsDialog* Dialog) {
        EXPECT_EQ(Dialog->windowTitle(), "Options");
        EXPECT_EQ(Dialog->size(), QSize(471, 351));
        const QRect Cancel = Dialog->ButtonCancel->geometry();
        const QRect Defaults = Dialog->ButtonDefaults->geometry();
        EXPECT_EQ(Dialog->ButtonDefaults->text(), "De&fault");
        EXPECT_EQ(Dialog->ButtonDefaults->toolTip(), "Restore all settings to a default");
        EXPECT_EQ(Defaults.size(), QSize(75, 25));
        EXPECT_EQ(Defaults.top(), Cancel.top());
        EXPECT_GT(Defaults.left(), Cancel.right());
        QListWidget* List = Dialog->ListBoxChapters;
        EXPECT_EQ(List->visualItemRect(List->item(1)).height(), 17);

        // The expected sizes follow the panel rather than fixed numbers: four pages take its full
        // width, the Algorithm page keeps 270, and the Description page fills the height left
        // after Bevel1.
        const int Width = Dialog->PanelChapter->width();
        const int Height = Dialog->PanelChapter->height() - Dialog->Bevel1->height();
        const std::pair<const char*, QRect> Pages[] = {
            {"OptionsSceneryFrame", {0, 0, Width, 308}},
            {"OptionsGifFrame", {0, 0, Width, 92}},
            {"OptionsAlgorithmFrame", {0, 0, 270, 141}},
            {"OptionsToolsFrame", {0, 0, Width, 87}},
            {"OptionsDescriptionFrame", {0, 0, Width, Height}},
        };
        // Pages runs parallel to Chapters, one frame for each caption in the same order, so a new
        // chapter needs an entry in both.
        for (int I = 0; I < Chapters.size(); ++I) {
            SCOPED_TRACE(Pages[I].first);
            ShowChapter(Dialog, Chapters[I]);
            QApplication::processEvents();
            EXPECT_EQ(Find(Dialog, Pages[I].first)->geometry(), Pages[I].second);
        }
        Click(Dialog->ButtonCancel);
    });
}

TEST_F(GameOptionsDialogTest, EveryControlCarriesItsCaptionAndHint)
{
    struct Case
    {
        const char* Chapter;
        const char* Control;
        const char* Caption;
        const char* Hint;
    };
    // An empty hint is a check too: the control must have none. Captions are compared including
    // the & of the access key.
    const Case Cases[] = {
        {"Universe", "GroupBoxSize", "Dimensions", ""},
        {"Universe", "EditWidth", "&Width:", ""},
        {"Universe", "EditHeight", "&Height:", ""},
        {"Universe", "EditCellSize", "Si&ze:", "Cells graphics size in pixels"},
        {"Universe", "CheckBoxSquareSize", "Square", ""},
        {"Universe", "GroupBoxColors", "Colors", ""},
        {"Universe", "ColorFrameSpace", "&Space:", "Background color"},
        {"Universe", "ColorFrameAlive", "&Alive:", "Background color"},
        {"Universe", "ColorFrameOld", "&Dying:", "Background color"},
        {"Universe", "ColorFrameNew", "&Born:", "Background color"},
        {"Universe", "GroupBoxGrid", "Grid", ""},
        {"Universe", "ColorFrameRaster", "&Color:", "Background color"},
        {"Universe", "CheckBoxIsRaster", "&Visible", "Shows/hides the grid"},
        {"Universe", "CheckBoxIsPitch", "Pi&tch", "Shows a pitch every 10 cells"},
        {"GIF Animation", "GroupBoxGif", "GIF Animation", ""},
        {"GIF Animation", "EditGifDelay", "Dela&y:", ""},
        {"GIF Animation", "EditGifSize", "Siz&e:", "Cells graphics size in pixels"},
        {"Algorithm", "GroupBoxAlgorithm", "Algorithm", ""},
        {"Algorithm", "TrackBarSpeed", "S&peed:", "Algorithm speed 1..10"},
        {"Algorithm", "CheckBoxIsWrapping", "&Wrapping",
         "Wraps the field, so there is no border. Endless but limited universe."},
        {"Algorithm", "CheckBoxStopOnDead", "St&op on dead",
         "Stops algorithm when all activities has finished"},
        {"Algorithm", "CheckBoxShowPass1", "Show pass &1", ""},
        {"Tools", "GroupBoxText", "Text", ""},
        {"Tools", "EditText", "&Text:", ""},
        {"Tools", "CheckBoxTextCentered", "&Centered", ""},
        {"Description", "EditName", "&Caption:", ""},
        {"Description", "MemoComments", "Description:", ""},
    };
    TGameOptions Options;
    TGameOptions::TOptions Changed;
    RunDialog(Options, Changed, [&Cases](TGameOptionsDialog* Dialog) {
        for (const Case& C : Cases) {
            SCOPED_TRACE(C.Control);
            ShowChapter(Dialog, C.Chapter);
            QWidget* Control = Find(Dialog, C.Control);
            EXPECT_EQ(CaptionOf(Control), C.Caption);
            EXPECT_EQ(HintOf(Control), C.Hint);
        }
        Click(Dialog->ButtonCancel);
    });
}

TEST_F(GameOptionsDialogTest, OkWithoutChangesLeavesTheCallersRecordAlone)
{
    // The record's size is not square while "Square" is checked: it must come back as it was.
    const QStringList Visits[] = {{"Universe"}, Chapters};
    // Two rounds: the first confirms with just the first page shown, the second visits all five,
    // so that filling a page and reading it back must not alter a value either.
    for (const QStringList& Visited : Visits) {
        SCOPED_TRACE(Visited.join(", ").toStdString());
        TGameOptions Options = Unusual();
        // Starts with a group that nothing touches, so the empty set expected below proves that OK
        // replaces the caller's set instead of adding to it.
        TGameOptions::TOptions Changed{goSpeed};
        const bool Result = RunDialog(Options, Changed, [&Visited](TGameOptionsDialog* Dialog) {
            for (const QString& Caption : Visited)
                ShowChapter(Dialog, Caption);
            ClickOkToClose(Dialog);
        });
        EXPECT_TRUE(Result);
        EXPECT_PRED_FORMAT2(Same, Changed, TGameOptions::TOptions());
        EXPECT_PRED_FORMAT2(Same, Options, Unusual());
    }
}

TEST_F(GameOptionsDialogTest, CancelAndEscapeDiscardWhatWasEntered)
{
    for (const bool Escape : {false, true}) {
        SCOPED_TRACE(Escape ? "Escape" : "Cancel");
        TGameOptions Options = Unusual();
        // Cancelling must leave this set as it was: goGif is still expected afterwards, whereas OK
        // overwrites the set.
        TGameOptions::TOptions Changed{goGif};
        const bool Result = RunDialog(Options, Changed, [Escape](TGameOptionsDialog* Dialog) {
            ShowChapter(Dialog, "Universe");
            Type(Find(Dialog, "EditCellSize"), "2");
            ShowChapter(Dialog, "Tools");
            Type(Find(Dialog, "EditText"), "Other");
            if (Escape)
                QTest::keyClick(Dialog, Qt::Key_Escape);
            else
                Click(Dialog->ButtonCancel);
        });
        EXPECT_FALSE(Result);
        EXPECT_PRED_FORMAT2(Same, Options, Unusual());
        EXPECT_PRED_FORMAT2(Same, Changed, TGameOptions::TOptions{goGif});
    }
}

TEST_F(GameOptionsDialogTest, DefaultRestoresEveryFieldButReportsOnlyTheShownPages)
{
    const TGameOptions Defaults = TGameOptions::Defaults();
    struct Case
    {
        const char* Name;
        TGameOptions Before;
        TGameOptions::TOptions Changed;
    };
    // The six fields of the Universe page take their defaults and the others keep the unusual
    // values. No chapter is chosen in this test, so Universe is the one page shown and the groups
    // in Changed can come from there alone.
    TGameOptions UniverseDefault = Unusual();
    UniverseDefault.Size = Defaults.Size;
    UniverseDefault.Colors = Defaults.Colors;
    UniverseDefault.RasterColor = Defaults.RasterColor;
    UniverseDefault.CellSize = Defaults.CellSize;
    UniverseDefault.IsRaster = Defaults.IsRaster;
    UniverseDefault.IsPitch = Defaults.IsPitch;
    TGameOptions OnlyCellSize = UniverseDefault;
    OnlyCellSize.CellSize = 3;
    const Case Cases[] = {
        {"every Universe value differs",
         Unusual(),
         {goSize, goColors, goRasterColor, goCellSize, goIsRaster, goIsPitch}},
        {"only the cell size differs", OnlyCellSize, {goCellSize}},
        {"the Universe values are the defaults", UniverseDefault, {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TGameOptions Options = C.Before;
        TGameOptions::TOptions Changed;
        const bool Result = RunDialog(Options, Changed, [](TGameOptionsDialog* Dialog) {
            Click(Dialog->ButtonDefaults);
            EXPECT_EQ(Shown(Find(Dialog, "EditWidth")), "100");
            EXPECT_EQ(Shown(Find(Dialog, "EditHeight")), "100");
            ClickOkToClose(Dialog);
        });
        EXPECT_TRUE(Result);
        EXPECT_PRED_FORMAT2(Same, Changed, C.Changed);
        // The record is all or nothing. If the cell size alone differs, Changed is {goCellSize},
        // yet the whole default record comes back, including the pages not shown. If no shown
        // value differs, Changed is empty and the caller's record stays as it was, although the
        // dialog had been set to the defaults.
        EXPECT_PRED_FORMAT2(Same, Options, C.Changed.empty() ? C.Before : Defaults);
    }
}

TEST_F(GameOptionsDialogTest, PagesShownAfterDefaultShowTheDefaults)
{
    TGameOptions Options = Unusual();
    TGameOptions::TOptions Changed;
    RunDialog(Options, Changed, [](TGameOptionsDialog* Dialog) {
        // Tools is shown and edited before Default is clicked, so its edit has to be refilled in
        // place; Description and Algorithm are first opened afterwards and must start from the
        // defaults.
        ShowChapter(Dialog, "Tools");
        Type(Find(Dialog, "EditText"), "Typed");
        Click(Dialog->ButtonDefaults);
        EXPECT_EQ(Shown(Find(Dialog, "EditText")), "Veltrix");
        ShowChapter(Dialog, "Description");
        EXPECT_EQ(Shown(Find(Dialog, "EditName")), "");
        ShowChapter(Dialog, "Algorithm");
        EXPECT_EQ(Shown(Find(Dialog, "TrackBarSpeed")), "10");
        Click(Dialog->ButtonCancel);
    });
}

TEST_F(GameOptionsDialogTest, AFailingCheckStopsTheLaterPagesAndKeepsTheShownPage)
{
    TGameOptions Options = Unusual();
    TGameOptions::TOptions Changed;
    QStringList Messages;
    // Set before the dialog opens. While Square is checked, typing a width would change the height
    // too, and the record expected at the end keeps its height of 80.
    SquareSizeChecked = false;
    const bool Result = RunDialog(Options, Changed, [&Messages](TGameOptionsDialog* Dialog) {
        // Two invalid entries are made, a width of 0 and a delay of 9, so that the order of the
        // checks shows: Universe is tested before GIF Animation, and one message comes up for each
        // OK.
        Type(Find(Dialog, "EditWidth"), "0");
        ShowChapter(Dialog, "GIF Animation");
        Type(Find(Dialog, "EditGifDelay"), "9");
        ShowChapter(Dialog, "Tools");
        Type(Find(Dialog, "EditText"), "New");

        Messages.append(ClickOkExpectingMessage(Dialog));
        // The failure lies on Universe, but the dialog does not switch there: Tools, index 3, was
        // shown when OK was pressed and stays.
        EXPECT_EQ(Dialog->ChapterIndex(), 3);
        EXPECT_TRUE(Find(Dialog, "EditText")->isVisible());
        EXPECT_EQ(Dialog->NewOptions.Size.cx, 0); // taken before it was tested
        // Still the delay of the caller's record: the failed size check ended the run before the
        // GIF page was read.
        EXPECT_EQ(Dialog->NewOptions.GifDelay, 12);

        ShowChapter(Dialog, "Universe");
        Type(Find(Dialog, "EditWidth"), "30");
        Messages.append(ClickOkExpectingMessage(Dialog));
        EXPECT_EQ(Dialog->ChapterIndex(), 0);
        // The size now passes and the delay of 9 fails, so the Tools page is not reached and "New"
        // is not yet taken over.
        EXPECT_EQ(Dialog->NewOptions.Text, "Hi");

        ShowChapter(Dialog, "GIF Animation");
        // The edit holds ten times the recorded delay: 90 typed here gives the 9 expected below.
        Type(Find(Dialog, "EditGifDelay"), "90");
        ClickOkToClose(Dialog);
    });
    EXPECT_EQ(Messages,
              QStringList({"Invalid game size (minimum is 1).", "Invalid GIF delay (>9)."}));
    EXPECT_TRUE(Result);
    EXPECT_PRED_FORMAT2(Same, Changed, TGameOptions::TOptions({goSize, goGif, goText}));
    TGameOptions Expected = Unusual();
    Expected.Size.cx = 30;
    Expected.GifDelay = 9;
    // Typed before both refusals and not entered again: a page keeps its entries while others are
    // shown and checks fail.
    Expected.Text = "New";
    EXPECT_PRED_FORMAT2(Same, Options, Expected);
}

TEST_F(GameOptionsDialogTest, ChangingOnlyAColourReturnsTheWholeRecordWithColorsChanged)
{
    TGameOptions Options = Unusual();
    TGameOptions::TOptions Changed;
    const bool Result = RunDialog(Options, Changed, [](TGameOptionsDialog* Dialog) {
        PickColor(Find(Dialog, "ColorFrameAlive"), "Lime");
        // Universe is no longer shown when OK is pressed, but its changed colour must still be
        // collected.
        ShowChapter(Dialog, "Tools");
        ClickOkToClose(Dialog);
    });
    EXPECT_TRUE(Result);
    EXPECT_PRED_FORMAT2(Same, Changed, TGameOptions::TOptions{goColors});
    TGameOptions Expected = Unusual();
    Expected.Colors[csAlive] = 0x00FF00;
    EXPECT_PRED_FORMAT2(Same, Options, Expected);
}

TEST_F(GameOptionsDialogTest, TheColourFramesShareOneColourDialog)
{
    TGameOptions Options = Unusual();
    TGameOptions::TOptions Changed;
    QList<QColorDialog*> Opened;
    // Opens the colour dialog from a frame's tool button. A colour in Chosen is set and confirmed
    // with OK, std::nullopt cancels. The handler is registered before the click, as the click is
    // what opens the modal dialog.
    const auto Browse = [&Opened](QWidget* ColorFrame, std::optional<QColor> Chosen) {
        WhenModal<QColorDialog>([&Opened, Chosen](QColorDialog* ColorDialog) {
            Opened.append(ColorDialog);
            // The steps below need Qt's own dialog, whose buttons are widgets that findChild can
            // reach.
            EXPECT_TRUE(ColorDialog->testOption(QColorDialog::DontUseNativeDialog));
            auto* Buttons = ColorDialog->findChild<QDialogButtonBox*>();
            // A failed ASSERT returns from this handler, not from the test, and so keeps the null
            // pointer from being used.
            ASSERT_NE(Buttons, nullptr);
            if (Chosen)
                ColorDialog->setCurrentColor(*Chosen);
            Click(Buttons->button(Chosen ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel));
        });
        Click(ColorFrame->findChild<QToolButton*>());
    };
    const bool Result = RunDialog(Options, Changed, [&Browse](TGameOptionsDialog* Dialog) {
        Browse(Find(Dialog, "ColorFrameSpace"), std::nullopt);
        Browse(Find(Dialog, "ColorFrameRaster"), QColor(1, 2, 3));
        ClickOkToClose(Dialog);
    });
    ASSERT_EQ(Opened.size(), 2);
    EXPECT_EQ(Opened[0], Opened[1]);
    EXPECT_TRUE(Result);
    EXPECT_PRED_FORMAT2(Same, Changed, TGameOptions::TOptions{goRasterColor});
    // Colours are kept with red in the lowest byte: red 1, green 2 and blue 3 become 0x030201.
    EXPECT_EQ(Options.RasterColor, 0x030201);
}

TEST_F(GameOptionsDialogTest, SquareCouplesWhatTheUserTypesIntoTheSizeEdits)
{
    struct Case
    {
        bool Square;
        const char* Edit;
        const char* Typed;
        TSize Size; // the record's size is 120 x 80
    };
    // With Square checked the number typed into one edit is copied to the other, so 7 as height
    // gives 7 x 7. Without it the other side keeps the record's value: a width of 50 gives 50 x
    // 80.
    const Case Cases[] = {
        {true, "EditWidth", "50", {50, 50}},
        {true, "EditHeight", "7", {7, 7}},
        {false, "EditWidth", "50", {50, 80}},
        {false, "EditHeight", "7", {120, 7}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Square ? "square, " : "free, ") + C.Edit);
        SquareSizeChecked = C.Square;
        TGameOptions Options = Unusual();
        TGameOptions::TOptions Changed;
        RunDialog(Options, Changed, [&C](TGameOptionsDialog* Dialog) {
            Type(Find(Dialog, C.Edit), C.Typed);
            EXPECT_EQ(Shown(Find(Dialog, "EditWidth")), QString::number(C.Size.cx));
            EXPECT_EQ(Shown(Find(Dialog, "EditHeight")), QString::number(C.Size.cy));
            ClickOkToClose(Dialog);
        });
        EXPECT_EQ(Options.Size, C.Size);
        EXPECT_PRED_FORMAT2(Same, Changed, TGameOptions::TOptions{goSize});
    }
}

TEST_F(GameOptionsDialogTest, SquareIsCarriedToTheNextOpeningWhenConfirmed)
{
    struct Case
    {
        bool Before;
        bool Confirm;
        const char* NextOpening;
    };
    // The click flips the state, and OK keeps the flipped one while Cancel drops it. Starting
    // checked, OK leads to "unchecked" at the next opening and Cancel to "checked".
    const Case Cases[] = {
        {true, true, "unchecked"},
        {true, false, "checked"},
        {false, true, "checked"},
        {false, false, "unchecked"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Before ? "checked, " : "unchecked, ") +
                     (C.Confirm ? "clicked and OK" : "clicked and Cancel"));
        SquareSizeChecked = C.Before;
        TGameOptions Options = Unusual();
        TGameOptions::TOptions Changed;
        RunDialog(Options, Changed, [&C](TGameOptionsDialog* Dialog) {
            Click(Find(Dialog, "CheckBoxSquareSize"));
            Click(C.Confirm ? Dialog->ButtonOk : Dialog->ButtonCancel);
        });
        // Opens a second dialog and cancels it, so the carried state is read without being
        // changed.
        EXPECT_EQ(ShownOn(Options, "Universe", "CheckBoxSquareSize"), C.NextOpening);
    }
}

TEST_F(GameOptionsDialogTest, ANonSquareSizeIsShownAndReturnedUnchangedWhileSquareIsChecked)
{
    TGameOptions Options = Unusual(); // 120 x 80
    TGameOptions::TOptions Changed;
    const bool Result = RunDialog(Options, Changed, [](TGameOptionsDialog* Dialog) {
        // Filling the edits from the record must not trigger the coupling that typing does;
        // otherwise 120 x 80 would come up as a square and OK would report goSize.
        EXPECT_EQ(Shown(Find(Dialog, "CheckBoxSquareSize")), "checked");
        EXPECT_EQ(Shown(Find(Dialog, "EditWidth")), "120");
        EXPECT_EQ(Shown(Find(Dialog, "EditHeight")), "80");
        ClickOkToClose(Dialog);
    });
    EXPECT_TRUE(Result);
    EXPECT_PRED_FORMAT2(Same, Changed, TGameOptions::TOptions());
    EXPECT_PRED_FORMAT2(Same, Options, Unusual());
}
