// The File and Edit commands of the main window and its Text command.

#include "core/PatternFormats.h"
#include "settings/ErrorReport.h"
#include "ui/MainDlg.h"

#include <QAction>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>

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
    // A file that fixes its edges (an RLE torus or plane) changes this; others leave it.
    game->SetWrapping(FOptions.IsWrapping);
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
    if (ChooseFile(OpenDialog))
        OpenPattern(FFilename);
}

// The file is read straight into the game, which every reader leaves as it was when the file
// cannot be read (the name aside, which is put back here). A ".cells" file is read whole before
// the old field is let go, so that opening a large field does not hold two of them.
void TMainDialog::OpenPattern(const QString& FileName)
{
    const QString name = FGame->Name();
    const QStringList comments = FGame->Comments();
    const auto colorTable = FGame->Bitmap().ColorTable();
    // A bitmap carries no name and no comments: the pattern opened from one has none.
    FGame->SetName({});
    FGame->SetComments({});
    try {
        // An RLE pattern without a grid comes from the unbounded plane: it keeps the field's
        // size when it fits, centred, so that it has room to evolve.
        ReadPatternFile(*FGame, FileName, {FGame->Size(), std::nullopt});
    } catch (...) {
        FGame->SetName(name);
        FGame->SetComments(comments);
        throw;
    }
    // A bitmap brings its own colour table; the field keeps the program's.
    FGame->Bitmap().SetColorTable(colorTable);
    FGame->SetColors(FOptions.Colors);
    FOptions.Name = FGame->Name();
    FOptions.Comments = FGame->Comments().join('\n');
    KeepSelectionInField();
    UpdateFieldSize();
    // The pattern was made for these edges (an RLE torus or plane): switch them as the options
    // dialog would.
    if (FGame->Wrapping() != FOptions.IsWrapping) {
        FOptions.IsWrapping = FGame->Wrapping();
        ApplyChangedOptions({TGameOptions::goIsWrapping});
    }
    Redraw();
}

void TMainDialog::ActionOpenAddExecute()
{
    if (ChooseFile(OpenDialog))
        AddPattern(FFilename);
}

void TMainDialog::AddPattern(const QString& FileName)
{
    const std::unique_ptr<TGame> loaded = LoadGame(FileName);
    const TPoint at = HasSelection() ? TPoint{FSelection.Left, FSelection.Top} : TPoint{0, 0};
    FGame->Insert(*loaded, at);
    FSelection = ClipToField({at.X, at.Y, at.X + loaded->Width(), at.Y + loaded->Height()});
    SetMode(dmSelect);
    Redraw();
}

// The one local pattern file a drag carries, by its extension; empty for any other drag.
QString TMainDialog::DroppedPatternFile(const QMimeData* Data)
{
    if (!Data || Data->urls().size() != 1 || !Data->urls().constFirst().isLocalFile())
        return {};
    const QFileInfo file(Data->urls().constFirst().toLocalFile());
    if (file.isDir() || !HasPatternExtension(file.fileName()))
        return {};
    return file.filePath();
}

// Other drags are refused here, so the cursor shows that they cannot be dropped. A pattern is
// always taken as a copy: a move would let the source delete the file.
void TMainDialog::dragEnterEvent(QDragEnterEvent* Event)
{
    if (DroppedPatternFile(Event->mimeData()).isEmpty() ||
        !(Event->possibleActions() & Qt::CopyAction)) {
        Event->ignore();
        return;
    }
    Event->setDropAction(Qt::CopyAction);
    Event->accept();
}

void TMainDialog::dropEvent(QDropEvent* Event)
{
    const QString fileName = DroppedPatternFile(Event->mimeData());
    if (fileName.isEmpty()) {
        Event->ignore();
        return;
    }
    Event->setDropAction(Qt::CopyAction);
    Event->accept();
    const bool add = Event->modifiers().testFlag(Qt::ShiftModifier);
    // The message of a failure waits until the drop is over, so the source is not kept waiting.
    GuardedLater([this, &fileName, add] {
        FFilename = fileName;
        if (add)
            AddPattern(FFilename);
        else
            OpenPattern(FFilename);
    });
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
