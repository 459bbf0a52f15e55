#include "ui/MainDlg.h"

#include "about/AboutBox.h"
#include "core/Exception.h"
#include "core/FieldLimits.h"
#include "core/PatternFormats.h"
#include "settings/RegFns.h"
#include "ui/Cursors.h"
#include "settings/ErrorReport.h"
#include "ui/Document.h"
#include "ui/GifFilm.h"
#include "ui/LongWork.h"
#include "ui/ScrollBox.h"
#include "ui/VisualStyle.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QLabel>
#include <QMenuBar>
#include <QSessionManager>
#include <QSlider>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

namespace {

// The client area below the menu bar.
constexpr QSize DesignClientSize(819, 579);

// Air between a status panel's text and its frame.
constexpr int PanelTextMargin = 3;

// Any existing file may be opened: a name without an extension reads as ".cells", another
// extension ends in "Unknown file type.".
const QString AllFilesFilter = QStringLiteral("All files (*)");
const QString GifFilter = QStringLiteral("GIF Images (*.gif)");

QIcon ActionIcon(const QString& Name)
{
    return QIcon(":/icons/" + Name + ".svg");
}

} // namespace

TMainDialog::TMainDialog(QWidget* Parent) : QMainWindow(Parent)
{
    setObjectName("MainDialog");
    setWindowTitle("Morvane");
    // The About box draws the application's icon.
    QApplication::setWindowIcon(ActionIcon("Morvane"));
    setWindowIcon(ActionIcon("Morvane"));
    QFont font("Tahoma");
    font.setPointSize(8);
    setFont(font);

    AppRegistry = new TAppRegistry(this);
    AppRegistry->SetInitialRoot(rkCurrentUser);
    AppRegistry->SetCompanyKey("\\Software\\Veltrix\\");
    AppRegistry->SetApplicationKey("Morvane\\");
    AppRegistry->Loaded();
    TAppRegistry::SetApplicationMainWindow(this);

    AboutBox = new TAboutBox(this);
    AboutBox->setObjectName("AboutBox");
    AboutBox->SetCaption("About");
    AboutBox->SetLanguageId("$0409");

    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, [this] { Guarded([this] { TimerTimer(); }); });

    Document = new TDocument(this);
    Document->setObjectName("Document");
    ScrollBox = new TScrollBox(this);
    PaintBox = new TFieldView(ScrollBox, *Document, FOptions);
    PaintBox->WhilePaused = [this](const std::function<void()>& Work) { WhilePaused(Work); };
    PaintBox->WithProgress = [this](const QString& Label, const std::function<void()>& Work) {
        WithProgress(Label, false, Work);
    };
    ScrollBox->SetSurface(PaintBox);
    setCentralWidget(ScrollBox);

    CreateActions();
    CreateMenu();
    CreateRecentMenu();
    CreateToolBar();
    CreateRunKeys();
    CreateStatusBar();
    CreateFileDialogs();
    connect(Document, &TDocument::Changed, this, [this] { UpdateUndoActions(); });
    // Whatever changed the field also repaints it: counting there costs one count per picture.
    connect(PaintBox, &TFieldView::Painted, this,
            [this] { Guarded([this] { ShowPopulation(); }); });
    setAcceptDrops(true);
    resize(DesignClientSize.width(), DesignClientSize.height() + menuBar()->sizeHint().height());

    ScrollBox->OnWheel = [this](QWheelEvent* e) { return FormMouseWheel(e); };
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        Guarded([this] {
            Options().SaveToRegistry("Options", AppRegistry->Registry());
            FRecentFiles.SaveToRegistry(AppRegistry->Registry());
            WriteSettingsFile();
        });
    });

    FormCreate();
}

TMainDialog::~TMainDialog()
{
    TAppRegistry::SetApplicationMainWindow(nullptr);
}

void TMainDialog::CreateRunKeys()
{
    PaintBox->setFocusPolicy(Qt::StrongFocus);
    for (const QKeySequence& key : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::Key_Space)})
        new QShortcut(key, ScrollBox, ActionStartStop, &QAction::trigger,
                      Qt::WidgetWithChildrenShortcut);
}

