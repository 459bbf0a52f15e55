/*
 * Offers the named colours and one custom colour in a drop-down list, with a dialog for choosing
 * others. Row 0 is the custom colour and row n is NamedColors[n - 1]. User choices from the list
 * or the dialog end in SetSelectedColor, which sets the current row and remembers a colour the
 * table lacks. Painting runs through the item delegate for both the open list and the closed box;
 * it calls back into the frame, which reads the custom colour at that moment.
 */
#include "settings/SelColorFrm.h"

#include "settings/ColorFns.h"
#include "settings/ErrorReport.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QIcon>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>

namespace {

constexpr int FrameWidth = 165;
constexpr int FrameHeight = 22;
constexpr int ButtonSize = 22;
constexpr int VisibleItems = 16;

// Paints each list item through the frame that owns the list.
class TColorItemDelegate : public QStyledItemDelegate
{
public:
    // The frame is also the parent, because setItemDelegate takes no ownership; FFrame therefore
    // stays valid as long as the delegate.
    explicit TColorItemDelegate(TSelColorFrame* Frame) : QStyledItemDelegate(Frame), FFrame(Frame)
    {
    }

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override
    {
        const bool selected = Option.state.testFlag(QStyle::State_Selected);
        Painter->save();
        Painter->setFont(Option.font);
        Painter->setPen(
            Option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        GuardedLater(
            [&] { FFrame->ComboBoxColorsDrawItem(*Painter, Index.row(), Option.rect, selected); });
        // A thin outline keeps a swatch as light as the list (White) from looking empty; a
        // selected swatch has its white outline already.
        if (!selected) {
            Painter->setPen(Option.palette.color(QPalette::Dark));
            Painter->setBrush(Qt::NoBrush);
            // A one-pixel pen draws the right and bottom edges just outside the rectangle, so an
            // 18-pixel swatch would get a 19-pixel outline without the -1.
            Painter->drawRect(SwatchRect(Option.rect).adjusted(0, 0, -1, -1));
        }
        Painter->restore();
    }

    // Wide enough for the swatch, the gap and the whole caption.
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(Option, Index);
        const int h = size.height();
        const QString caption = Index.data(Qt::DisplayRole).toString();
        // With a row height of 22 and a caption of 50 pixels this gives 44 + 7 + 50 + 7 = 108.
        size.setWidth(2 * h + h / 3 + Option.fontMetrics.horizontalAdvance(caption) + h / 3);
        return size;
    }

private:
    TSelColorFrame* FFrame;
};

// A drop-down list whose closed box shows the selected item as the list draws it: swatch and
// caption.
class TColorComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

    // The dropped-down list is at least wide enough for the longest caption beside its swatch.
    void showPopup() override
    {
        const int scrollBar = view()->verticalScrollBar()->sizeHint().width();
        // Set before the base class opens the popup, which is sized then; the scroll bar's width
        // is added because it takes room from the rows.
        view()->setMinimumWidth(WidestItem() + scrollBar);
        QComboBox::showPopup();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        if (currentIndex() >= 0)
            PaintCurrentItem(painter, option);
    }

private:
    int WidestItem() const
    {
        QStyleOptionViewItem option;
        option.initFrom(view());
        // initFrom copies the font metrics but not the font, and the delegate uses both.
        option.font = view()->font();
        int widest = 0;
        for (int row = 0; row < count(); ++row) {
            const QModelIndex index = model()->index(row, modelColumn(), rootModelIndex());
            widest = std::max(widest, itemDelegate()->sizeHint(option, index).width());
        }
        return widest;
    }

    void PaintCurrentItem(QPainter& Painter, const QStyleOptionComboBox& Option)
    {
        QStyleOptionViewItem item;
        item.initFrom(this);
        item.font = font();
        item.rect = style()->subControlRect(QStyle::CC_ComboBox, &Option,
                                            QStyle::SC_ComboBoxEditField, this);
        item.state.setFlag(QStyle::State_Selected, hasFocus());
        const QModelIndex index = model()->index(currentIndex(), modelColumn(), rootModelIndex());
        itemDelegate()->paint(&Painter, item, index);
    }
};

} // namespace

