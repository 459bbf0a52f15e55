#include "ui/MainDlg.h"

#include "about/AboutBox.h"
#include "core/Exception.h"
#include "core/FieldLimits.h"
#include "core/PatternFormats.h"
#include "settings/RegFns.h"
#include "ui/Cursors.h"
#include "ui/GifFilm.h"
#include "settings/ErrorReport.h"
#include "ui/PaintBox.h"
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
#include <QLabel>
#include <QMenuBar>
#include <QSessionManager>
#include <QSlider>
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

// The hint of an action, which may be empty: QAction's tool tip falls back to the caption.
const char* const HintProperty = "hint";

// Keeps the tool buttons of actions without a hint from showing the caption as a tool tip.
class TEmptyHintFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::ToolTip)
            if (auto* button = qobject_cast<QToolButton*>(Watched))
                if (QAction* action = button->defaultAction();
                    action && action->property(HintProperty).toString().isEmpty()) {
                    QToolTip::hideText();
                    return true;
                }
        return QObject::eventFilter(Watched, Event);
    }
};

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

    FRepaintTimer = new QTimer(this);
    FRepaintTimer->setSingleShot(true);
    connect(FRepaintTimer, &QTimer::timeout, this, [this] { PaintBox->update(); });

    ScrollBox = new TScrollBox(this);
    PaintBox = new TPaintBox(ScrollBox);
    ScrollBox->SetSurface(PaintBox);
    setCentralWidget(ScrollBox);

    CreateActions();
    CreateMenu();
    CreateToolBar();
    CreateStatusBar();
    CreateFileDialogs();
    ConnectActions();
    setAcceptDrops(true);
    resize(DesignClientSize.width(),
           DesignClientSize.height() + menuBar()->sizeHint().height());

    PaintBox->OnPaint = [this](QPainter& p, const QRect& r) { PaintBoxPaint(p, r); };
    PaintBox->OnMouseDown = [this](QMouseEvent* e) { PaintBoxMouseDown(e); };
    PaintBox->OnMouseMove = [this](QMouseEvent* e) { PaintBoxMouseMove(e); };
    PaintBox->OnMouseUp = [this](QMouseEvent* e) { PaintBoxMouseUp(e); };
    ScrollBox->OnWheel = [this](QWheelEvent* e) { return FormMouseWheel(e); };
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        Guarded([this] {
            FOptions.SaveToRegistry("Options", AppRegistry->Registry());
            WriteSettingsFile();
        });
    });

    FormCreate();
}

TMainDialog::~TMainDialog()
{
    TAppRegistry::SetApplicationMainWindow(nullptr);
}

QAction* TMainDialog::NewAction(QAction*& Member, const char* Name, const char* Category,
                                const QString& Caption, const QString& Hint,
                                const QKeySequence& Shortcut)
{
    Member = new QAction(ActionIcon(Name), Caption, this);
    Member->setObjectName(Name);
    Member->setProperty("category", Category);
    Member->setProperty(HintProperty, Hint);
    Member->setToolTip(Hint);
    if (!Shortcut.isEmpty())
        Member->setShortcut(Shortcut);
    return Member;
}