void TMainDialog::CreateStatusBar()
{
    const int widths[4] = {70, 50, 50, 50};
    const Qt::Alignment alignments[4] = {Qt::AlignCenter, Qt::AlignRight | Qt::AlignVCenter,
                                         Qt::AlignRight | Qt::AlignVCenter,
                                         Qt::AlignLeft | Qt::AlignVCenter};
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(true);
    bar->setFixedHeight(19);
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(bar);
        StatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
        StatusPanels[i]->setFixedWidth(widths[i]);
        StatusPanels[i]->setContentsMargins(PanelTextMargin, 0, PanelTextMargin, 0);
        StatusPanels[i]->setAlignment(alignments[i]);
        StatusPanels[i]->setFrameShape(i == 3 ? QFrame::NoFrame : QFrame::StyledPanel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(StatusPanels[i]);
    }
    // The field size and the two counters keep their design widths and grow when a large
    // number needs more, so that no number is ever shown cut.
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i]->setMinimumWidth(widths[i]);
        StatusPanels[i]->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    StatusPanels[3]->setToolTip("The number of live cells in the field");
}

void TMainDialog::CreateFileDialogs()
{
    auto makeDialog = [this](const char* Name, const QStringList& Filters) {
        auto* dialog = new QFileDialog(this);
        dialog->setObjectName(Name);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->setNameFilters(Filters);
        // The names offered while typing belong to a window of their own, which a Return that
        // confirms the dialog may leave on screen after the dialog is gone.
        connect(dialog, &QDialog::finished, dialog, [dialog] {
            for (QCompleter* completer : dialog->findChildren<QCompleter*>())
                completer->popup()->hide();
        });
        return dialog;
    };
    OpenDialog = makeDialog("OpenDialog", PatternFileFilters() + QStringList{AllFilesFilter});
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    // Names outside the chosen filter are listed greyed instead of hidden, so that a typed name
    // of any existing file is taken.
    if (auto* files = OpenDialog->findChild<QFileSystemModel*>())
        files->setNameFilterDisables(true);
    SaveDialog = makeDialog("SaveDialog", PatternFileFilters());
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setDefaultSuffix("cells");
    SaveGifDialog = makeDialog("SaveGifDialog", {GifFilter});
    SaveGifDialog->setAcceptMode(QFileDialog::AcceptSave);
}

// Nothing stored in the settings file stops the start: a value that cannot be read, or a field
// that cannot be made, is named in one message and its default is used instead.
void TMainDialog::FormCreate()
{
    QStringList unreadable =
        AppRegistry->LoadPlacement(this, QString(), TPlacementOptions{poPosition, poSize});
    ActionStartStop->setText("Start");
    QPalette scrollPalette = ScrollBox->palette();
    scrollPalette.setColor(QPalette::Window, VisualStyleBackgroundColor());
    ScrollBox->setPalette(scrollPalette);
    ScrollBox->viewport()->setBackgroundRole(QPalette::Window);
    ScrollBox->viewport()->setAutoFillBackground(true);

    FOptions = TGameOptions::Defaults();
    FOptions.LoadFromRegistry("Options", AppRegistry->Registry(), &unreadable);
    FRecentFiles.LoadFromRegistry(AppRegistry->Registry());
    UpdateRecentMenu();
    QStringList unusable;
    for (const QString& name : unreadable)
        unusable.append(name + ": the stored value cannot be read");
    // A cell size below 1 would divide by zero when the mouse is mapped to a cell; one above the
    // largest would overflow the zoom.
    if (FOptions.CellSize < 1 || FOptions.CellSize > TGameOptions::MaxCellSize) {
        unusable.append(
            QString("Options\\CellSize (%1): Invalid cell size.").arg(FOptions.CellSize));
        FOptions.CellSize = TGameOptions::Defaults().CellSize;
    }

    SetMode(dmPen);
    PaintBox->setFocus(); // so that F5 and Space start a run right away

    CreateGame(unusable);

    UpdateFieldSize();
    UpdateSpeed();
    ActionRaster->setChecked(FOptions.IsRaster);
    PaintBox->LoadCursors();
    UpdateUndoActions();
    ReportUnusableSettings(unusable);
}

