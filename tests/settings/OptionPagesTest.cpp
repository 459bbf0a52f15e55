// The five option pages: what they show of the record, what they return for what the user
// enters, and the messages for input they refuse.

#include "GameOptionsFixture.h"
#include "core/Exception.h"
#include "core/FieldLimits.h"
#include "settings/OptionsGifFrm.h"

#include <QRegularExpression>
#include <functional>
#include <span>

namespace {

using enum TGameOptions::TOption;
using TEdit = std::function<void(TGameOptions&)>;

// One expectation about a control: the chapter whose page holds it, its name, and its state as the
// text that Shown() gives. A check box that cannot be clicked has " off" after its state.
struct ShownCase
{
    const char* Chapter;
    const char* Control;
    QString Shown;
};

class OptionPagesTest : public GameOptionsTest
{
protected:
    // Opens the dialog on Options and checks what each control shows on its page.
    static void ExpectPagesShow(const TGameOptions& Options, std::span<const ShownCase> Cases)
    {
        // RunDialog takes the record by reference and may write to it, so the caller's constant
        // record is copied first.
        TGameOptions Copy = Options;
        TGameOptions::TOptions Changed;
        RunDialog(Copy, Changed, [&Cases](TGameOptionsDialog* Dialog) {
            for (const ShownCase& C : Cases) {
                // Names the control in any failure inside this pass, since all cases share the
                // same two lines.
                SCOPED_TRACE(C.Control);
                ShowChapter(Dialog, C.Chapter);
                EXPECT_EQ(Shown(Find(Dialog, C.Control)), C.Shown);
            }
            // Leaves through Cancel, so that showing the pages needs no valid input and returns
            // nothing.
            Click(Dialog->ButtonCancel);
        });
    }
};

} // namespace

// The record holds the film delay as 12 hundredths of a second, which the page shows as 120
// milliseconds. The pitch box is on but cannot be clicked, because this record hides the grid.
TEST_F(OptionPagesTest, EachPageShowsItsPartOfTheRecord)
{
    const ShownCase Cases[] = {
        {"Universe", "EditWidth", "120"},
        {"Universe", "EditHeight", "80"},
        {"Universe", "EditCellSize", "5"},
        {"Universe", "CheckBoxSquareSize", "checked"},
        {"Universe", "ColorFrameSpace", "Black"},
        {"Universe", "ColorFrameAlive", "Red"},
        {"Universe", "ColorFrameOld", "Gray"},
        {"Universe", "ColorFrameNew", "Custom"},
        {"Universe", "ColorFrameRaster", "Yellow"},
        {"Universe", "CheckBoxIsRaster", "unchecked"},
        {"Universe", "CheckBoxIsPitch", "checked off"},
        {"GIF Animation", "EditGifDelay", "120"},
        {"GIF Animation", "EditGifSize", "3"},
        {"Algorithm", "TrackBarSpeed", "4"},
        {"Algorithm", "CheckBoxIsWrapping", "checked"},
        {"Algorithm", "CheckBoxStopOnDead", "unchecked"},
        {"Algorithm", "CheckBoxShowPass1", "checked"},
        {"Tools", "EditText", "Hi"},
        {"Tools", "CheckBoxTextCentered", "checked"},
        {"Description", "EditName", "Glider"},
        {"Description", "MemoComments", "first line\nsecond line"},
    };
    ExpectPagesShow(Unusual(), Cases);
}

// The track bar ends at 10, so a greater speed in the record is shown as 10. The pitch box shows
// no " off" here because the defaults make the grid visible.
TEST_F(OptionPagesTest, TheDefaultsShowWithTheSpeedLimitedByTheTrackBar)
{
    const ShownCase Cases[] = {
        {"Universe", "EditWidth", "100"},
        {"Universe", "EditHeight", "100"},
        {"Universe", "EditCellSize", "8"},
        {"Universe", "ColorFrameSpace", "White"},
        {"Universe", "ColorFrameAlive", "Blue"},
        {"Universe", "ColorFrameOld", "Red"},
        {"Universe", "ColorFrameNew", "Lime"},
        {"Universe", "ColorFrameRaster", "Silver"},
        {"Universe", "CheckBoxIsRaster", "checked"},
        {"Universe", "CheckBoxIsPitch", "unchecked"},
        {"GIF Animation", "EditGifDelay", "200"},
        {"GIF Animation", "EditGifSize", "4"},
        {"Algorithm", "TrackBarSpeed", "10"},
        {"Tools", "EditText", "Veltrix"},
        {"Description", "EditName", ""},
        {"Description", "MemoComments", ""},
    };
    ExpectPagesShow(TGameOptions::Defaults(), Cases);
}

