// The File and Edit commands of the main window, its Text command, and Undo and Redo.

#include "core/PatternFormats.h"
#include "core/PatternText.h"
#include "settings/ErrorReport.h"
#include "core/Progress.h"
#include "ui/Document.h"
#include "ui/MainDlg.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QtEndian>
#include <climits>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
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

// The cells a paste writes at Target: the block on the clipboard, as its first bytes announce
// it (a little-endian width and height); empty when the clipboard holds no block.
TRect PasteTarget(const TRect& Target)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (CellsClipboardFormat().isEmpty() || !data)
        return {};
    const QByteArray block = data->data(CellsClipboardFormat());
    if (block.size() < 8)
        return {};
    const qint64 w = qFromLittleEndian<qint32>(block.constData());
    const qint64 h = qFromLittleEndian<qint32>(block.constData() + 4);
    if (w <= 0 || h <= 0)
        return {};
    const auto edge = [](qint64 V) { return int(std::min<qint64>(V, INT_MAX)); };
    return {Target.Left, Target.Top, edge(Target.Left + w), edge(Target.Top + h)};
}

// The name of the undo step of each turn and mirror image.
QString TransformationCaption(TTransformation Transformation)
{
    switch (Transformation) {
    case trLeft:
        return "Turn left";
    case trRight:
        return "Turn right";
    case trTurn:
        return "Turn";
    case trHorz:
        return "Flip horizontally";
    case trVert:
        return "Flip vertically";
    }
    return {};
}

} // namespace

std::unique_ptr<TGame> TMainDialog::LoadGame(const QString& FileName) const
{
    auto game = std::make_unique<TGame>();
    game->SetColors(FOptions.Colors);
    // A file that fixes its edges (an RLE torus or plane) changes this; others leave it.
    game->SetWrapping(Document->Wrapping());
    game->LoadFromFile(FileName);
    return game;
}

// Shows Dialog with the document's file name proposed; true, with the file name taking the
// chosen one, when the user confirms.
bool TMainDialog::ChooseFile(QFileDialog* Dialog)
{
    if (!Document->FileName().isEmpty())
        Dialog->selectFile(Document->FileName());
    if (Dialog->exec() != QDialog::Accepted || Dialog->selectedFiles().isEmpty())
        return false;
    Document->SetFileName(Dialog->selectedFiles().constFirst());
    return true;
}

void TMainDialog::ActionNewExecute()
{
    WithProgress("New...", false, [this] {
        Document->Change("New", TChangeScope::Field(), [](TDocumentEdit& Edit) {
            Edit.State().Selection = {-1, -1, -1, -1};
            Edit.Game().Clear();
            Edit.State().Name.clear();
            Edit.State().Description.clear();
        });
    });
    Redraw();
}

QString TMainDialog::FileWorkLabel(const QString& Verb, const QString& FileName) const
{
    constexpr int LabelWidth = 320;
    return QStringLiteral("%1 \"%2\"...")
        .arg(Verb,
             fontMetrics().elidedText(QFileInfo(FileName).fileName(), Qt::ElideMiddle, LabelWidth));
}

// Opening that the user cancels leaves the file name as it was, with the rest of the document.
void TMainDialog::ActionOpenExecute()
{
    const QString previous = Document->FileName();
    if (ChooseFile(OpenDialog) && !OpenPattern(Document->FileName()))
        Document->SetFileName(previous);
}

// The file is read straight into the game, which every reader leaves as it was when the file
// cannot be read (the name aside, which is put back here). A ".cells" file is read whole before the old field is let go, so that opening
// a large field does not hold two of them.
bool TMainDialog::OpenPattern(const QString& FileName)
{
    const auto open = [&] {
        Document->Change("Open", TChangeScope::Field(), [&](TDocumentEdit& Edit) {
            TGame& game = Edit.Game();
            const auto colorTable = game.Bitmap().ColorTable();
            const QString name = game.Name();
            const QStringList comments = game.Comments();
            game.SetName({});
            game.SetComments({});
            try {
                // An RLE pattern without a grid comes from the unbounded plane: it keeps the
                // field's size when it fits, centred, so that it has room to evolve.
                ReadPatternFile(game, FileName, {game.Size(), std::nullopt});
            } catch (...) {
                game.SetName(name);
                game.SetComments(comments);
                throw;
            }
            // A bitmap brings its own colour table; the field keeps the program's.
            game.Bitmap().SetColorTable(colorTable);
            game.SetColors(FOptions.Colors);
            // A bitmap carries no name and no comments: the pattern opened from one has none. The
            // pattern may be made for edges of its own (an RLE torus or plane).
            TDocumentState& state = Edit.State();
            state.Name = game.Name();
            state.Description = game.Comments().join('\n');
            state.Wrapping = game.Wrapping();
            state.Selection = SelectionInField(state.Selection, game);
        });
    };
    // Until the new field is read whole, the work may stop and leave the document as it was.
    if (!WithProgress(FileWorkLabel("Opening", FileName), true, open))
        return false;
    UpdateFieldSize();
    NoteRecentFile(FileName);
    return true;
}