// The game with the stored size, or with the default size when the stored one cannot be made.
void TMainDialog::CreateGame(QStringList& Unusable)
{
    TGame& game = Document->UnrecordedGame();
    try {
        if (FOptions.Size.cx < 1 || FOptions.Size.cy < 1)
            throw Exception("Invalid game size (minimum is 1).");
        TFieldSizeCheck().Check(FOptions.Size.cx, FOptions.Size.cy);
        game.SetSize(FOptions.Size);
    } catch (const std::exception& e) {
        Unusable.append(QString("Options\\SizeX, Options\\SizeY (%1 x %2): %3")
                            .arg(FOptions.Size.cx)
                            .arg(FOptions.Size.cy)
                            .arg(MessageOf(e)));
        FOptions.Size = TGameOptions::Defaults().Size;
        game.SetSize(FOptions.Size);
    }
    // The field the program starts with is no change that could be undone.
    Document->Change(QString(), TChangeScope::State(), [this](TDocumentEdit& Edit) {
        Edit.Game().SetColors(FOptions.Colors);
        Edit.Game().SetWrapping(FOptions.IsWrapping);
        Edit.State().Wrapping = FOptions.IsWrapping;
    });
}

// One message, shown once the window is up, for everything stored that start-up could not use.
void TMainDialog::ReportUnusableSettings(const QStringList& Unusable)
{
    const QStringList notices = AppRegistry->Registry()->TakeFileNotices();
    if (Unusable.isEmpty() && notices.isEmpty())
        return;
    QStringList paragraphs = notices;
    if (!Unusable.isEmpty())
        paragraphs.append(
            QString("These settings in %1 cannot be used; the defaults are used instead:\n%2")
                .arg(HiveFileName(AppRegistry->InitialRoot()), Unusable.join('\n')));
    ReportErrorLater(paragraphs.join("\n\n"));
}

// The tool bar is fixed: no context menu offers to hide it.
QMenu* TMainDialog::createPopupMenu()
{
    return nullptr;
}

void TMainDialog::closeEvent(QCloseEvent* Event)
{
    Guarded([this] { FormDestroy(); });
    Event->accept();
}

void TMainDialog::FormDestroy()
{
    if (FDestroyed)
        return;
    FDestroyed = true;
    SetRunning(false);
    Options().SaveToRegistry("Options", AppRegistry->Registry());
    FRecentFiles.SaveToRegistry(AppRegistry->Registry());
    AppRegistry->SavePlacement(this, QString());
    WriteSettingsFile();
}

// Writes what is pending to disk. A failure is told once per run, naming the file and why.
void TMainDialog::WriteSettingsFile()
{
    TRegIniFile* reg = AppRegistry->Registry();
    if (reg->Flush() || FWriteFailureShown)
        return;
    FWriteFailureShown = true;
    ReportError(reg->WriteFailures().join('\n'));
}

void TMainDialog::ActionCloseExecute()
{
    close();
}

void TMainDialog::keyPressEvent(QKeyEvent* Event)
{
    const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    if (Event->key() == Qt::Key_Delete && modifiers == Qt::NoModifier &&
        QGuiApplication::mouseButtons() == Qt::NoButton) {
        ActionDelete->trigger();
        return;
    }
    QMainWindow::keyPressEvent(Event);
}

// Ctrl with the wheel zooms one step per event. True when it zoomed: that event then does not
// also scroll the view, which would move it a whole page on top of the zoom.
bool TMainDialog::FormMouseWheel(QWheelEvent* Event)
{
    const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    const int delta = Event->angleDelta().y();
    if (modifiers != Qt::ControlModifier || Event->buttons() != Qt::NoButton || delta == 0)
        return false;
    (delta > 0 ? ActionZoomIn : ActionZoomOut)->trigger();
    return true;
}