TSelColorFrame::TSelColorFrame(QWidget* Parent)
    : QWidget(Parent), ComboBoxColors(new TColorComboBox(this)), ButtonBrowse(new QToolButton(this))
{
    setObjectName(QStringLiteral("SelColorFrame"));
    ComboBoxColors->setObjectName(QStringLiteral("ComboBoxColors"));
    ComboBoxColors->setMaxVisibleItems(VisibleItems);
    ComboBoxColors->setToolTip(QStringLiteral("Background color"));
    ComboBoxColors->setItemDelegate(new TColorItemDelegate(this));
    ComboBoxColors->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Styles that show the list as a menu ignore setMaxVisibleItems; this makes them use an
    // ordinary list.
    ComboBoxColors->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    FillList();
    ButtonBrowse->setObjectName(QStringLiteral("ButtonBrowse"));
    ButtonBrowse->setFocusPolicy(Qt::StrongFocus);
    // activated comes only from the user's choice, even of the row already current, so
    // setCurrentIndex in SetSelectedColor does not lead back here.
    connect(ComboBoxColors, &QComboBox::activated, this,
            [this] { Guarded([this] { ComboBoxColorsClick(); }); });
    connect(ButtonBrowse, &QToolButton::clicked, this,
            [this] { Guarded([this] { ButtonBrowseClick(); }); });
    resize(FrameWidth, FrameHeight);
}

QSize TSelColorFrame::sizeHint() const
{
    return QSize(FrameWidth, FrameHeight);
}

void TSelColorFrame::SetSelectedColor(TColor Value)
{
    // FSelColor starts as 0, so without the index test a first call with 0 would return with no
    // row selected.
    if (Value == FSelColor && ComboBoxColors->currentIndex() >= 0)
        return;
    FSelColor = Value;
    int index = -1;
    if (FindNamedColor(Value, index)) {
        ComboBoxColors->setCurrentIndex(index + 1);
        // The first named colour also fills an empty custom colour; later named ones leave it
        // alone.
        if (FCustomColor == -1)
            FCustomColor = Value;
    } else {
        ComboBoxColors->setCurrentIndex(0);
        FCustomColor = Value;
        // Going from one custom colour to another leaves row 0 current, so the box sees no change
        // and would keep the old swatch.
        RepaintList();
    }
}

void TSelColorFrame::SetColorDialog(QColorDialog* Dialog)
{
    FColorDialog = Dialog;
    if (FColorDialog)
        FColorDialog->setOption(QColorDialog::DontUseNativeDialog);
}

void TSelColorFrame::SetBrowseIcon(const QIcon& Icon)
{
    ButtonBrowse->setIcon(Icon);
}

void TSelColorFrame::ComboBoxColorsDrawItem(QPainter& Canvas, int Index, const QRect& Rect,
                                            bool Selected)
{
    if (Index >= 1) {
        DrawNamedColorItem(Canvas, clWindow, Index - 1, Selected, Rect);
        return;
    }
    const TColor swatch = FCustomColor == -1 ? 0xFFFFFF : FCustomColor;
    DrawColorItem(Canvas, clWindow, ComboBoxColors->itemText(Index), Selected, Rect, swatch);
}

void TSelColorFrame::resizeEvent(QResizeEvent*)
{
    // At a width of 165 the box gets 143 pixels and the button starts at 143.
    const int buttonLeft = width() - ButtonSize;
    ComboBoxColors->setGeometry(0, 0, buttonLeft, height());
    ButtonBrowse->setGeometry(buttonLeft, 0, ButtonSize, ButtonSize);
}

void TSelColorFrame::FillList()
{
    QStringList captions{QString::fromLatin1(SCustomColor)};
    GetNamedColorCaptions(captions);
    ComboBoxColors->addItems(captions);
    // Adding items to an empty box makes row 0 current; -1 restores "nothing selected", which
    // SetSelectedColor tests for.
    ComboBoxColors->setCurrentIndex(-1);
}

void TSelColorFrame::ComboBoxColorsClick()
{
    const int index = ComboBoxColors->currentIndex();
    if (index <= 0)
        SetSelectedColor(FCustomColor);
    else
        SetSelectedColor(NamedColors[index - 1].Color);
}

void TSelColorFrame::ButtonBrowseClick()
{
    if (!FColorDialog)
        return;
    // The dialog is shared, so it is set to this frame's colour before each use; cancelling leaves
    // the selection as it was.
    FColorDialog->setCurrentColor(ToQColor(FSelColor));
    if (FColorDialog->exec() == QDialog::Accepted)
        SetSelectedColor(ToTColor(FColorDialog->selectedColor()));
}

void TSelColorFrame::RepaintList()
{
    ComboBoxColors->update();
    // The rows are painted on the view's viewport, so updating the view itself would not redraw
    // them.
    ComboBoxColors->view()->viewport()->update();
}