void TMainDialog::CreateActions()
{
    NewAction(ActionNew, "ActionNew", "File", "New", "Clear the field");
    NewAction(ActionOpen, "ActionOpen", "File", "Open...", "Loads a scenery from a bitmap");
    NewAction(ActionOpenAdd, "ActionOpenAdd", "File", "Add...");
    NewAction(ActionSaveAs, "ActionSaveAs", "File", "Save as...",
              "Saves the current scenery as a bitmap");
    NewAction(ActionClose, "ActionClose", "File", "Exit", "Exits the application");
    NewAction(ActionCopy, "ActionCopy", "Edit", "Copy", "Copy selection as bitmap to clipboard",
              QKeySequence("Ctrl+C"));
    NewAction(ActionPaste, "ActionPaste", "Edit", "Paste",
              "Paste a bitmap to the place last selected", QKeySequence("Ctrl+V"));
    NewAction(ActionCut, "ActionCut", "Edit", "Cut", "Cut the selection", QKeySequence("Ctrl+X"));
    NewAction(ActionDelete, "ActionDelete", "Edit", "Delete", "Delete the selection",
              QKeySequence(Qt::Key_Delete));
    NewAction(ActionSelectAll, "ActionSelectAll", "Edit", "Select all", QString(),
              QKeySequence("Ctrl+A"));
    NewAction(ActionDeleteSelection, "ActionDeleteSelection", "Edit", "Unselect");
    NewAction(ActionTransLeft, "ActionTransLeft", "Edit", "Left", QString(),
              QKeySequence("Ctrl+L"));
    NewAction(ActionTransRight, "ActionTransRight", "Edit", "Right");
    NewAction(ActionTransTurn, "ActionTransTurn", "Edit", "Turn");
    NewAction(ActionTransHorz, "ActionTransHorz", "Edit", "Flip horizontally");
    NewAction(ActionTransVert, "ActionTransVert", "Edit", "Flip vertically");
    NewAction(ActionRaster, "ActionRaster", "View", "Raster", "Shows/hides the grid");
    NewAction(ActionZoomIn, "ActionZoomIn", "View", "Zoom in", "Magnify the field");
    NewAction(ActionZoomOut, "ActionZoomOut", "View", "Zoom out", "Shrink the field");
    NewAction(ActionOptions, "ActionOptions", "Tools", "Options...", "Apllication settings");
    NewAction(ActionText, "ActionText", "Tools", "Text...", "Text input for text tool");
    NewAction(ActionSelectMode, "ActionSelectMode", "Tools", "Select",
              "Enables selection of an area with the mouse");
    NewAction(ActionPenMode, "ActionPenMode", "Tools", "Pen",
              "Drawing with the mouse, right button to delete cells");
    NewAction(ActionTextMode, "ActionTextMode", "Tools", "Text",
              "Places the text at the cursor position");
    NewAction(ActionMagicWandMode, "ActionMagicWandMode", "Tools", "Random pen",
              "Sprays some random cells");
    NewAction(ActionFilm, "ActionFilm", "Tools", "Film");
    NewAction(ActionStartStop, "ActionStartStop", "Run", "StartStop", "Starts the life algorithm");
    NewAction(ActionStep, "ActionStep", "Run", "Step",
              "Performs a generation of the life algorithm");
    NewAction(ActionAbout, "ActionAbout", "Help", "About...");

    // A menu entry with a picture shows its check state only on the picture; without it the
    // menu draws a check mark.
    for (QAction* checkable : {ActionRaster, ActionFilm}) {
        checkable->setCheckable(true);
        checkable->setIconVisibleInMenu(false);
    }
    FModeGroup = new QActionGroup(this);
    FModeGroup->setExclusive(true);
    for (QAction* tool : {ActionSelectMode, ActionPenMode, ActionTextMode, ActionMagicWandMode}) {
        tool->setCheckable(true);
        FModeGroup->addAction(tool);
    }
}

void TMainDialog::CreateMenu()
{
    QMenu* file = menuBar()->addMenu("File");
    file->addActions({ActionNew, ActionOpen, ActionSaveAs});
    file->addSeparator();
    file->addAction(ActionOpenAdd);
    file->addSeparator();
    file->addAction(ActionClose);

    QMenu* edit = menuBar()->addMenu("Edit");
    edit->addActions({ActionCopy, ActionPaste, ActionCut, ActionDelete, ActionSelectAll});
    edit->addSeparator();
    edit->addAction(ActionDeleteSelection);
    edit->addSeparator();
    edit->addActions(
        {ActionTransLeft, ActionTransRight, ActionTransTurn, ActionTransHorz, ActionTransVert});

    QMenu* view = menuBar()->addMenu("View");
    view->addActions({ActionRaster, ActionZoomIn, ActionZoomOut});

    QMenu* tools = menuBar()->addMenu("Tools");
    tools->addAction(ActionText);
    tools->addSeparator();
    tools->addAction(ActionOptions);

    QMenu* run = menuBar()->addMenu("Run");
    run->addActions({ActionStartStop, ActionStep});
    run->addSeparator();
    run->addAction(ActionFilm);

    QMenu* help = menuBar()->addMenu("Help");
    help->addAction(ActionAbout);
}

