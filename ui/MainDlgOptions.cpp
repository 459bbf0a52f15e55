// The Options and About commands of the main window.

#include "about/AboutBox.h"
#include "settings/GameOptionsDlg.h"
#include "ui/MainDlg.h"

#include <QAction>

void TMainDialog::ActionOptionsExecute()
{
    TGameOptions::TOptions changed;
    if (!TGameOptionsDialog::Execute(FOptions, changed))
        return;
    ApplyChangedOptions(changed);
}

// Pushes the changed groups of settings into the game and the view, in this order; the other
// groups are read from the settings where they are used.
void TMainDialog::ApplyChangedOptions(const TGameOptions::TOptions& Changed)
{
    using O = TGameOptions;
    if (Changed.contains(O::goSize)) {
        FGame->SetSize(FOptions.Size);
        KeepSelectionInField();
        UpdateFieldSize();
    }
    if (Changed.contains(O::goColors))
        FGame->SetColors(FOptions.Colors);
    if (!(Changed & O::TOptions{O::goColors, O::goRasterColor, O::goIsRaster, O::goIsPitch})
             .empty())
        Redraw();
    if (Changed.contains(O::goIsRaster))
        ActionRaster->setChecked(FOptions.IsRaster);
    if (Changed.contains(O::goCellSize))
        UpdateFieldSize();
    if (Changed.contains(O::goSpeed))
        UpdateSpeed();
    if (Changed.contains(O::goIsWrapping))
        FGame->SetWrapping(FOptions.IsWrapping);
}

void TMainDialog::ActionAboutExecute()
{
    AboutBox->Execute();
}
