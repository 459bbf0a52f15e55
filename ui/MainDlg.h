#pragma once
// The program's one window: the field view, the tool bar, the menu, the status bar and the timer
// that runs the automaton. It stands on three parts of its own: the document (ui/Document.h),
// which owns the pattern and its undo history; the field view (ui/FieldView.h), which shows and
// edits it; and the table of actions (MainDlgActions.cpp), from which the menus and the tool bar
// are built. Its member functions are defined in one file per concern: MainDlg.cpp (window,
// start-up, shut-down, keys, wheel, view), MainDlgActions.cpp (actions, menus, tool bar),
// MainDlgRun.cpp (steps, timer, speed), MainDlgCommands.cpp (file and edit commands, Undo and
// Redo), MainDlgFilm.cpp (film), MainDlgOptions.cpp (options and About).

#include "core/GameCore.h"
#include "settings/Options.h"
#include "settings/RecentFiles.h"
#include "ui/FieldView.h"

#include <QMainWindow>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QFileDialog;
class QLabel;
class QMenu;
class QMimeData;
class QSlider;
class QTimer;
class QToolBar;
class QWheelEvent;
class TAboutBox;
class TAppRegistry;
class TDocument;
class TDocumentEdit;
class TGifFilm;
class TScrollBox;

class TMainDialog : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainDialog(QWidget* Parent = nullptr);
    ~TMainDialog() override;

    bool Running() const { return FRunning; }
    void SetRunning(bool Value);
    // Fields of at least this many cells run their generations off the window's thread: 2^28
    // unless changed (tests and benchmarks change it).
    static int64_t BackgroundStepCells() { return FBackgroundStepCells; }
    static void SetBackgroundStepCells(int64_t Value) { FBackgroundStepCells = Value; }
    TMode Mode() const;
    void SetMode(TMode Value);
    bool IsRaster() const { return FOptions.IsRaster; }
    void SetIsRaster(bool Value);
    bool Filming() const;
    void SetFilming(bool Value);
    const TRect& Selection() const;
    void SetSelection(const TRect& Value);

    // The live settings, with the pattern's name, comments, size and wrapping as the document
    // holds them, as the options dialog shows them.
    TGameOptions Options() const;
    // Takes Edited as the settings and applies the Changed groups, as the Options command does
    // when the dialog returns. A size that cannot be made leaves the field and the size in the
    // settings as they were; the other groups are still applied, then the error is raised.
    void ApplyOptions(const TGameOptions& Edited, const TGameOptions::TOptions& Changed);
    // The field, for the window's own tests: writing it here records no undo step.
    TGame& Game() const;
    int StepCount() const;
    TDocument* Document;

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
    QAction* ActionUndo;
    QAction* ActionRedo;

    // Controls, named as their object names.
    QToolBar* ToolBar;
    QSlider* TrackBarSpeed;
    TScrollBox* ScrollBox;
    TFieldView* PaintBox;
    QTimer* Timer;
    TAppRegistry* AppRegistry;
    TAboutBox* AboutBox;
    QFileDialog* OpenDialog;
    QFileDialog* SaveDialog;
    QFileDialog* SaveGifDialog;
    QLabel* StatusPanels[4];
    QMenu* RecentMenu; // File > Open recent

    QMenu* createPopupMenu() override;

