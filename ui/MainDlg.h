#pragma once
// The program's one window: the field view, the tool bar, the menu, the status bar and the timer
// that runs the automaton. Its member functions are defined in one file per concern:
// MainDlg.cpp (window, start-up, shut-down, keys, wheel), MainDlgView.cpp (painting, zoom,
// grid), MainDlgRun.cpp (steps, timer, speed), MainDlgTools.cpp (mouse tools),
// MainDlgCommands.cpp (file and edit commands), MainDlgFilm.cpp (film), MainDlgOptions.cpp
// (options and About).

#include "core/GameCore.h"
#include "settings/Options.h"

#include <QHash>
#include <QMainWindow>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QFileDialog;
class QLabel;
class QMouseEvent;
class QPainter;
class QSlider;
class QTimer;
class QToolBar;
class QWheelEvent;
class TAboutBox;
class TAppRegistry;
class TGifFilm;
class TPaintBox;
class TScrollBox;

// The editing tool.
enum TMode : uint8_t { dmSelect, dmPen, dmText, dmMagic };

// The shift state of a mouse event: the modifier keys (Shift, Ctrl, Alt) and the buttons held,
// and whether the event is the second press of a double click.
struct TShiftState
{
    Qt::KeyboardModifiers Keys;
    Qt::MouseButtons Buttons;
    bool DoubleClick = false;

    bool IsExactly(Qt::MouseButtons AButtons, Qt::KeyboardModifiers AKeys = Qt::NoModifier) const
    {
        return !DoubleClick && Buttons == AButtons && Keys == AKeys;
    }
};

// Seeds the random pen's generator; the program seeds it from the clock once at start-up.
void SeedRandomGenerator(uint32_t Seed);

// Numbers under which the tool cursors are registered.
enum : int {
    crSelection = 100,
    crPen = 101,
    crText = 102,
    crMagicWand = 103,
    crMove = 104,
};

class TMainDialog : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainDialog(QWidget* Parent = nullptr);
    ~TMainDialog() override;

    bool Running() const { return FRunning; }
    void SetRunning(bool Value);
    TMode Mode() const { return FMode; }
    void SetMode(TMode Value);
    bool IsRaster() const { return FOptions.IsRaster; }
    void SetIsRaster(bool Value);
    bool Filming() const;
    void SetFilming(bool Value);
    const TRect& Selection() const { return FSelection; }
    void SetSelection(const TRect& Value);

    // The live settings and the field, for the window's own tests and tools.
    const TGameOptions& Options() const { return FOptions; }
    TGame& Game() const { return *FGame; }
    int StepCount() const { return FStepCount; }

    bool HasSelection() const;
    TRect ClipToField(const TRect& R) const;

    // Every user command.
    QAction* ActionNew;
    QAction* ActionOpen;
    QAction* ActionOpenAdd;
    QAction* ActionSaveAs;
    QAction* ActionClose;
    QAction* ActionCopy;
    QAction* ActionPaste;
    QAction* ActionCut;
    QAction* ActionDelete;
    QAction* ActionSelectAll;
    QAction* ActionDeleteSelection;
    QAction* ActionTransLeft;
    QAction* ActionTransRight;
    QAction* ActionTransTurn;
    QAction* ActionTransHorz;
    QAction* ActionTransVert;
    QAction* ActionRaster;
    QAction* ActionZoomIn;
    QAction* ActionZoomOut;
    QAction* ActionOptions;
    QAction* ActionText;
    QAction* ActionSelectMode;
    QAction* ActionPenMode;
    QAction* ActionTextMode;
    QAction* ActionMagicWandMode;
    QAction* ActionFilm;
    QAction* ActionStartStop;
    QAction* ActionStep;
    QAction* ActionAbout;

    // Controls, named as their object names.
    QToolBar* ToolBar;
    QSlider* TrackBarSpeed;
    TScrollBox* ScrollBox;
    TPaintBox* PaintBox;
    QTimer* Timer;
    TAppRegistry* AppRegistry;
    TAboutBox* AboutBox;
    QFileDialog* OpenDialog;
    QFileDialog* SaveDialog;
    QFileDialog* SaveGifDialog;
    QLabel* StatusPanels[4];

    QMenu* createPopupMenu() override;