void TMainDialog::CreateToolBar()
{
    ToolBar = addToolBar("ToolBar");
    ToolBar->setObjectName("ToolBar");
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(20, 20));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    TrackBarSpeed = new QSlider(Qt::Horizontal, ToolBar);
    TrackBarSpeed->setObjectName("TrackBarSpeed");
    TrackBarSpeed->setRange(0, 10);
    TrackBarSpeed->setSingleStep(1);
    TrackBarSpeed->setPageStep(1);
    TrackBarSpeed->setFixedSize(109, 26);
    TrackBarSpeed->setToolTip("Controls the algorithm speed");
    TrackBarSpeed->setFocusPolicy(Qt::NoFocus);
    TrackBarSpeed->setTickPosition(QSlider::TicksBelow);
    connect(TrackBarSpeed, &QSlider::valueChanged, this,
            [this] { Guarded([this] { TrackBarSpeedChange(); }); });

    ToolBar->addActions({ActionNew, ActionOpen, ActionSaveAs});
    ToolBar->addSeparator();
    ToolBar->addActions({ActionCopy, ActionPaste, ActionCut, ActionDelete});
    ToolBar->addSeparator();
    ToolBar->addActions({ActionOptions, ActionText, ActionRaster});
    ToolBar->addSeparator();
    ToolBar->addActions({ActionStartStop, ActionStep});
    ToolBar->addWidget(TrackBarSpeed);
    ToolBar->addSeparator();
    ToolBar->addActions({ActionDeleteSelection, ActionSelectMode, ActionPenMode, ActionTextMode,
                         ActionMagicWandMode});
    ToolBar->addSeparator();
    ToolBar->addActions({ActionZoomIn, ActionZoomOut});
    auto* emptyHints = new TEmptyHintFilter(ToolBar);
    for (QAction* action : ToolBar->actions())
        if (QWidget* button = ToolBar->widgetForAction(action); button && !action->isSeparator() &&
                                                                button != TrackBarSpeed) {
            button->setFixedSize(29, 26);
            button->installEventFilter(emptyHints);
        }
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
    // The field size keeps its design width and grows when a large field's text needs more.
    StatusPanels[0]->setMinimumWidth(widths[0]);
    StatusPanels[0]->setMaximumWidth(QWIDGETSIZE_MAX);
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