TEST_F(OptionPagesTest, OkReturnsWhatWasEnteredWithTheGroupsThatChanged)
{
    // One edit on one page, with the record and the set of groups that OK has to return. Groups
    // are coarser than fields: width and height share goSize, film delay and film cell size share
    // goGif, the text and its centering share goText, and name and comments share goDescription.
    struct Case
    {
        const char* Name;
        TEdit Before; // applied to Unusual(); nullptr: as it is
        const char* Chapter;
        const char* Control; // nullptr: the page is only shown
        const char* Typed;   // nullptr: the control is clicked
        TEdit Expected;      // applied to the record before; nullptr: returned unchanged
        TGameOptions::TOptions Changed;
    };
    // Delays are typed in milliseconds and stored in whole hundredths of a second, rounded down:
    // 125 gives 12, and 129 also gives 12, which is no change to this record. That is why the 125
    // case first sets the delay to 20. The pitch case first shows the grid, as its box cannot be
    // clicked otherwise. The text is trimmed before it is compared with the stored one, and case
    // counts, while comments keep their blank lines and trailing spaces.
    const Case Cases[] = {
        {"width",
         nullptr,
         "Universe",
         "EditWidth",
         "50",
         [](auto& O) { O.Size.cx = 50; },
         {goSize}},
        {"height",
         nullptr,
         "Universe",
         "EditHeight",
         "60",
         [](auto& O) { O.Size.cy = 60; },
         {goSize}},
        {"cell size",
         nullptr,
         "Universe",
         "EditCellSize",
         "3",
         [](auto& O) { O.CellSize = 3; },
         {goCellSize}},
        {"grid shown",
         nullptr,
         "Universe",
         "CheckBoxIsRaster",
         nullptr,
         [](auto& O) { O.IsRaster = true; },
         {goIsRaster}},
        {"pitch hidden",
         [](auto& O) { O.IsRaster = true; },
         "Universe",
         "CheckBoxIsPitch",
         nullptr,
         [](auto& O) { O.IsPitch = false; },
         {goIsPitch}},
        {"Square is no setting", nullptr, "Universe", "CheckBoxSquareSize", nullptr, nullptr, {}},
        {"delay 10 ms",
         nullptr,
         "GIF Animation",
         "EditGifDelay",
         "10",
         [](auto& O) { O.GifDelay = 1; },
         {goGif}},
        {"delay 125 ms",
         [](auto& O) { O.GifDelay = 20; },
         "GIF Animation",
         "EditGifDelay",
         "125",
         [](auto& O) { O.GifDelay = 12; },
         {goGif}},
        {"delay 129 ms is the same 12",
         nullptr,
         "GIF Animation",
         "EditGifDelay",
         "129",
         nullptr,
         {}},
        {"film cell size",
         nullptr,
         "GIF Animation",
         "EditGifSize",
         "7",
         [](auto& O) { O.GifSize = 7; },
         {goGif}},
        {"speed",
         nullptr,
         "Algorithm",
         "TrackBarSpeed",
         "2",
         [](auto& O) { O.Speed = 2; },
         {goSpeed}},
        {"speed 50 comes back as 10",
         [](auto& O) { O.Speed = 50; },
         "Algorithm",
         nullptr,
         nullptr,
         [](auto& O) { O.Speed = 10; },
         {goSpeed}},
        {"wrapping",
         nullptr,
         "Algorithm",
         "CheckBoxIsWrapping",
         nullptr,
         [](auto& O) { O.IsWrapping = false; },
         {goIsWrapping}},
        {"stop on dead",
         nullptr,
         "Algorithm",
         "CheckBoxStopOnDead",
         nullptr,
         [](auto& O) { O.StopOnDead = true; },
         {goStopOnDead}},
        {"show pass 1",
         nullptr,
         "Algorithm",
         "CheckBoxShowPass1",
         nullptr,
         [](auto& O) { O.ShowPass1 = false; },
         {goShowPass1}},
        {"text trimmed, was 'Hi '",
         [](auto& O) { O.Text = "Hi "; },
         "Tools",
         "EditText",
         "  Hi  ",
         [](auto& O) { O.Text = "Hi"; },
         {goText}},
        {"text trimmed, was 'hi'",
         [](auto& O) { O.Text = "hi"; },
         "Tools",
         "EditText",
         "  Hi  ",
         [](auto& O) { O.Text = "Hi"; },
         {goText}},
        {"text trimmed, was 'Hi'", nullptr, "Tools", "EditText", "  Hi  ", nullptr, {}},
        {"centered",
         nullptr,
         "Tools",
         "CheckBoxTextCentered",
         nullptr,
         [](auto& O) { O.TextCentered = false; },
         {goText}},
        {"name",
         nullptr,
         "Description",
         "EditName",
         "Blinker",
         [](auto& O) { O.Name = "Blinker"; },
         {goDescription}},
        {"comments",
         nullptr,
         "Description",
         "MemoComments",
         "one\n\ntwo ",
         [](auto& O) { O.Comments = "one\n\ntwo "; },
         {goDescription}},
        {"comments typed again",
         nullptr,
         "Description",
         "MemoComments",
         "first line\nsecond line",
         nullptr,
         {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        SquareSizeChecked = false; // each size edit on its own
        // With "Square" off, typing 50 as the width leaves the height at 80, so only the field
        // named in the case may differ.
        TGameOptions Options = Unusual();
        if (C.Before)
            C.Before(Options);
        // Copied after Before has run and before the dialog can write to Options, so it starts
        // from the record the dialog is given.
        TGameOptions Expected = Options;
        if (C.Expected)
            C.Expected(Expected);
        // Starts with two groups already set. The dialog has to replace the set and not add to it,
        // or the cases that expect an empty set would fail.
        TGameOptions::TOptions Changed{goDescription, goSize};
        const bool Result = RunDialog(Options, Changed, [&C](TGameOptionsDialog* Dialog) {
            ShowChapter(Dialog, C.Chapter);
            // A case types into its control, clicks it, or, without a control, only shows the
            // page. The last is enough to turn a speed of 50 into 10.
            if (C.Control && C.Typed)
                Type(Find(Dialog, C.Control), C.Typed);
            else if (C.Control)
                Click(Find(Dialog, C.Control));
            ClickOkToClose(Dialog);
        });
        // The result tells that OK closed the dialog, not that something changed: it is true for
        // the unchanged cases as well.
        EXPECT_TRUE(Result);
        EXPECT_PRED_FORMAT2(Same, Changed, C.Changed);
        EXPECT_PRED_FORMAT2(Same, Options, Expected);
    }
}

TEST_F(OptionPagesTest, InvalidInputIsReportedAndKeepsTheDialogOpen)
{
    // Input that OK has to refuse, with the exact message. No record is expected here because each
    // case must leave it as it was.
    struct Case
    {
        const char* Chapter;
        const char* Control;
        const char* Typed;
        const char* Message;
    };
    // Text that is no integer gets the general message, and a number out of range gets the page's
    // own. 99999999999 belongs to the first kind since it does not fit in 32 bits. A delay of 9
    // milliseconds would be 0 whole hundredths, so 10 is the smallest accepted. A text of blanks
    // counts as empty.
    const Case Cases[] = {
        {"Universe", "EditWidth", "0", "Invalid game size (minimum is 1)."},
        {"Universe", "EditHeight", "0", "Invalid game size (minimum is 1)."},
        {"Universe", "EditCellSize", "0", "Invalid cell size."},
        {"Universe", "EditWidth", "", "'' is not a valid integer value"},
        {"Universe", "EditHeight", "", "'' is not a valid integer value"},
        {"Universe", "EditCellSize", "", "'' is not a valid integer value"},
        {"Universe", "EditWidth", "99999999999", "'99999999999' is not a valid integer value"},
        {"GIF Animation", "EditGifDelay", "9", "Invalid GIF delay (>9)."},
        {"GIF Animation", "EditGifDelay", "0", "Invalid GIF delay (>9)."},
        {"GIF Animation", "EditGifDelay", "", "'' is not a valid integer value"},
        {"GIF Animation", "EditGifSize", "0", "Invalid GIF size."},
        {"GIF Animation", "EditGifSize", "", "'' is not a valid integer value"},
        {"Tools", "EditText", "   ", "Empty string not allowed."},
        {"Tools", "EditText", "", "Empty string not allowed."},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Control) + " '" + C.Typed + "'");
        // Keeps an invalid width from being copied to the height, so that the message comes from
        // the control under test.
        SquareSizeChecked = false;
        TGameOptions Options = Unusual();
        // Given a group beforehand to show that a cancelled dialog leaves the set alone, whereas
        // OK replaces it.
        TGameOptions::TOptions Changed{goText};
        QString Message;
        const bool Result = RunDialog(Options, Changed, [&](TGameOptionsDialog* Dialog) {
            ShowChapter(Dialog, C.Chapter);
            Type(Find(Dialog, C.Control), C.Typed);
            Message = ClickOkExpectingMessage(Dialog);
            // The page with the refused input is still in view after the message, so the user can
            // correct it.
            EXPECT_TRUE(Find(Dialog, C.Control)->isVisible());
            // The refused OK left the dialog open, so it needs Cancel to end the run. This is also
            // what makes the result false.
            Click(Dialog->ButtonCancel);
        });
        EXPECT_EQ(Message, C.Message);
        EXPECT_FALSE(Result);
        // Compared with a newly made record, because Options itself is what the dialog might have
        // altered.
        EXPECT_PRED_FORMAT2(Same, Options, Unusual());
        EXPECT_PRED_FORMAT2(Same, Changed, TGameOptions::TOptions{goText});
    }
}

