// The Options and About commands of the main window.

#include "about/AboutBox.h"
#include "settings/GameOptionsDlg.h"
#include "ui/Document.h"
#include "ui/MainDlg.h"

#include <QAction>
#include <exception>

void TMainDialog::ActionOptionsExecute()
{
    TGameOptions::TOptions changed;
    TGameOptions edited = Options();
    if (!TGameOptionsDialog::Execute(edited, changed))
        return;
    ApplyOptions(edited, changed);
}

void TMainDialog::ApplyOptions(const TGameOptions& Edited, const TGameOptions::TOptions& Changed)
{
    FOptions = Edited;
    ApplyChangedOptions(Edited, Changed);
}

namespace {

// The size a game takes when it is given Size.
TSize CorrectedSize(const TSize& Size)
{
    return {Size.cx <= 0 ? 3 : Size.cx, Size.cy <= 0 ? 3 : Size.cy};
}

} // namespace

// Pushes the changed groups of settings into the document and the view, in this order; the
// other groups are read from the settings where they are used. A new size, new edges or a new
// description make one undo step.
void TMainDialog::ApplyChangedOptions(const TGameOptions& Edited,
                                      const TGameOptions::TOptions& Changed)
{
    using O = TGameOptions;
    const bool resize = Changed.contains(O::goSize) && CorrectedSize(Edited.Size) != Game().Size();
    const bool rewrap =
        Changed.contains(O::goIsWrapping) && Edited.IsWrapping != Document->Wrapping();
    const bool redescribe =
        Edited.Name != Document->Name() || Edited.Comments != Document->Description();
    const QString caption = resize || rewrap || redescribe ? QString("Options") : QString();
    // A size that cannot be made (the engine refuses it before it changes anything) leaves the
    // field as it is, and the settings say so, so that no size that failed is ever stored.
    std::exception_ptr sizeError;
    const auto apply = [&](TDocumentEdit& Edit) {
        TGame& game = Edit.Game();
        if (resize) {
            try {
                game.SetSize(Edited.Size);
            } catch (...) {
                sizeError = std::current_exception();
            }
            Edit.State().Selection = SelectionInField(Edit.State().Selection, game);
        }
        if (Changed.contains(O::goColors))
            game.SetColors(FOptions.Colors);
        if (rewrap) {
            game.SetWrapping(Edited.IsWrapping);
            Edit.State().Wrapping = Edited.IsWrapping;
        }
        if (redescribe) {
            Edit.State().Name = Edited.Name;
            Edit.State().Description = Edited.Comments;
        }
    };
    // A new size keeps the whole field for Undo, which takes a while on a huge field.
    WithProgress("Applying the options...", false, [&] {
        Document->Change(caption, resize ? TChangeScope::Field() : TChangeScope::State(), apply);
    });
    if (Changed.contains(O::goSize))
        UpdateFieldSize();
    if (!(Changed & O::TOptions{O::goColors, O::goRasterColor, O::goIsRaster, O::goIsPitch})
             .empty())
        Redraw();
    if (Changed.contains(O::goIsRaster))
        ActionRaster->setChecked(FOptions.IsRaster);
    if (Changed.contains(O::goCellSize))
        UpdateFieldSize();
    if (Changed.contains(O::goSpeed))
        UpdateSpeed();
    if (sizeError)
        std::rethrow_exception(sizeError);
}

void TMainDialog::ActionAboutExecute()
{
    AboutBox->Execute();
}
