/*
 * These tests operate TSelColorFrame, a combo box of named colours with a browse button, through
 * real windows, key presses and mouse clicks. Row 0 is "Custom" and row i + 1 stands for
 * NamedColors[i]. Most tests set or pick a colour and then compare what the frame exposes: the
 * caption shown, the value of SelectedColor and the painted swatch of the "Custom" row.
 * SelColorFrame shows a new frame for each test, and BrowseDialog extends it with a colour dialog
 * that a timer operates while the click on the button is still blocked.
 */
#include "settings/ColorFns.h"
#include "settings/SelColorFrm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TColor Named(const char* Caption)
{
    for (const TNamedColor& entry : NamedColors)
        if (entry.Caption == QLatin1String(Caption))
            return entry.Color;
    // This records a failure without stopping the test, so the caller goes on with 0.
    ADD_FAILURE() << "no colour named " << Caption;
    return 0;
}

class SelColorFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Frame.show();
        // The popup and key events need a window that is really on screen; a failure here keeps
        // the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    }

    QString Shown() const { return Frame.ComboBoxColors->currentText(); }

    // Picks Caption the way a keyboard user does: open the list, move to the item, press Enter.
    void Pick(const QString& Caption)
    {
        QComboBox* combo = Frame.ComboBoxColors;
        const int row = combo->findText(Caption, Qt::MatchExactly);
        ASSERT_GE(row, 0) << Caption.toStdString();
        // Going through the popup makes the combo box report a user's choice, even when the chosen
        // row is already current. Calling setCurrentIndex on the combo box itself would not emit
        // that signal.
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(list->isVisible());
        list->setCurrentIndex(combo->model()->index(row, 0));
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_FALSE(list->isVisible());
    }

    // The list item Row as the drop-down list paints it.
    QImage PaintedItem(int Row, bool Selected = false)
    {
        QImage image(140, 20, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        // initFrom also fills in the rectangle and state of the view, so it has to come before the
        // two lines that replace them.
        option.initFrom(Frame.ComboBoxColors->view());
        option.rect = image.rect();
        option.state.setFlag(QStyle::State_Selected, Selected);
        const QModelIndex index = Frame.ComboBoxColors->model()->index(Row, 0);
        Frame.ComboBoxColors->itemDelegate()->paint(&painter, option, index);
        return image;
    }

    // A pixel well inside the swatch of a 20-pixel high item.
    QColor CustomSwatch() { return PaintedItem(0).pixelColor(20, 10); }

    TSelColorFrame Frame;
};

TEST_F(SelColorFrame, ShowsCustomAndTheNamedColoursBesideTheBrowseButton)
{
    QComboBox* combo = Frame.ComboBoxColors;
    EXPECT_EQ(Frame.size(), QSize(165, 22));
    EXPECT_EQ(Frame.ButtonBrowse->geometry(), QRect(143, 0, 22, 22));
    EXPECT_EQ(combo->geometry(), QRect(0, 0, 143, 22));
    EXPECT_TRUE(Frame.ButtonBrowse->text().isEmpty());
    // The picture has the size later asked for, so the sampled pixel is not altered by scaling.
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    Frame.SetBrowseIcon(QIcon(picture));
    EXPECT_EQ(Frame.ButtonBrowse->icon().pixmap(16, 16).toImage().pixelColor(8, 8),
              QColor(Qt::red));
    EXPECT_EQ(combo->toolTip(), QStringLiteral("Background color"));
    EXPECT_EQ(combo->maxVisibleItems(), 16);
    ASSERT_EQ(combo->count(), 1 + NamedColorCount);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Custom"));
    for (int i = 0; i < NamedColorCount; ++i)
        EXPECT_EQ(combo->itemText(i + 1), NamedColors[i].Caption);
}

TEST_F(SelColorFrame, DroppedDownListShowsSixteenWholeCaptions)
{
    QComboBox* combo = Frame.ComboBoxColors;
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    const QRect visible = list->viewport()->rect();
    const auto rowRect = [&](int Row) { return list->visualRect(combo->model()->index(Row, 0)); };
    // Rows count from 0, so row 15 is the sixteenth and last that must fit, and row 16 must need
    // scrolling.
    EXPECT_TRUE(visible.contains(rowRect(15)));
    EXPECT_FALSE(visible.contains(rowRect(16)));

    const int h = rowRect(0).height();
    const QString longest = QStringLiteral("Light Golden Rod Yellow");
    ASSERT_GE(combo->findText(longest), 0);
    // Room for the swatch and its margins is reckoned from the row height h: with h = 18 that is
    // 36 + 6 = 42 pixels beside the longest caption. The viewport is measured, so a scroll bar
    // does not count as usable width.
    EXPECT_GE(visible.width(), 2 * h + h / 3 + list->fontMetrics().horizontalAdvance(longest));
    combo->hidePopup();
}