void TMainDialog::ActionOpenAddExecute()
{
    const QString previous = Document->FileName();
    if (ChooseFile(OpenDialog) && !AddPattern(Document->FileName()))
        Document->SetFileName(previous);
}

// The file is read aside, where the work may stop; inserting it goes to its end.
bool TMainDialog::AddPattern(const QString& FileName)
{
    const bool added = WithProgress(FileWorkLabel("Adding", FileName), true, [&] {
        std::unique_ptr<TGame> loaded;
        {
            const TProgressPart reading(0, 0.5);
            loaded = LoadGame(FileName);
        }
        const TPoint at = HasSelection() ? TPoint{Selection().Left, Selection().Top} : TPoint{0, 0};
        const TRect placed = {at.X, at.Y, at.X + loaded->Width(), at.Y + loaded->Height()};
        const TProgressPart inserting(0.5, 1);
        Document->Change("Add", TChangeScope::Of({placed}), [&](TDocumentEdit& Edit) {
            Edit.Game().Insert(*loaded, at);
            Edit.State().Selection = ClipToField(placed);
        });
    });
    if (!added)
        return false;
    SetMode(dmSelect);
    Redraw();
    NoteRecentFile(FileName);
    return true;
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

// The submenu stands in the File menu right after Open.
void TMainDialog::CreateRecentMenu()
{
    RecentMenu = new QMenu("Open recent", this);
    RecentMenu->setObjectName("RecentMenu");
    for (QObject* object : ActionOpen->associatedObjects())
        if (auto* fileMenu = qobject_cast<QMenu*>(object))
            fileMenu->insertMenu(ActionSaveAs, RecentMenu);
    UpdateRecentMenu();
}

void TMainDialog::UpdateRecentMenu()
{
    RecentMenu->clear();
    const QStringList& files = FRecentFiles.Files();
    for (int i = 0; i < files.size(); ++i) {
        const QString& file = files[i];
        QString shown = file;
        QAction* entry =
            RecentMenu->addAction(QString("&%1 %2").arg(i + 1).arg(shown.replace(u'&', "&&")));
        entry->setData(file);
        connect(entry, &QAction::triggered, this,
                [this, file] { Guarded([this, file] { OpenRecentFile(file); }); });
    }
    RecentMenu->setEnabled(!files.isEmpty());
}

void TMainDialog::NoteRecentFile(const QString& FileName)
{
    FRecentFiles.Add(FileName);
    UpdateRecentMenu();
}

// A file that is gone leaves the list, and the attempt to open it gives Open's own message.
void TMainDialog::OpenRecentFile(const QString& FileName)
{
    if (!QFileInfo::exists(FileName)) {
        FRecentFiles.Remove(FileName);
        UpdateRecentMenu();
    }
    const QString previous = Document->FileName();
    Document->SetFileName(FileName);
    if (!OpenPattern(FileName))
        Document->SetFileName(previous);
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
        const QString previous = Document->FileName();
        Document->SetFileName(fileName);
        if (!(add ? AddPattern(fileName) : OpenPattern(fileName)))
            Document->SetFileName(previous);
    });
}

// Saving hands the game the pattern's name and comments; the history is not touched. A save that
// the user cancels leaves the file as it was, and the file name too.
void TMainDialog::ActionSaveAsExecute()
{
    const QString previous = Document->FileName();
    if (!ChooseFile(SaveDialog))
        return;
    Document->Change(QString(), TChangeScope::State(), [this](TDocumentEdit& Edit) {
        Edit.Game().SetName(Document->Name());
        Edit.Game().SetComments(CommentLines(Document->Description()));
    });
    const QString fileName = Document->FileName();
    if (!WithProgress(FileWorkLabel("Saving", fileName), true,
                      [&] { Document->Game().SaveToFile(fileName); })) {
        Document->SetFileName(previous);
        return;
    }
    NoteRecentFile(fileName);
}

// Selection clipped to the field of Game; none when nothing of it is left.
TRect TMainDialog::SelectionInField(const TRect& Selection, const TGame& Game)
{
    const TRect clipped = {std::max(Selection.Left, 0), std::max(Selection.Top, 0),
                           std::min(Selection.Right, Game.Width()),
                           std::min(Selection.Bottom, Game.Height())};
    return clipped.Right <= clipped.Left || clipped.Bottom <= clipped.Top ? TRect{-1, -1, -1, -1}
                                                                          : clipped;
}

// The region goes as the block "CF_CELLS" and as RLE text, which other Life programs, web pages
// and chats take.
void TMainDialog::CopySelection()
{
    if (HasSelection())
        CopyRegionWithText(Document->Game(), Selection(), Document->Name());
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
    CopySelection();
    const TRect selection = Selection();
    WithProgress("Cut...", false, [&] {
        Document->Change("Cut", TChangeScope::Of({selection}),
                         [&](TDocumentEdit& Edit) { Edit.Game().Clear(selection); });
    });
    Redraw();
}