protected:
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    // A pattern file dropped on the window is opened, or added with Shift held
    // (MainDlgCommands.cpp).
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    // One row of the action table (MainDlgActions.cpp).
    struct TActionRow;
    static const std::vector<TActionRow>& ActionTable();

    TGameOptions FOptions;
    bool FRunning = false;
    static int64_t FBackgroundStepCells;
    // Long work holds the field; what is painted meanwhile may be half done.
    bool FInLongWork = false;
    // A generation computed in the background that ended during long work: shown after it.
    std::optional<bool> FDeferredStep;
    std::unique_ptr<TGifFilm> FGifAnimation;
    TRect FGifRect;
    int FGifScale = 1;
    int FGifFrameCount = 0;
    TRecentFiles FRecentFiles;
    bool FDestroyed = false;
    bool FWriteFailureShown = false;
    QActionGroup* FModeGroup;

    // Window (MainDlg.cpp).
    void FormCreate();
    void FormDestroy();
    void CreateStatusBar();
    void CreateFileDialogs();
    void CreateGame(QStringList& Unusable);
    void ReportUnusableSettings(const QStringList& Unusable);
    void WriteSettingsFile();
    bool FormMouseWheel(QWheelEvent* Event);
    void ActionCloseExecute();
    void Redraw();
    void UpdateFieldSize();
    void ActionZoomInExecute();
    void ActionZoomOutExecute();
    void ActionRasterExecute();
    void ActionSelectModeExecute();
    void ActionPenModeExecute();
    void ActionTextModeExecute();
    void ActionMagicWandModeExecute();
    // Pauses a run around Work, as the text tool does while it asks for its text.
    void WhilePaused(const std::function<void()>& Work);
    // Runs Work with its progress shown once it takes longer than about half a second (a
    // cancellable Work offers Cancel). The run's timer waits meanwhile. False when Work was
    // cancelled, and left everything as it was.
    bool WithProgress(const QString& Label, bool Cancellable, const std::function<void()>& Work);

    // Actions, menus and tool bar (MainDlgActions.cpp).
    void CreateActions();
    void CreateMenu();
    void CreateToolBar();

    // Run control (MainDlgRun.cpp).
    void Step();
    static bool Advance(TDocumentEdit& Edit, bool ShowPass1);
    void ShowStep(bool Generated);
    void RunStep();
    void ShowBackgroundStep(std::future<bool>& Result);
    void ShowStepAndPaint(bool Generated);
    void UpdateSpeed();
    void TimerTimer();
    void TrackBarSpeedChange();
    void ActionStartStopExecute();
    void ActionStepExecute();
    void ShowCounters();
    // Status panel 3: the live cells, as the field was last painted.
    void ShowPopulation();

    // File and edit commands, Undo and Redo (MainDlgCommands.cpp).
    std::unique_ptr<TGame> LoadGame(const QString& FileName) const;
    bool ChooseFile(QFileDialog* Dialog);
    // False when the user cancelled: the document is then as it was.
    bool OpenPattern(const QString& FileName);
    bool AddPattern(const QString& FileName);
    // The label of the progress of work on a file: Verb and the file's name, shortened to fit.
    QString FileWorkLabel(const QString& Verb, const QString& FileName) const;
    // File > Open recent: the files opened or saved last.
    void CreateRecentMenu();
    void UpdateRecentMenu();
    void NoteRecentFile(const QString& FileName);
    void OpenRecentFile(const QString& FileName);
    // Start/Stop on F5 and Space while the field view has the focus.
    void CreateRunKeys();
    static QString DroppedPatternFile(const QMimeData* Data);
    static TRect SelectionInField(const TRect& Selection, const TGame& Game);
    void ActionNewExecute();
    void ActionOpenExecute();
    void ActionOpenAddExecute();
    void ActionSaveAsExecute();
    void CopySelection();
    void ActionCopyExecute();
    void ActionCutExecute();
    void ActionDeleteExecute();
    void ActionPasteExecute();
    void ActionSelectAllExecute();
    void ActionDeleteSelectionExecute();
    void TransformSelection(TTransformation Transformation);
    void ActionTransLeftExecute();
    void ActionTransRightExecute();
    void ActionTransTurnExecute();
    void ActionTransHorzExecute();
    void ActionTransVertExecute();
    void ActionTextExecute();
    void ActionUndoExecute();
    void ActionRedoExecute();
    // The captions and enabled states of Undo and Redo after every change.
    void UpdateUndoActions();
    // What the window shows of the document, after Undo and Redo.
    void ShowDocument();

    // Film (MainDlgFilm.cpp).
    void StartFilm();
    void EndFilm();
    void AddGifFrame();
    void ActionFilmExecute();

    // Options and About (MainDlgOptions.cpp).
    void ActionOptionsExecute();
    void ApplyChangedOptions(const TGameOptions& Edited, const TGameOptions::TOptions& Changed);
    void ActionAboutExecute();
};