TEST_F(SelColorFrame, NewFrameHasNoItemAndAWhiteCustomSwatch)
{
    EXPECT_EQ(Frame.ComboBoxColors->currentIndex(), -1);
    EXPECT_EQ(Frame.SelectedColor(), 0);
    EXPECT_EQ(CustomSwatch(), QColor(Qt::white));
}

TEST_F(SelColorFrame, FirstColourBlackShowsBlack)
{
    // A new frame already reports 0, the value of black, so a setter that skipped unchanged values
    // would leave the combo box with no row selected.
    Frame.SetSelectedColor(Named("Black"));
    EXPECT_EQ(Shown(), QStringLiteral("Black"));
    EXPECT_EQ(Frame.SelectedColor(), Named("Black"));
}

TEST_F(SelColorFrame, PickingASharedValueShowsItsFirstNameThenKeepsThePickedOne)
{
    struct Case
    {
        const char* picked;
        const char* first;
    };
    // The two captions of each pair share one value. Coming from Navy, picking "Cyan" changes the
    // colour and the caption jumps to the first match, "Aqua"; picking it again changes no value,
    // so the picked row stays. Setting Navy first gives each pair that starting point.
    for (const Case c : {Case{"Cyan", "Aqua"}, {"Magenta", "Fuchsia"}}) {
        Frame.SetSelectedColor(Named("Navy"));
        Pick(c.picked);
        EXPECT_EQ(Shown(), QLatin1String(c.first)) << c.picked;
        EXPECT_EQ(Frame.SelectedColor(), Named(c.picked));
        Pick(c.picked);
        EXPECT_EQ(Shown(), QLatin1String(c.picked));
        EXPECT_EQ(Frame.SelectedColor(), Named(c.picked));
    }
}

TEST_F(SelColorFrame, WritingASharedValueShowsItsFirstName)
{
    Frame.SetSelectedColor(Named("Magenta"));
    EXPECT_EQ(Shown(), QStringLiteral("Fuchsia"));
}

TEST_F(SelColorFrame, ColourOutsideTheTableSelectsCustomInThatColour)
{
    const TColor odd = RgbColor(1, 2, 3);
    Frame.SetSelectedColor(Named("Teal"));
    Frame.SetSelectedColor(odd);
    EXPECT_EQ(Frame.ComboBoxColors->currentIndex(), 0);
    EXPECT_EQ(Shown(), QStringLiteral("Custom"));
    EXPECT_EQ(Frame.SelectedColor(), odd);
    EXPECT_EQ(CustomSwatch(), QColor(1, 2, 3));
}

TEST_F(SelColorFrame, PickingCustomBringsTheCustomColourBack)
{
    const TColor odd = RgbColor(1, 2, 3);
    Frame.SetSelectedColor(odd);
    Pick(QStringLiteral("Red"));
    EXPECT_EQ(Frame.SelectedColor(), Named("Red"));
    // Choosing a named colour must not overwrite the remembered custom colour, or the next pick of
    // "Custom" could not bring it back.
    EXPECT_EQ(CustomSwatch(), QColor(1, 2, 3));
    Pick(QStringLiteral("Custom"));
    EXPECT_EQ(Frame.SelectedColor(), odd);
    EXPECT_EQ(Shown(), QStringLiteral("Custom"));
}

TEST_F(SelColorFrame, FirstColourBecomesTheCustomSwatchUntilAnUnnamedOne)
{
    // The first colour a new frame receives fills the custom swatch even if it has a name. Later
    // named colours leave the swatch alone, and only an unnamed one replaces it.
    Frame.SetSelectedColor(Named("Teal"));
    EXPECT_EQ(CustomSwatch(), ToQColor(Named("Teal")));
    Frame.SetSelectedColor(Named("Navy"));
    EXPECT_EQ(CustomSwatch(), ToQColor(Named("Teal")));
    Frame.SetSelectedColor(RgbColor(9, 8, 7));
    Frame.SetSelectedColor(Named("Navy"));
    EXPECT_EQ(CustomSwatch(), QColor(9, 8, 7));
}

TEST_F(SelColorFrame, SystemColourIsPassedThroughAsCustom)
{
    Frame.SetSelectedColor(clWindow);
    EXPECT_EQ(Shown(), QStringLiteral("Custom"));
    // The system colour comes back as the same symbolic value, not as the RGB colour it currently
    // stands for; only the painting resolves it.
    EXPECT_EQ(Frame.SelectedColor(), clWindow);
    EXPECT_EQ(CustomSwatch(), ToQColor(clWindow));
}