void TMainDialog::ActionDeleteExecute()
{
    if (!HasSelection())
        return;
    const TRect selection = Selection();
    WithProgress("Delete...", false, [&] {
        Document->Change("Delete", TChangeScope::Of({selection}),
                         [&](TDocumentEdit& Edit) { Edit.Game().Clear(selection); });
    });
    Redraw();
}

void TMainDialog::ActionPasteExecute()
{
    if (Selection().Left == -1 || Selection().Top == -1)
        return;
    // Without a block of cells, pattern text (RLE or ".cells" rows) is pasted as one would be.
    const std::unique_ptr<TGame> pattern = ClipboardPattern(Game().Size());
    const TRect at = Selection();
    const TRect written =
        pattern ? TRect{at.Left, at.Top, at.Left + pattern->Width(), at.Top + pattern->Height()}
                : PasteTarget(at);
    // A clipboard without a block of cells or a pattern changes nothing: no step for it.
    const QString caption = written.Width() > 0 ? QString("Paste") : QString();
    WithProgress("Pasting...", false, [&] {
        Document->Change(caption, TChangeScope::Of({written}), [&](TDocumentEdit& Edit) {
            TRect target = Edit.State().Selection;
            if (pattern)
                PastePattern(Edit.Game(), *pattern, target);
            else
                Edit.Game().CopyFromClipboard(winId(), target);
            Edit.State().Selection = target;
        });
    });
    Redraw();
}

void TMainDialog::ActionSelectAllExecute()
{
    const bool framed = Mode() == dmSelect && !FRunning;
    if (framed)
        PaintBox->DrawSelection(Selection());
    Document->Select(Game().Rect());
    SetMode(dmSelect);
    // Switching to the select tool drew the new frame already.
    if (framed)
        PaintBox->DrawSelection(Selection());
}

void TMainDialog::ActionDeleteSelectionExecute()
{
    Document->Select({-1, -1, -1, -1});
    if (Mode() == dmSelect && !FRunning)
        Redraw();
}

void TMainDialog::TransformSelection(TTransformation Transformation)
{
    if (!HasSelection())
        return;
    // The block turns in place about its top left cell: a quarter turn swaps its width and
    // height, and what lands outside the field is lost.
    const TRect block = ClipToField(NormalizedRect(Selection()));
    const bool quarter = Transformation == trLeft || Transformation == trRight;
    const TRect turned = quarter ? TRect{block.Left, block.Top, block.Left + block.Height(),
                                         block.Top + block.Width()}
                                 : block;
    const QString caption = TransformationCaption(Transformation);
    WithProgress(caption + "...", false, [&] {
        Document->Change(caption, TChangeScope::Of({block, turned}), [&](TDocumentEdit& Edit) {
            Edit.State().Selection =
                ClipToField(Edit.Game().Transform(Selection(), Transformation));
        });
    });
    Redraw();
}

void TMainDialog::ActionTransLeftExecute()
{
    TransformSelection(trLeft);
}

void TMainDialog::ActionTransRightExecute()
{
    TransformSelection(trRight);
}

void TMainDialog::ActionTransTurnExecute()
{
    TransformSelection(trTurn);
}

void TMainDialog::ActionTransHorzExecute()
{
    TransformSelection(trHorz);
}

void TMainDialog::ActionTransVertExecute()
{
    TransformSelection(trVert);
}

void TMainDialog::ActionTextExecute()
{
    if (PaintBox->EditText())
        ActionTextMode->trigger();
}

// A run is stopped first (a film ends as a stop ends it); the run is then the step undone.
void TMainDialog::ActionUndoExecute()
{
    SetRunning(false);
    bool undone = false;
    WithProgress("Undo " + Document->History().UndoCaption() + "...", false,
                 [&] { undone = Document->Undo(); });
    if (undone)
        ShowDocument();
}

void TMainDialog::ActionRedoExecute()
{
    SetRunning(false);
    bool redone = false;
    WithProgress("Redo " + Document->History().RedoCaption() + "...", false,
                 [&] { redone = Document->Redo(); });
    if (redone)
        ShowDocument();
}

void TMainDialog::ShowDocument()
{
    UpdateFieldSize();
    StatusPanels[1]->setText(QString::number(StepCount()));
    Redraw();
}

void TMainDialog::UpdateUndoActions()
{
    const TUndoHistory& history = Document->History();
    ActionUndo->setEnabled(history.CanUndo());
    ActionUndo->setText(history.CanUndo() ? "Undo " + history.UndoCaption() : "Undo");
    ActionRedo->setEnabled(history.CanRedo());
    ActionRedo->setText(history.CanRedo() ? "Redo " + history.RedoCaption() : "Redo");
}