void TMainDialog::ConnectActions()
{
    auto bind = [this](QAction* Action, void (TMainDialog::*Handler)()) {
        connect(Action, &QAction::triggered, this,
                [this, Handler] { Guarded([this, Handler] { (this->*Handler)(); }); });
    };
    bind(ActionClose, &TMainDialog::ActionCloseExecute);
    bind(ActionRaster, &TMainDialog::ActionRasterExecute);
    bind(ActionZoomIn, &TMainDialog::ActionZoomInExecute);
    bind(ActionZoomOut, &TMainDialog::ActionZoomOutExecute);
    bind(ActionStartStop, &TMainDialog::ActionStartStopExecute);
    bind(ActionStep, &TMainDialog::ActionStepExecute);
    bind(ActionNew, &TMainDialog::ActionNewExecute);
    bind(ActionOpen, &TMainDialog::ActionOpenExecute);
    bind(ActionOpenAdd, &TMainDialog::ActionOpenAddExecute);
    bind(ActionSaveAs, &TMainDialog::ActionSaveAsExecute);
    bind(ActionCopy, &TMainDialog::ActionCopyExecute);
    bind(ActionPaste, &TMainDialog::ActionPasteExecute);
    bind(ActionCut, &TMainDialog::ActionCutExecute);
    bind(ActionDelete, &TMainDialog::ActionDeleteExecute);
    bind(ActionSelectAll, &TMainDialog::ActionSelectAllExecute);
    bind(ActionDeleteSelection, &TMainDialog::ActionDeleteSelectionExecute);
    bind(ActionText, &TMainDialog::ActionTextExecute);
    bind(ActionFilm, &TMainDialog::ActionFilmExecute);
    bind(ActionOptions, &TMainDialog::ActionOptionsExecute);
    bind(ActionAbout, &TMainDialog::ActionAboutExecute);
    const std::pair<QAction*, TTransformation> transformations[] = {
        {ActionTransLeft, trLeft},
        {ActionTransRight, trRight},
        {ActionTransTurn, trTurn},
        {ActionTransHorz, trHorz},
        {ActionTransVert, trVert}};
    for (const auto& [action, transformation] : transformations)
        connect(action, &QAction::triggered, this, [this, t = transformation] {
            Guarded([this, t] { TransformSelection(t); });
        });
    const std::pair<QAction*, TMode> tools[] = {{ActionSelectMode, dmSelect},
                                                {ActionPenMode, dmPen},
                                                {ActionTextMode, dmText},
                                                {ActionMagicWandMode, dmMagic}};
    for (const auto& [action, mode] : tools)
        connect(action, &QAction::triggered, this,
                [this, m = mode] { Guarded([this, m] { SetMode(m); }); });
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
    QStringList unusable;
    for (const QString& name : unreadable)
        unusable.append(name + ": the stored value cannot be read");
    // A stored cell size below 1 would divide by zero when the mouse is mapped to a cell.
    FOptions.CellSize = std::max(FOptions.CellSize, 1);

    FSelection = {-1, -1, -1, -1};
    FModeSet = false;
    SetMode(dmPen);

    CreateGame(unusable);

    UpdateFieldSize();
    UpdateSpeed();
    ActionRaster->setChecked(FOptions.IsRaster);
    LoadCursors();
    ReportUnusableSettings(unusable);
}

// The game with the stored size, or with the default size when the stored one cannot be made.
void TMainDialog::CreateGame(QStringList& Unusable)
{
    FGame = std::make_unique<TGame>();
    try {
        TFieldSizeCheck().Check(FOptions.Size.cx, FOptions.Size.cy);
        FGame->SetSize(FOptions.Size);
    } catch (const std::exception& e) {
        Unusable.append(QString("Options\\SizeX, Options\\SizeY (%1 x %2): %3")
                            .arg(FOptions.Size.cx)
                            .arg(FOptions.Size.cy)
                            .arg(MessageOf(e)));
        FOptions.Size = TGameOptions::Defaults().Size;
        FGame->SetSize(FOptions.Size);
    }
    FGame->SetColors(FOptions.Colors);
    FGame->SetWrapping(FOptions.IsWrapping);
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

void TMainDialog::LoadCursors()
{
    const std::pair<int, const char*> cursors[] = {{crSelection, "Selection"},
                                                   {crPen, "Pen"},
                                                   {crText, "Text"},
                                                   {crMagicWand, "MagicWand"},
                                                   {crMove, "Move"}};
    for (const auto& [number, name] : cursors)
        if (const std::optional<QCursor> cursor = LoadCursorResource(name))
            FCursors.insert(number, *cursor);
    SetPaintBoxCursor(FMode == dmSelect  ? crSelection
                      : FMode == dmPen   ? crPen
                      : FMode == dmText  ? crText
                                         : crMagicWand);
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
    FOptions.SaveToRegistry("Options", AppRegistry->Registry());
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
    return FSelection.Left != FSelection.Right && FSelection.Top != FSelection.Bottom;
}

TRect TMainDialog::ClipToField(const TRect& R) const
{
    return {std::max(R.Left, 0), std::max(R.Top, 0), std::min(R.Right, FGame->Width()),
            std::min(R.Bottom, FGame->Height())};
}

void TMainDialog::SetSelection(const TRect& Value)
{
    if (Value == FSelection)
        return;
    FSelection = ClipToField(Value);
}