TEST_F(SelColorFrame, ClosedListShowsTheSelectedSwatch)
{
    Frame.SetSelectedColor(RgbColor(1, 2, 3));
    const QImage closed = Frame.ComboBoxColors->grab().toImage();
    // The position of the swatch in the closed box depends on the widget style, so matching pixels
    // are counted over the whole image instead of sampling one point.
    int swatchPixels = 0;
    for (int y = 0; y < closed.height(); ++y)
        for (int x = 0; x < closed.width(); ++x)
            swatchPixels += closed.pixelColor(x, y) == QColor(1, 2, 3);
    EXPECT_GE(swatchPixels, 30);
}

// Presses the browse button; while the colour dialog runs, a timer waits until it is the active
// modal window, records the colour it opened with, sets Chosen and presses Button.
class BrowseDialog : public SelColorFrame
{
protected:
    void SetUp() override
    {
        SelColorFrame::SetUp();
        Frame.SetColorDialog(&Dialog);
    }

    void Browse(const QColor& Chosen, QDialogButtonBox::StandardButton Button)
    {
        // The click at the end of this function does not return until the dialog closes, so the
        // timer must be running beforehand. Its callback then fires inside the dialog's own event
        // loop, and the captured locals are still alive.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() != &Dialog)
                return;
            // Stopping first makes the callback act once, and the stopped timer later serves as
            // proof that the dialog was reached.
            poll.stop();
            // The opening colour must be saved before the next line overwrites it.
            OpenedWith = Dialog.currentColor();
            Dialog.setCurrentColor(Chosen);
            auto* buttons = Dialog.findChild<QDialogButtonBox*>();
            // A failure here leaves only the callback, with the dialog still open; the timeout
            // below then closes it.
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(buttons->button(Button), Qt::LeftButton);
        });
        poll.start();
        // Dialog is the context object, so a timeout still pending when the test ends is dropped
        // with it.
        QTimer::singleShot(10000, &Dialog, &QDialog::reject); // never hang the run
        QTest::mouseClick(Frame.ButtonBrowse, Qt::LeftButton);
        EXPECT_FALSE(poll.isActive()) << "the colour dialog never became the active modal window";
    }

    QColorDialog Dialog;
    QColor OpenedWith;
};

TEST_F(BrowseDialog, ConfirmedColourBecomesTheSelection)
{
    Frame.SetSelectedColor(Named("Gold"));
    Browse(QColor(1, 2, 3), QDialogButtonBox::Ok);
    EXPECT_EQ(OpenedWith, ToQColor(Named("Gold")));
    EXPECT_EQ(Frame.SelectedColor(), RgbColor(1, 2, 3));
    EXPECT_EQ(Shown(), QStringLiteral("Custom"));
    EXPECT_EQ(CustomSwatch(), QColor(1, 2, 3));
}

TEST_F(BrowseDialog, ConfirmedNamedColourSelectsItsName)
{
    Frame.SetSelectedColor(Named("Gold"));
    // A confirmed colour takes the same lookup as one set in code, so a value found in the table
    // shows its name and not "Custom".
    Browse(ToQColor(Named("Sienna")), QDialogButtonBox::Ok);
    EXPECT_EQ(Frame.SelectedColor(), Named("Sienna"));
    EXPECT_EQ(Shown(), QStringLiteral("Sienna"));
}

TEST_F(BrowseDialog, CancelChangesNothing)
{
    Frame.SetSelectedColor(Named("Gold"));
    Browse(QColor(1, 2, 3), QDialogButtonBox::Cancel);
    EXPECT_EQ(Frame.SelectedColor(), Named("Gold"));
    EXPECT_EQ(Shown(), QStringLiteral("Gold"));
    // Gold is in the swatch because it was the first colour set; the colour tried in the cancelled
    // dialog must not reach it.
    EXPECT_EQ(CustomSwatch(), ToQColor(Named("Gold")));
}

TEST_F(SelColorFrame, BrowseWithoutADialogChangesNothing)
{
    Frame.SetSelectedColor(Named("Gold"));
    // This fixture never calls SetColorDialog, so the click must return without opening anything.
    QTest::mouseClick(Frame.ButtonBrowse, Qt::LeftButton);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Frame.SelectedColor(), Named("Gold"));
    EXPECT_EQ(Shown(), QStringLiteral("Gold"));
}

} // namespace