TEST_F(OptionPagesTest, NumberEditsTakeDigitsOnly)
{
    const std::pair<const char*, const char*> Edits[] = {
        {"Universe", "EditWidth"},        {"Universe", "EditHeight"},
        {"Universe", "EditCellSize"},     {"GIF Animation", "EditGifDelay"},
        {"GIF Animation", "EditGifSize"},
    };
    // Otherwise typing a width would also write the height, and the edits could not be checked one
    // by one.
    SquareSizeChecked = false;
    TGameOptions Options = Unusual();
    TGameOptions::TOptions Changed;
    RunDialog(Options, Changed, [&Edits](TGameOptionsDialog* Dialog) {
        for (const auto& [Chapter, Control] : Edits) {
            SCOPED_TRACE(Control);
            ShowChapter(Dialog, Chapter);
            QWidget* Edit = Find(Dialog, Control);
            // Sign, letter, blank and decimal point are dropped one at a time and the digits
            // around them stay, so "-1a2 +3.4" leaves 1234. The input is filtered, not refused as
            // a whole.
            Type(Edit, "-1a2 +3.4");
            EXPECT_EQ(Shown(Edit), "1234");
        }
        Click(Dialog->ButtonCancel);
    });
}

TEST_F(OptionPagesTest, PitchCanBeChosenOnlyWhileTheGridIsVisible)
{
    TGameOptions Options = Unusual(); // grid hidden, pitch on
    TGameOptions::TOptions Changed;
    RunDialog(Options, Changed, [](TGameOptionsDialog* Dialog) {
        ShowChapter(Dialog, "Universe");
        QWidget* Visible = Find(Dialog, "CheckBoxIsRaster");
        QWidget* Pitch = Find(Dialog, "CheckBoxIsPitch");
        EXPECT_EQ(Shown(Pitch), "checked off");
        // Showing the grid only makes the pitch box available again. Its check mark was kept while
        // it was off.
        Click(Visible);
        EXPECT_EQ(Shown(Pitch), "checked");
        // Unchecks the pitch while it can still be clicked. Hiding the grid next must keep that
        // new state, not bring back the one the record had.
        Click(Pitch);
        Click(Visible);
        EXPECT_EQ(Shown(Pitch), "unchecked off");
        // The defaults change the grid box from code and not by a click, and the pitch box has to
        // become available in that case too.
        Click(Dialog->ButtonDefaults); // the defaults show the grid
        EXPECT_EQ(Shown(Pitch), "unchecked");
        Click(Dialog->ButtonCancel);
    });
}

