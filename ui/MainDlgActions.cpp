// The table of the window's actions, from which the menus and the tool bar are built: a new
// command is one row.

#include "settings/ErrorReport.h"
#include "ui/MainDlg.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QIcon>
#include <QKeySequence>
#include <QMenuBar>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>

namespace {

// The hint of an action, which may be empty: QAction's tool tip falls back to the caption.
const char* const HintProperty = "hint";

const char* const MenuTitles[] = {"File", "Edit", "View", "Tools", "Run", "Help"};

// The speed track bar stands at the end of this group of tool buttons.
constexpr int TrackBarGroup = 4;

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

// The platform's keys for Key. Save as has none on a desktop without a theme of its own: it gets
// the key the common Linux desktops give it.
QList<QKeySequence> PlatformKeys(QKeySequence::StandardKey Key)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(Key);
    if (keys.isEmpty() && Key == QKeySequence::SaveAs)
        keys.append(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    return keys;
}

} // namespace

// How an action's check state behaves.
enum TActionKind : uint8_t {
    akCommand,
    akSwitch, // checkable; in the menu its picture shows the state, else a check mark would
    akTool,   // one of the exclusive tool buttons
};

struct TMainDialog::TActionRow
{
    QAction* TMainDialog::*Member;
    const char* Name;
    const char* Category;
    const char* Caption;
    const char* Hint;
    const char* Shortcuts; // several separated by "; "
    void (TMainDialog::*Handler)();
    // Menu * 100 + group * 10 + place, counted from 1 (menus as in MenuTitles); 0: in no menu.
    int MenuSlot;
    // Group * 10 + place on the tool bar, groups set apart by separators; 0: not on it.
    int ToolSlot;
    TActionKind Kind = akCommand;
    // The platform's own shortcut for the command, before those of Shortcuts.
    QKeySequence::StandardKey StandardKey = QKeySequence::UnknownKey;
};

const std::vector<TMainDialog::TActionRow>& TMainDialog::ActionTable()
{
    using M = TMainDialog;
    static const std::vector<TActionRow> table = {
        {&M::ActionNew, "ActionNew", "File", "New", "Clear the field", "", &M::ActionNewExecute,
         111, 11, akCommand, QKeySequence::New},
        {&M::ActionOpen, "ActionOpen", "File", "Open...", "Loads a scenery from a bitmap", "",
         &M::ActionOpenExecute, 112, 12, akCommand, QKeySequence::Open},
        {&M::ActionOpenAdd, "ActionOpenAdd", "File", "Add...", "", "", &M::ActionOpenAddExecute,
         121, 0},
        {&M::ActionSaveAs, "ActionSaveAs", "File", "Save as...",
         "Saves the current scenery as a bitmap", "", &M::ActionSaveAsExecute, 113, 13, akCommand,
         QKeySequence::SaveAs},
        {&M::ActionClose, "ActionClose", "File", "Exit", "Exits the application", "",
         &M::ActionCloseExecute, 131, 0},
        {&M::ActionCopy, "ActionCopy", "Edit", "Copy", "Copy selection as bitmap to clipboard",
         "Ctrl+C", &M::ActionCopyExecute, 221, 21},
        {&M::ActionPaste, "ActionPaste", "Edit", "Paste",
         "Paste a bitmap to the place last selected", "Ctrl+V", &M::ActionPasteExecute, 222, 22},
        {&M::ActionCut, "ActionCut", "Edit", "Cut", "Cut the selection", "Ctrl+X",
         &M::ActionCutExecute, 223, 23},
        {&M::ActionDelete, "ActionDelete", "Edit", "Delete", "Delete the selection", "Del",
         &M::ActionDeleteExecute, 224, 24},
        {&M::ActionSelectAll, "ActionSelectAll", "Edit", "Select all", "", "Ctrl+A",
         &M::ActionSelectAllExecute, 225, 0},
        {&M::ActionDeleteSelection, "ActionDeleteSelection", "Edit", "Unselect", "", "",
         &M::ActionDeleteSelectionExecute, 231, 51},
        {&M::ActionTransLeft, "ActionTransLeft", "Edit", "Left", "", "Ctrl+L",
         &M::ActionTransLeftExecute, 241, 0},
        {&M::ActionTransRight, "ActionTransRight", "Edit", "Right", "", "",
         &M::ActionTransRightExecute, 242, 0},
        {&M::ActionTransTurn, "ActionTransTurn", "Edit", "Turn", "", "", &M::ActionTransTurnExecute,
         243, 0},
        {&M::ActionTransHorz, "ActionTransHorz", "Edit", "Flip horizontally", "", "",
         &M::ActionTransHorzExecute, 244, 0},
        {&M::ActionTransVert, "ActionTransVert", "Edit", "Flip vertically", "", "",
         &M::ActionTransVertExecute, 245, 0},
        {&M::ActionRaster, "ActionRaster", "View", "Raster", "Shows/hides the grid", "",
         &M::ActionRasterExecute, 311, 33, akSwitch},
        {&M::ActionZoomIn, "ActionZoomIn", "View", "Zoom in", "Magnify the field", "",
         &M::ActionZoomInExecute, 312, 61, akCommand, QKeySequence::ZoomIn},
        {&M::ActionZoomOut, "ActionZoomOut", "View", "Zoom out", "Shrink the field", "",
         &M::ActionZoomOutExecute, 313, 62, akCommand, QKeySequence::ZoomOut},
        {&M::ActionOptions, "ActionOptions", "Tools", "Options...", "Apllication settings", "",
         &M::ActionOptionsExecute, 421, 31},
        {&M::ActionText, "ActionText", "Tools", "Text...", "Text input for text tool", "",
         &M::ActionTextExecute, 411, 32},
        {&M::ActionSelectMode, "ActionSelectMode", "Tools", "Select",
         "Enables selection of an area with the mouse", "", &M::ActionSelectModeExecute, 0, 52,
         akTool},
        {&M::ActionPenMode, "ActionPenMode", "Tools", "Pen",
         "Drawing with the mouse, right button to delete cells", "", &M::ActionPenModeExecute, 0,
         53, akTool},
        {&M::ActionTextMode, "ActionTextMode", "Tools", "Text",
         "Places the text at the cursor position", "", &M::ActionTextModeExecute, 0, 54, akTool},
        {&M::ActionMagicWandMode, "ActionMagicWandMode", "Tools", "Random pen",
         "Sprays some random cells", "", &M::ActionMagicWandModeExecute, 0, 55, akTool},
        {&M::ActionFilm, "ActionFilm", "Tools", "Film", "", "", &M::ActionFilmExecute, 521, 0,
         akSwitch},
        {&M::ActionStartStop, "ActionStartStop", "Run", "StartStop", "Starts the life algorithm",
         "", &M::ActionStartStopExecute, 511, 41},
        {&M::ActionStep, "ActionStep", "Run", "Step", "Performs a generation of the life algorithm",
         "", &M::ActionStepExecute, 512, 42},
        {&M::ActionAbout, "ActionAbout", "Help", "About...", "", "", &M::ActionAboutExecute, 611,
         0},
        {&M::ActionUndo, "ActionUndo", "Edit", "Undo", "Takes back the last change", "Ctrl+Z",
         &M::ActionUndoExecute, 211, 0},
        {&M::ActionRedo, "ActionRedo", "Edit", "Redo", "Makes the change taken back again",
         "Ctrl+Shift+Z; Ctrl+Y", &M::ActionRedoExecute, 212, 0},
    };
    return table;
}

