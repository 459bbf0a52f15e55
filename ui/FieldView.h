#pragma once
// The field view: the widget that shows the document's field in the scroll box and edits it
// with the mouse. It owns painting, zoom, the grid, the selection frames, the repaint throttle
// and the mouse tools; it changes the field only through the document.

#include "core/Types.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

class QMouseEvent;
class QPainter;
class QTimer;
class TDocument;
class TScrollBox;
struct TGameOptions;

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

class TFieldView : public QWidget
{
    Q_OBJECT
public:
    // Shows Document at the cell size, grid and colours of Options, which zoom and the text tool
    // also write.
    TFieldView(TScrollBox* ScrollBox, TDocument& Document, TGameOptions& Options);

    TMode Mode() const { return FMode; }
    // Switches the tool, showing or hiding the selection frame; the window keeps the tool
    // buttons' marks.
    void SetMode(TMode Value);
    // While running the selection frame is hidden and repaints are throttled, and the cells on
    // screen are kept: a paint while a generation is computed off the window's thread shows
    // them (moved or zoomed as the view is now) rather than wait for it.
    void SetRunning(bool Value);

    // Asks for a repaint, which shows the frames the state calls for.
    void Redraw();
    // Paints at once a repaint that the throttle holds back.
    void ShowPendingRepaint();
    // Toggles frame R on screen until the next Redraw.
    void DrawSelection(const TRect& R);
    // The content size after the field's size or the cell size changed.
    void UpdateFieldSize();
    void ZoomIn();
    void ZoomOut();

    void LoadCursors();
    // Asks for the text tool's text; false when cancelled or empty.
    bool EditText();

    // Runs Work with a run paused, as the window does it (the text tool asks for its text so).
    std::function<void(const std::function<void()>&)> WhilePaused;
    // Runs Work with its progress shown under Label, as the window does it for long commands.
    std::function<void(const QString&, const std::function<void()>&)> WithProgress;

signals:
    // After every repaint of the field.
    void Painted();

protected:
    void paintEvent(QPaintEvent* Event) override;
    // Presses arrive here also for the second press of a double click (the event says which).
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    TScrollBox* FScrollBox;
    TDocument& FDocument;
    TGameOptions& FOptions;
    TMode FMode = dmPen;
    bool FModeSet = false;
    bool FRunning = false;
    int Fx = 0;
    int Fy = 0;
    bool FIsSelecting = false;
    bool FIsDragging = false;
    TPoint FMoveStart;
    TRect FDragRect;
    QHash<int, QCursor> FCursors;

    // The XOR frames now on screen; rebuilt from the state at the next paint after Redraw.
    std::vector<TRect> FFrames;
    bool FFramesStale = true;
    // While running, repaints wait for this timer when the last one is less than a frame ago.
    QTimer* FRepaintTimer;
    QElapsedTimer FLastPaint;
    // The cells on screen at the last paint of a run, upside down as the field's rows are
    // stored, with the column of their left edge and the row below their bottom edge.
    QImage FShownCells;
    int FShownLeft = 0;
    int FShownBottom = 0;

    // Painting (FieldView.cpp).
    void Paint(QPainter& Painter, const QRect& Exposed);
    void DrawField(QPainter& Painter, const QRect& Exposed);
    // Draws Cells (upside down, as the field's rows are stored) with their left edge at column
    // Left and their bottom edge above row Bottom, where they meet Exposed.
    void DrawCells(QPainter& Painter, const QRect& Exposed, const QImage& Cells, int Left,
                   int Bottom);
    // The cells under the pixels of Area, as a picture on the field's own memory.
    QImage CellsUnderArea(const QRect& Area, int& Left, int& Bottom) const;
    void KeepShownCells();
    void DrawRaster(QPainter& Painter, const QRect& Exposed);
    void DrawFrames(QPainter& Painter);
    std::vector<TRect> FramesOfState() const;
    int ZoomStep() const;
    void ChangeCellSize(int Delta);

    // Mouse tools (FieldViewTools.cpp).
    void SetCursorNumber(int Number);
    bool UpdateMouseCell(int X, int Y);
    bool IsMouseInSelection() const;
    void MouseDown(QMouseEvent* Event);
    void MouseMove(QMouseEvent* Event);
    void MouseUp(QMouseEvent* Event);
    void DrawWithPen(const TShiftState& Shift);
    void UseTextTool();
    void MoveSelectTool();
    TRect DragTarget() const;
    QImage RenderText() const;
    void PlaceText();
    void SprayCells();
};