TEST_F(OptionPagesTest, AFilmDelayIsShownInWholeHundredthsTheNextTime)
{
    TGameOptions Options = Unusual();
    TGameOptions::TOptions Changed;
    RunDialog(Options, Changed, [](TGameOptionsDialog* Dialog) {
        ShowChapter(Dialog, "GIF Animation");
        // OK stores 125 / 10 = 12 whole hundredths, so the last 5 milliseconds are lost at this
        // point and not when the delay is shown again.
        Type(Find(Dialog, "EditGifDelay"), "125");
        ClickOkToClose(Dialog);
    });
    // A second dialog opens on the record the first one wrote and shows 12 * 10 = 120, not the
    // number typed.
    EXPECT_EQ(ShownOn(Options, "GIF Animation", "EditGifDelay"), "120");
}

// A page's Dialog() gives the dialog it was built on as a TGameOptionsDialog. The plain
// TOptionsDialog is not one, so the call has to throw instead of returning a pointer of the wrong
// type.
TEST_F(OptionPagesTest, APageOfAnotherDialogRaisesAnInvalidTypecast)
{
    TOptionsDialog Plain(nullptr);
    auto* Page = new TOptionsGifFrame(&Plain);
    // Stays empty if nothing is thrown, so the comparison after the handler also catches a missing
    // exception.
    QString Message;
    try {
        Page->Dialog();
    } catch (const Exception& Error) {
        Message = Error.Message();
    }
    EXPECT_EQ(Message, "Invalid class typecast");

    TGameOptionsDialog Game(nullptr);
    EXPECT_EQ((new TOptionsGifFrame(&Game))->Dialog(), &Game);
}

