#pragma once
// The "Universe" option page: the size of the field, the size of a cell on screen, the colours
// of the four cell states and the grid.

#include "settings/OptionsFrm.h"

class QColorDialog;
class QLineEdit;
class TSelColorFrame;

// The state of the Universe page's "Square" check box, carried from one opening of the options
// dialog to the next within one run of the program; never stored.
extern bool SquareSizeChecked;

class TOptionsSceneryFrame : public TOptionsFrame
{
    Q_OBJECT

public:
    explicit TOptionsSceneryFrame(TOptionsDialog* Owner);

    QLineEdit* EditWidth;
    QLineEdit* EditHeight;
    QLineEdit* EditCellSize;
    QCheckBox* CheckBoxSquareSize;
    TSelColorFrame* ColorFrameSpace;
    TSelColorFrame* ColorFrameAlive;
    TSelColorFrame* ColorFrameOld; // dying cells
    TSelColorFrame* ColorFrameNew; // born cells
    TSelColorFrame* ColorFrameRaster;
    QCheckBox* CheckBoxIsRaster;
    QCheckBox* CheckBoxIsPitch;
    QColorDialog* ColorDialog; // shared by the five colour frames

protected:
    void DoCreating() override;
    void DoLoading() override;
    void DoChecking() override;
    void DoStoring() override;

private:
    void CreateDimensionsGroup();
    void CreateColorsGroup();
    void CreateGridGroup();
    TSelColorFrame* AddColorFrame(QGridLayout* Grid, int Row, const QString& Caption,
                                  const QString& Name);

    // With "Square" checked, what the user types into one size edit goes into the other as well.
    // Only the user's edits are coupled: loading shows the stored size as it is, also when it
    // is not square.
    void EditWidthChange(QLineEdit* Edited);
    // Raises the message of TFieldSizeCheck when a changed size does not fit in memory.
    void RequireFieldFits(const TSize& Size) const;
    // "Pitch" is enabled exactly while "Visible" is checked.
    void CheckBoxIsRasterClick();
};
