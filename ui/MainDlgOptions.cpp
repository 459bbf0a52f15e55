// The Options and About commands of the main window.

#include "about/AboutBox.h"
#include "settings/GameOptionsDlg.h"
#include "ui/MainDlg.h"

#include <QAction>
#include <exception>

void TMainDialog::ActionOptionsExecute()
{
    TGameOptions::TOptions changed;
    TGameOptions edited = FOptions;
    if (!TGameOptionsDialog::Execute(edited, changed))
        return;
    ApplyOptions(edited, changed);
}

void TMainDialog::ApplyOptions(const TGameOptions& Edited, const TGameOptions::TOptions& Changed)
{
    FOptions = Edited;
    ApplyChangedOptions(Changed);
}

// Pushes the changed groups of settings into the game and the view, in this order; the other
// groups are read from the settings where they are used.
void TMainDialog::ApplyChangedOptions(const TGameOptions::TOptions& Changed)
{
    using O = TGameOptions;
    std::exception_ptr sizeError;
    if (Changed.contains(O::goSize)) {
        try {
            ApplySize();
        } catch (...) {
            sizeError = std::current_exception();
        }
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
    if (sizeError)
        std::rethrow_exception(sizeError);
}

// A size that cannot be made (the engine refuses it before it changes anything) leaves the
// field as it is, and the settings say so, so that no size that failed is ever stored.
void TMainDialog::ApplySize()
{
    try {
        FGame->SetSize(FOptions.Size);
    } catch (...) {
        FOptions.Size = FGame->Size();
        throw;
    }
    KeepSelectionInField();
    UpdateFieldSize();
}

void TMainDialog::ActionAboutExecute()
{
    AboutBox->Execute();
}