TEST_F(OptionPagesTest, UniverseRefusesASizeTheMachineCannotHoldAndNamesTheLargest)
{
    // 46341 x 46341 is 2147488281 cells, while 46340 x 46340 is 2147395600 and still below 2^31 =
    // 2147483648. The case shows that the count of cells is not allowed to wrap around in 32 bits.
    for (const QString Typed : {"100000", "46341"}) { // the latter is just past 2^31 cells
        SCOPED_TRACE(Typed.toStdString());
        TGameOptions Options = Unusual();
        TGameOptions::TOptions Changed;
        QString Message;
        const bool Result = RunDialog(Options, Changed, [&](TGameOptionsDialog* Dialog) {
            ShowChapter(Dialog, "Universe");
            Type(Find(Dialog, "EditWidth"), Typed); // "Square" is checked: the height follows
            Message = ClickOkExpectingMessage(Dialog);
            Click(Dialog->ButtonCancel);
        });
        EXPECT_FALSE(Result);
        EXPECT_PRED_FORMAT2(Same, Options, Unusual());
        // Either reason may appear, since the memory of the machine running the test decides which
        // limit is met first. The second group catches the suggested edge, and \2 requires the
        // same number for the height, so the suggestion is a square.
        const QRegularExpressionMatch Match =
            QRegularExpression("^A field of " + Typed + " x " + Typed +
                               " cells (does not fit in the memory of this machine|is larger "
                               "than any field this program makes \\(at most 2147483647 "
                               "bytes\\)); the largest square field it can make is (\\d+) x "
                               "\\2 \\(\\d+ cells\\)\\.$")
                .match(Message);
        // Stops the test on a message of another form, because the edge below is read from the
        // match.
        ASSERT_TRUE(Match.hasMatch()) << Message.toStdString();
        const int Edge = Match.captured(2).toInt();
        const qsizetype Limit = FieldByteLimit(AvailableMemory());
        // Together the two checks pin the suggestion down: a field with this edge fits within the
        // limit, and one that is a single cell wider and higher does not. A merely cautious
        // suggestion would fail the second.
        EXPECT_LE(FieldBytes({Edge, Edge}), Limit);
        EXPECT_GT(FieldBytes({Edge + 1, Edge + 1}), Limit);
    }
}

TEST_F(OptionPagesTest, TheSizeOfTheFieldThatExistsIsNotCheckedAgainstFreeMemory)
{
    // The field's own memory is in use, not free: keeping its size is always allowed, even one
    // that a check against free memory would refuse.
    TGameOptions Options = Unusual();
    // The same size that is refused when typed as a new one. Here it is already the record's size,
    // so it counts as the field that exists.
    Options.Size = {100000, 100000};
    TGameOptions::TOptions Changed;
    const bool Result = RunDialog(Options, Changed, [&](TGameOptionsDialog* Dialog) {
        // Brings up the page that checks the size but types nothing, so OK sees the same numbers
        // the record holds.
        ShowChapter(Dialog, "Universe");
        ClickOkToClose(Dialog);
    });
    EXPECT_TRUE(Result);
    // An empty set shows that the size was accepted as unchanged, and not merely let through as a
    // new one.
    EXPECT_PRED_FORMAT2(Same, Changed, TGameOptions::TOptions{});
}
