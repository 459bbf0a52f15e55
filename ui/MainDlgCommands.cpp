// The File and Edit commands of the main window and its Text command.

#include "settings/ErrorReport.h"
#include "ui/MainDlg.h"

#include <QAction>
#include <QFileDialog>

namespace {

// The comment lines of a description. As for the lines of a file, a line break at the very end
// does not start a further, empty line.
QStringList CommentLines(const QString& Description)
{
    QStringList lines = Description.split(u'\n');
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

std::unique_ptr<TGame> TMainDialog::LoadGame(const QString& FileName) const
{
    auto game = std::make_unique<TGame>();
    game->SetColors(FOptions.Colors);
    game->LoadFromFile(FileName);
    return game;
}

// Shows Dialog with FFilename proposed; true, with FFilename taking the chosen name, when the
// user confirms.
bool TMainDialog::ChooseFile(QFileDialog* Dialog)
{
    if (!FFilename.isEmpty())
        Dialog->selectFile(FFilename);
    if (Dialog->exec() != QDialog::Accepted || Dialog->selectedFiles().isEmpty())
        return false;
    FFilename = Dialog->selectedFiles().constFirst();
    return true;
}

void TMainDialog::ActionNewExecute()
{
    FSelection = {-1, -1, -1, -1};
    FGame->Clear();
    FOptions.Name.clear();
    FOptions.Comments.clear();
    Redraw();
}

void TMainDialog::ActionOpenExecute()
{
    if (!ChooseFile(OpenDialog))
        return;
    const std::unique_ptr<TGame> loaded = LoadGame(FFilename);
    FGame->Assign(*loaded);
    FGame->SetColors(FOptions.Colors);
    FGame->SetName(loaded->Name());
    FGame->SetComments(loaded->Comments());
    FOptions.Name = loaded->Name();
    FOptions.Comments = loaded->Comments().join('\n');
    KeepSelectionInField();
    UpdateFieldSize();
    Redraw();
}

void TMainDialog::ActionOpenAddExecute()
{
    if (!ChooseFile(OpenDialog))
        return;
    const std::unique_ptr<TGame> loaded = LoadGame(FFilename);
    const TPoint at = HasSelection() ? TPoint{FSelection.Left, FSelection.Top} : TPoint{0, 0};
    FGame->Insert(*loaded, at);
    FSelection = ClipToField({at.X, at.Y, at.X + loaded->Width(), at.Y + loaded->Height()});
    SetMode(dmSelect);
    Redraw();
}

void TMainDialog::ActionSaveAsExecute()
{
    if (!ChooseFile(SaveDialog))
        return;
    FGame->SetName(FOptions.Name);
    FGame->SetComments(CommentLines(FOptions.Comments));
    FGame->SaveToFile(FFilename);
}

void TMainDialog::KeepSelectionInField()
{
    const TRect clipped = ClipToField(FSelection);
    FSelection = clipped.Right <= clipped.Left || clipped.Bottom <= clipped.Top
                     ? TRect{-1, -1, -1, -1}
                     : clipped;
}

void TMainDialog::ClearSelection()
{
    FGame->Clear(FSelection);
}

void TMainDialog::CopySelection()
{
    if (HasSelection())
        FGame->CopyToClipboard(winId(), FSelection);
}

void TMainDialog::CutSelection()
{
    CopySelection();
    ClearSelection();
}

void TMainDialog::PasteSelection()
{
    if (FSelection.Left == -1 || FSelection.Top == -1)
        return;
    TRect target = FSelection;
    FGame->CopyFromClipboard(winId(), target);
    FSelection = target;
}

void TMainDialog::ActionCopyExecute()
{
    if (HasSelection())
        CopySelection();
}

void TMainDialog::ActionCutExecute()
{
    if (!HasSelection())
        return;
    CutSelection();
    Redraw();
}

void TMainDialog::ActionDeleteExecute()
{
    if (!HasSelection())
        return;
    ClearSelection();
    Redraw();
}

void TMainDialog::ActionPasteExecute()
{
    PasteSelection();
    Redraw();
}

void TMainDialog::ActionSelectAllExecute()
{
    if (FMode == dmSelect && !FRunning)
        DrawSelection(FSelection);
    const bool wasSelect = FMode == dmSelect;
    FSelection = FGame->Rect();
    SetMode(dmSelect);
    // Switching to the select tool drew the new frame already.
    if (wasSelect && !FRunning)
        DrawSelection(FSelection);
}

void TMainDialog::ActionDeleteSelectionExecute()
{
    FSelection = {-1, -1, -1, -1};
    if (FMode == dmSelect && !FRunning)
        Redraw();
}

void TMainDialog::TransformSelection(TTransformation Transformation)
{
    if (!HasSelection())
        return;
    FSelection = ClipToField(FGame->Transform(FSelection, Transformation));
    Redraw();
}

void TMainDialog::ActionTextExecute()
{
    if (EditText())
        ActionTextMode->trigger();
}