protected:
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    TGameOptions FOptions;
    int Fx = 0;
    int Fy = 0;
    std::unique_ptr<TGame> FGame;
    bool FRunning = false;
    TMode FMode = dmPen;
    bool FModeSet = false;
    TRect FSelection = {-1, -1, -1, -1};
    QString FFilename;
    int FStepCount = 0;
    bool FIsSelecting = false;
    bool FIsDragging = false;
    TPoint FMoveStart;
    TRect FDragRect;
    std::unique_ptr<TGifFilm> FGifAnimation;
    TRect FGifRect;
    int FGifScale = 1;
    int FGifFrameCount = 0;
    bool FDestroyed = false;
    QHash<int, QCursor> FCursors;
    QActionGroup* FModeGroup;

    // The XOR frames now on screen; rebuilt from the state at the next paint after Redraw.
    std::vector<TRect> FFrames;
    bool FFramesStale = true;

    // Window (MainDlg.cpp).
    void CreateActions();
    QAction* NewAction(QAction*& Member, const char* Name, const char* Category,
                       const QString& Caption, const QString& Hint = QString(),
                       const QKeySequence& Shortcut = QKeySequence());
    void CreateMenu();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateFileDialogs();
    void ConnectActions();
    void FormCreate();
    void FormDestroy();
    void LoadCursors();
    bool FormMouseWheel(QWheelEvent* Event);
    void ActionCloseExecute();

    // View (MainDlgView.cpp).
    void PaintBoxPaint(QPainter& Painter, const QRect& Exposed);
    void DrawField(QPainter& Painter, const QRect& Exposed);
    void DrawRaster(QPainter& Painter, const QRect& Exposed);
    void DrawFrames(QPainter& Painter);
    void DrawSelection(const TRect& R);
    std::vector<TRect> FramesOfState() const;
    void Redraw();
    void UpdateFieldSize();
    int ZoomStep() const;
    void ChangeCellSize(int Delta);
    void ActionZoomInExecute();
    void ActionZoomOutExecute();
    void ActionRasterExecute();

    // Run control (MainDlgRun.cpp).
    void Step();
    void UpdateSpeed();
    void TimerTimer();
    void TrackBarSpeedChange();
    void ActionStartStopExecute();
    void ActionStepExecute();
    void ShowCounters();

    // Tools (MainDlgTools.cpp).
    void SetPaintBoxCursor(int Number);
    bool UpdateMouseCell(int X, int Y);
    bool IsMouseInSelection() const;
    void PaintBoxMouseDown(QMouseEvent* Event);
    void PaintBoxMouseMove(QMouseEvent* Event);
    void PaintBoxMouseUp(QMouseEvent* Event);
    void DrawWithPen(const TShiftState& Shift);
    void UseTextTool();
    void MoveSelectTool();
    TRect DragTarget() const;
    bool EditText();
    QImage RenderText() const;
    void PlaceText();
    void SprayCells();

    // File and edit commands (MainDlgCommands.cpp).
    std::unique_ptr<TGame> LoadGame(const QString& FileName) const;
    bool ChooseFile(QFileDialog* Dialog);
    void KeepSelectionInField();
    void ActionNewExecute();
    void ActionOpenExecute();
    void ActionOpenAddExecute();
    void ActionSaveAsExecute();
    void ClearSelection();
    void CopySelection();
    void CutSelection();
    void PasteSelection();
    void ActionCopyExecute();
    void ActionCutExecute();
    void ActionDeleteExecute();
    void ActionPasteExecute();
    void ActionSelectAllExecute();
    void ActionDeleteSelectionExecute();
    void TransformSelection(TTransformation Transformation);
    void ActionTextExecute();

    // Film (MainDlgFilm.cpp).
    void StartFilm();
    void EndFilm();
    void AddGifFrame();
    void ActionFilmExecute();

    // Options and About (MainDlgOptions.cpp).
    void ActionOptionsExecute();
    void ApplyChangedOptions(const TGameOptions::TOptions& Changed);
    void ActionAboutExecute();
};