void TMainDialog::CreateActions()
{
    FModeGroup = new QActionGroup(this);
    FModeGroup->setExclusive(true);
    for (const TActionRow& row : ActionTable()) {
        auto* action =
            new QAction(QIcon(QString(":/icons/%1.svg").arg(row.Name)), row.Caption, this);
        this->*row.Member = action;
        action->setObjectName(row.Name);
        action->setProperty("category", row.Category);
        action->setProperty(HintProperty, QString(row.Hint));
        action->setToolTip(row.Hint);
        action->setShortcuts(PlatformKeys(row.StandardKey) +
                             QKeySequence::listFromString(row.Shortcuts));
        if (row.Kind != akCommand)
            action->setCheckable(true);
        // A menu entry with a picture shows its check state only on the picture; without it
        // the menu draws a check mark.
        if (row.Kind == akSwitch)
            action->setIconVisibleInMenu(false);
        if (row.Kind == akTool)
            FModeGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, handler = row.Handler] {
            Guarded([this, handler] { (this->*handler)(); });
        });
    }
}

namespace {

// The rows with a slot, in the order of their slots.
template <class TRow>
std::vector<const TRow*> InSlotOrder(const std::vector<TRow>& Table, int TRow::*Slot)
{
    std::vector<const TRow*> rows;
    for (const TRow& row : Table)
        if (row.*Slot != 0)
            rows.push_back(&row);
    std::sort(rows.begin(), rows.end(),
              [Slot](const TRow* A, const TRow* B) { return A->*Slot < B->*Slot; });
    return rows;
}

} // namespace

void TMainDialog::CreateMenu()
{
    QMenu* menu = nullptr;
    int menuNumber = 0;
    int group = 0;
    for (const TActionRow* row : InSlotOrder(ActionTable(), &TActionRow::MenuSlot)) {
        if (row->MenuSlot / 100 != menuNumber) {
            menuNumber = row->MenuSlot / 100;
            menu = menuBar()->addMenu(MenuTitles[menuNumber - 1]);
        } else if (row->MenuSlot / 10 != group)
            menu->addSeparator();
        group = row->MenuSlot / 10;
        menu->addAction(this->*row->Member);
    }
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

    int group = 0;
    for (const TActionRow* row : InSlotOrder(ActionTable(), &TActionRow::ToolSlot)) {
        if (row->ToolSlot / 10 != group) {
            if (group == TrackBarGroup)
                ToolBar->addWidget(TrackBarSpeed);
            if (group != 0)
                ToolBar->addSeparator();
            group = row->ToolSlot / 10;
        }
        ToolBar->addAction(this->*row->Member);
    }
    auto* emptyHints = new TEmptyHintFilter(ToolBar);
    for (QAction* action : ToolBar->actions())
        if (QWidget* button = ToolBar->widgetForAction(action);
            button && !action->isSeparator() && button != TrackBarSpeed) {
            button->setFixedSize(29, 26);
            button->installEventFilter(emptyHints);
        }
}
