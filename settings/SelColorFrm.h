#pragma once
// A colour picker: a drop-down list of the named colours with a swatch beside each name, headed
// by "Custom" for any other colour, and a button that opens a colour dialog.

#include "core/Types.h"

#include <QWidget>

class QColorDialog;
class QComboBox;
class QIcon;
class QPainter;
class QRect;
class QToolButton;

// The caption of the list's first item, which stands for a colour not in the named table.
inline constexpr char SCustomColor[] = "Custom";

class TSelColorFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TSelColorFrame(QWidget* Parent = nullptr);

    TColor SelectedColor() const { return FSelColor; }
    // Selects the list item for Value: the first named colour with that value, else "Custom",
    // which then takes Value. Writing the colour already selected changes nothing once an item
    // is selected.
    void SetSelectedColor(TColor Value);

    // The dialog the browse button opens; shared, not owned. Without one the button does nothing.
    QColorDialog* ColorDialog() const { return FColorDialog; }
    void SetColorDialog(QColorDialog* Dialog);

    void SetBrowseIcon(const QIcon& Icon);

    // Paints list item Index: "Custom" with the custom colour (white while there is none), or
    // the named colour Index - 1.
    void ComboBoxColorsDrawItem(QPainter& Canvas, int Index, const QRect& Rect, bool Selected);

    QSize sizeHint() const override;

    QComboBox* ComboBoxColors;
    QToolButton* ButtonBrowse;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void FillList();
    void ComboBoxColorsClick();
    void ButtonBrowseClick();
    void RepaintList();

    TColor FSelColor = 0;
    TColor FCustomColor = -1; // the colour behind "Custom"; -1 while there is none
    QColorDialog* FColorDialog = nullptr;
};
