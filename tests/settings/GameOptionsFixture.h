#pragma once
// Opening the program's options dialog the way the main window does, and working its pages the
// way a person does: choosing chapters in the list, typing into edits, clicking buttons and
// reading the messages that come up.

#include "DialogFixture.h"
#include "settings/GameOptionsDlg.h"
#include "settings/OptionsSceneryFrm.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <sstream>
#include <string>

// Records and sets of groups are compared through these, so that a failure names the fields and
// groups. (A PrintTo overload would not do: other test files print the same types without it.)
inline std::string Describe(const TGameOptions::TOptions& Set)
{
    static const char* const Names[] = {
        "goSize",    "goColors", "goRasterColor", "goCellSize",   "goIsRaster",
        "goIsPitch", "goSpeed",  "goIsWrapping",  "goStopOnDead", "goShowPass1",
        "goGif",     "goText",   "goDescription"};
    std::string Text = "[";
    for (int Member = TGameOptions::goSize; Member <= TGameOptions::goDescription; ++Member)
        if (Set.contains(static_cast<TGameOptions::TOption>(Member)))
            Text += std::string(Text.size() > 1 ? ", " : "") + Names[Member];
    return Text + "]";
}

inline std::string Describe(const TGameOptions& O)
{
    std::ostringstream Out;
    Out << "{Name \"" << O.Name.toStdString() << "\", Comments \"" << O.Comments.toStdString()
        << "\", Size " << O.Size.cx << 'x' << O.Size.cy << ", Colors " << O.Colors[0] << ' '
        << O.Colors[1] << ' ' << O.Colors[2] << ' ' << O.Colors[3] << ", RasterColor "
        << O.RasterColor << ", CellSize " << O.CellSize << ", IsRaster " << O.IsRaster
        << ", IsPitch " << O.IsPitch << ", Speed " << O.Speed << ", IsWrapping " << O.IsWrapping
        << ", StopOnDead " << O.StopOnDead << ", ShowPass1 " << O.ShowPass1 << ", GifDelay "
        << O.GifDelay << ", GifSize " << O.GifSize << ", Text \"" << O.Text.toStdString()
        << "\", TextCentered " << O.TextCentered << '}';
    return Out.str();
}

// For EXPECT_PRED_FORMAT2(Same, Actual, Expected) with two records or two sets of groups.
template <class T>
testing::AssertionResult Same(const char* ActualText, const char* ExpectedText, const T& Actual,
                              const T& Expected)
{
    if (Actual == Expected)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << ActualText << " is " << Describe(Actual) << "\n"
                                       << ExpectedText << " is " << Describe(Expected);
}

class GameOptionsTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        RegisterOptionPages();
        FSquareSizeChecked = SquareSizeChecked;
        SquareSizeChecked = true; // as at the start of the program
    }

    void TearDown() override
    {
        SquareSizeChecked = FSquareSizeChecked;
        DialogTest::TearDown();
    }

    // Opens the options dialog on Options as the main window does and runs Steps while it is
    // shown; Steps closes it. Answers what Execute answered.
    static bool RunDialog(TGameOptions& Options, TGameOptions::TOptions& Changed,
                          std::function<void(TGameOptionsDialog*)> Steps)
    {
        WhenModal<TGameOptionsDialog>(std::move(Steps));
        return TGameOptionsDialog::Execute(Options, Changed);
    }

    // Opens the options dialog, shows the chapter Caption and answers the text that Control
    // shows there (see Shown).
    static QString ShownOn(const TGameOptions& Options, const QString& Caption,
                           const QString& Control)
    {
        TGameOptions Copy = Options;
        TGameOptions::TOptions Changed;
        QString Text;
        RunDialog(Copy, Changed, [&](TGameOptionsDialog* Dialog) {
            ShowChapter(Dialog, Caption);
            Text = Shown(Find(Dialog, Control));
            Click(Dialog->ButtonCancel);
        });
        return Text;
    }

    // Clicks the chapter Caption in the list.
    static void ShowChapter(TGameOptionsDialog* Dialog, const QString& Caption)
    {
        QListWidget* List = Dialog->ListBoxChapters;
        const QList<QListWidgetItem*> Items = List->findItems(' ' + Caption, Qt::MatchExactly);
        ASSERT_EQ(Items.size(), 1) << Caption.toStdString();
        const QRect Item = List->visualItemRect(Items.first());
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Item.center());
        QApplication::processEvents(); // the page is laid out before anyone clicks on it
    }

    // The control with the object name Name on one of the dialog's pages.
    static QWidget* Find(TGameOptionsDialog* Dialog, const QString& Name)
    {
        auto* Control = Dialog->PanelChapter->findChild<QWidget*>(Name);
        EXPECT_NE(Control, nullptr) << Name.toStdString();
        return Control;
    }

    // What a control shows: an edit's text, "checked" or "unchecked" for a check box ("off"
    // appended while it is disabled), a track bar's position, a colour frame's list item.
    static QString Shown(QWidget* Control)
    {
        if (auto* Edit = qobject_cast<QLineEdit*>(Control))
            return Edit->text();
        if (auto* Memo = qobject_cast<QPlainTextEdit*>(Control))
            return Memo->toPlainText();
        if (auto* CheckBox = qobject_cast<QCheckBox*>(Control))
            return QString(CheckBox->isChecked() ? "checked" : "unchecked") +
                   (CheckBox->isEnabled() ? "" : " off");
        if (auto* TrackBar = qobject_cast<QSlider*>(Control))
            return QString::number(TrackBar->value());
        if (auto* Combo = Control ? Control->findChild<QComboBox*>() : nullptr)
            return Combo->currentText();
        return QStringLiteral("?");
    }

    // Replaces what the edit or memo holds by Text, typed line by line; moves a track bar to
    // the position Text with the arrow keys.
    static void Type(QWidget* Control, const QString& Text)
    {
        if (qobject_cast<QSlider*>(Control)) {
            QTest::keyClick(Control, Qt::Key_Home);
            for (int Step = 0; Step < Text.toInt(); ++Step)
                QTest::keyClick(Control, Qt::Key_Right);
            return;
        }
        QTest::keyClick(Control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Control, Qt::Key_Delete);
        const QStringList Lines = Text.split('\n');
        for (qsizetype I = 0; I < Lines.size(); ++I) {
            if (I > 0)
                QTest::keyClick(Control, Qt::Key_Return);
            QTest::keyClicks(Control, Lines[I]);
        }
    }

    // Clicks the middle of a button; a check box on its box, at its left end, since a wide check
    // box takes clicks only on its box and caption.
    static void Click(QWidget* Control)
    {
        if (qobject_cast<QCheckBox*>(Control)) {
            const int Middle = Control->height() / 2;
            QTest::mouseClick(Control, Qt::LeftButton, {}, QPoint(Middle, Middle));
        } else {
            QTest::mouseClick(Control, Qt::LeftButton);
        }
    }

    // Picks Caption in a colour frame's list the way a keyboard user does.
    static void PickColor(QWidget* ColorFrame, const QString& Caption)
    {
        auto* Combo = ColorFrame->findChild<QComboBox*>();
        ASSERT_NE(Combo, nullptr);
        const int Row = Combo->findText(Caption, Qt::MatchExactly);
        ASSERT_GE(Row, 0) << Caption.toStdString();
        Combo->showPopup();
        Combo->view()->setCurrentIndex(Combo->model()->index(Row, 0));
        QTest::keyClick(Combo->view(), Qt::Key_Return);
    }

    // Presses OK, which is expected to close the dialog; a dialog left open fails the test and
    // is cancelled, so that the test ends.
    static void ClickOkToClose(TGameOptionsDialog* Dialog)
    {
        Click(Dialog->ButtonOk);
        if (Dialog->isVisible()) {
            ADD_FAILURE() << "OK did not close the dialog";
            Dialog->reject();
        }
    }

    // Presses OK while a check is expected to fail; answers the message shown, which is
    // acknowledged. The dialog stays open.
    static QString ClickOkExpectingMessage(TGameOptionsDialog* Dialog)
    {
        QString Message;
        WhenModal<QMessageBox>([&Message](QMessageBox* Box) {
            Message = Box->text();
            Click(Box->button(QMessageBox::Ok));
        });
        Click(Dialog->ButtonOk);
        EXPECT_TRUE(Dialog->isVisible());
        return Message;
    }

    // A record in which every field differs from the defaults, with a speed in the track bar's
    // range and a size that is not square.
    static TGameOptions Unusual()
    {
        TGameOptions Options;
        Options.Name = "Glider";
        Options.Comments = "first line\nsecond line";
        Options.Size = {120, 80};
        Options.Colors = {0x000000, 0x0000FF, 0x808080, 0x030201};
        Options.RasterColor = 0x00FFFF;
        Options.CellSize = 5;
        Options.IsRaster = false;
        Options.IsPitch = true;
        Options.Speed = 4;
        Options.IsWrapping = true;
        Options.StopOnDead = false;
        Options.ShowPass1 = true;
        Options.GifDelay = 12;
        Options.GifSize = 3;
        Options.Text = "Hi";
        Options.TextCentered = true;
        return Options;
    }

private:
    bool FSquareSizeChecked = true;
};