bool TMainDialog::HasSelection() const
{
    const TRect& s = Selection();
    return s.Left != s.Right && s.Top != s.Bottom;
}

TRect TMainDialog::ClipToField(const TRect& R) const
{
    return {std::max(R.Left, 0), std::max(R.Top, 0), std::min(R.Right, Game().Width()),
            std::min(R.Bottom, Game().Height())};
}

const TRect& TMainDialog::Selection() const
{
    return Document->Selection();
}

void TMainDialog::SetSelection(const TRect& Value)
{
    if (Value == Selection())
        return;
    Document->Select(ClipToField(Value));
}

TGame& TMainDialog::Game() const
{
    return Document->UnrecordedGame();
}

int TMainDialog::StepCount() const
{
    return Document->StepCount();
}

TGameOptions TMainDialog::Options() const
{
    TGameOptions options = FOptions;
    options.Name = Document->Name();
    options.Comments = Document->Description();
    options.IsWrapping = Document->Wrapping();
    options.Size = Game().Size();
    return options;
}

TMode TMainDialog::Mode() const
{
    return PaintBox->Mode();
}

void TMainDialog::SetMode(TMode Value)
{
    QAction* const toolActions[] = {ActionSelectMode, ActionPenMode, ActionTextMode,
                                    ActionMagicWandMode};
    // Qt toggles a checkable action before it triggers: the mark is set again on every path.
    toolActions[Value]->setChecked(true);
    PaintBox->SetMode(Value);
}

void TMainDialog::ActionSelectModeExecute()
{
    SetMode(dmSelect);
}

void TMainDialog::ActionPenModeExecute()
{
    SetMode(dmPen);
}

void TMainDialog::ActionTextModeExecute()
{
    SetMode(dmText);
}

void TMainDialog::ActionMagicWandModeExecute()
{
    SetMode(dmMagic);
}

void TMainDialog::WhilePaused(const std::function<void()>& Work)
{
    const bool wasRunning = FRunning;
    if (wasRunning)
        ActionStartStop->trigger();
    Work();
    if (wasRunning)
        ActionStartStop->trigger();
}

bool TMainDialog::WithProgress(const QString& Label, bool Cancellable,
                               const std::function<void()>& Work)
{
    // No generation may step the field while the work holds it: the dialog blocks input to the
    // window, not its timer.
    // A generation computed off the window's thread has the timer wait, and starts it again
    // when it is done.
    const bool timed = Timer->isActive() || Document->ChangingInBackground();
    Timer->stop();
    const auto restart = qScopeGuard([this, timed] {
        if (FInLongWork) // within other long work, which starts it again
            return;
        if (FDeferredStep) {
            const bool generated = *std::exchange(FDeferredStep, std::nullopt);
            Guarded([&] { ShowStepAndPaint(generated); });
        }
        if (timed && FRunning && !Document->ChangingInBackground())
            Timer->start();
    });
    const QScopedValueRollback inLongWork(FInLongWork, true);
    try {
        TLongWork progress(this, Label, Cancellable);
        Work();
    } catch (const TCancelled&) {
        return false;
    }
    return true;
}

void TMainDialog::Redraw()
{
    PaintBox->Redraw();
}

void TMainDialog::UpdateFieldSize()
{
    FOptions.Size = Game().Size();
    StatusPanels[0]->setText(QString("%1x%2").arg(Game().Width()).arg(Game().Height()));
    PaintBox->UpdateFieldSize();
}

void TMainDialog::ActionZoomInExecute()
{
    PaintBox->ZoomIn();
}

void TMainDialog::ActionZoomOutExecute()
{
    PaintBox->ZoomOut();
}

void TMainDialog::SetIsRaster(bool Value)
{
    ActionRaster->setChecked(FOptions.IsRaster);
    if (Value == FOptions.IsRaster)
        return;
    FOptions.IsRaster = Value;
    ActionRaster->setChecked(Value);
    Redraw();
}

void TMainDialog::ActionRasterExecute()
{
    SetIsRaster(!IsRaster());
}
