// The mouse tools of the main window: select and drag, pen, text and random pen.

#include "settings/ColorFns.h"
#include "settings/StrFns.h"
#include "settings/TextDlg.h"
#include "ui/MainDlg.h"
#include "ui/PaintBox.h"
#include "ui/ScrollBox.h"

#include <QAction>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <random>

namespace {

// The static local is built on first use and default-constructed, so it starts from the same fixed
// seed in each program run until SeedRandomGenerator reseeds it.
std::mt19937& RandomGenerator()
{
    static std::mt19937 generator;
    return generator;
}

TShiftState ShiftStateOf(const QMouseEvent* Event)
{
    constexpr Qt::KeyboardModifiers counted =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    return {Event->modifiers() & counted, Event->buttons(),
            Event->type() == QEvent::MouseButtonDblClick};
}

QPoint PixelOf(const QMouseEvent* Event)
{
    const QPointF position = Event->position();
    // Floor, not truncation or rounding: 7.6 stays in pixel 7, and -0.5 becomes -1 instead of
    // falling into pixel 0.
    return {int(std::floor(position.x())), int(std::floor(position.y()))};
}

} // namespace

void SeedRandomGenerator(uint32_t Seed)
{
    RandomGenerator().seed(Seed);
}

void TMainDialog::SetMode(TMode Value)
{
    // Indexed by TMode, as is the cursor table below: both lists must keep the order of the enum's
    // values.
    QAction* const toolActions[] = {ActionSelectMode, ActionPenMode, ActionTextMode,
                                    ActionMagicWandMode};
    // Qt toggles a checkable action before it triggers: the mark is set again on every path.
    toolActions[Value]->setChecked(true);
    if (FModeSet && Value == FMode)
        return;
    // DrawSelection toggles a frame: this call erases it on leaving select mode, the one after the
    // switch draws it on entering. During a run no frame is shown, so both are skipped.
    if (FModeSet && FMode == dmSelect && !FRunning)
        DrawSelection(FSelection);
    FMode = Value;
    FModeSet = true;
    if (Value == dmSelect && !FRunning)
        DrawSelection(FSelection);
    const int cursors[] = {crSelection, crPen, crText, crMagicWand};
    SetPaintBoxCursor(cursors[Value]);
}

void TMainDialog::SetPaintBoxCursor(int Number)
{
    const auto cursor = FCursors.constFind(Number);
    if (cursor != FCursors.constEnd())
        PaintBox->setCursor(*cursor);
}

// Stores the cell under the pixel in Fx, Fy and tells whether it changed. The upper bound is one
// past the last cell, so that a selection can reach the right and bottom edges. With 8 pixels per
// cell and an origin of 100, X = 30 gives 130 / 8 = column 16.
bool TMainDialog::UpdateMouseCell(int X, int Y)
{
    // The paint box shows the field's pixels from the scroll box's origin on.
    const qint64 cs = FOptions.CellSize;
    const TPixelPoint origin = ScrollBox->Origin();
    const int column = int(std::clamp<qint64>((origin.X + X) / cs, 0, FGame->Width()));
    const int row = int(std::clamp<qint64>((origin.Y + Y) / cs, 0, FGame->Height()));
    if (column == Fx && row == Fy)
        return false;
    Fx = column;
    Fy = row;
    return true;
}

// The right and bottom edges are excluded, so an empty selection contains no cell. The second test
// takes a rectangle with both corners swapped, as a drag up and to the left makes it.
bool TMainDialog::IsMouseInSelection() const
{
    const TRect& s = FSelection;
    return (s.Left <= Fx && Fx < s.Right && s.Top <= Fy && Fy < s.Bottom) ||
           (s.Right <= Fx && Fx < s.Left && s.Bottom <= Fy && Fy < s.Top);
}

void TMainDialog::PaintBoxMouseDown(QMouseEvent* Event)
{
    const QPoint pixel = PixelOf(Event);
    UpdateMouseCell(pixel.x(), pixel.y());
    const TShiftState shift = ShiftStateOf(Event);
    switch (FMode) {
    case dmSelect:
        if (FRunning || !(shift.IsExactly(Qt::LeftButton) ||
                          shift.IsExactly(Qt::LeftButton, Qt::ShiftModifier)))
            return;
        if (IsMouseInSelection()) {
            FMoveStart = {Fx, Fy};
            FDragRect = FSelection;
            FIsDragging = true;
            // Toggles the frame off while FDragRect equals it; the first move toggles it on again
            // and adds the target's frame, so both show during the drag.
            DrawSelection(FSelection);
        } else {
            FIsSelecting = true;
            DrawSelection(FSelection);
            // An empty rectangle at the anchor cell: it has no frame, so a click without a move
            // clears the selection.
            FSelection = {Fx, Fy, Fx, Fy};
        }
        break;
    case dmPen:
        DrawWithPen(shift);
        break;
    case dmText:
        UseTextTool();
        break;
    case dmMagic:
        SprayCells();
        break;
    }
}

void TMainDialog::DrawWithPen(const TShiftState& Shift)
{
    if (Shift.IsExactly(Qt::LeftButton))
        FGame->SetCellState(Fx, Fy, csAlive);
    else if (Shift.IsExactly(Qt::RightButton))
        FGame->SetCellState(Fx, Fy, csSpace);
    else
        return;
    Redraw();
}

void TMainDialog::UseTextTool()
{
    if (!TrimControl(FOptions.Text).isEmpty()) {
        PlaceText();
        return;
    }
    const bool wasRunning = FRunning;
    if (wasRunning)
        ActionStartStop->trigger();
    if (EditText())
        PlaceText();
    // Reached after a cancelled dialog too, so the run resumes either way, with an accepted text
    // already placed.
    if (wasRunning)
        ActionStartStop->trigger();
}

void TMainDialog::PaintBoxMouseMove(QMouseEvent* Event)
{
    const QPoint pixel = PixelOf(Event);
    // Moves within one cell end here, so the spray rolls its random cells once per cell entered,
    // not once per mouse event.
    if (!UpdateMouseCell(pixel.x(), pixel.y()))
        return;
    const TShiftState shift = ShiftStateOf(Event);
    switch (FMode) {
    case dmSelect:
        if (!FRunning)
            MoveSelectTool();
        break;
    case dmPen:
        DrawWithPen(shift);
        break;
    case dmMagic:
        if (shift.IsExactly(Qt::LeftButton))
            SprayCells();
        break;
    case dmText:
        break;
    }
}

void TMainDialog::MoveSelectTool()
{
    if (FIsDragging) {
        DrawSelection(FDragRect);
        FDragRect = DragTarget();
        DrawSelection(FDragRect);
    } else if (FIsSelecting) {
        DrawSelection(FSelection);
        FSelection.Right = Fx;
        FSelection.Bottom = Fy;
        DrawSelection(FSelection);
    } else {
        SetPaintBoxCursor(IsMouseInSelection() ? crMove : crSelection);
    }
}

// Where the dragged selection lands with the mouse at (Fx, Fy): moved as the mouse moved since
// the drag began, kept inside the field.
TRect TMainDialog::DragTarget() const
{
    const int width = FSelection.Right - FSelection.Left;
    const int height = FSelection.Bottom - FSelection.Top;
    TRect target;
    // Grabbed at column 12, a selection from 10 to 15 dragged to column 99 in a field 100 wide
    // gets Left 97 and Right 102, which is then pushed back to 95 and 100. The size is kept.
    target.Left = std::max(FSelection.Left + Fx - FMoveStart.X, 0);
    target.Top = std::max(FSelection.Top + Fy - FMoveStart.Y, 0);
    target.Right = target.Left + width;
    if (target.Right > FGame->Width()) {
        target.Left = FGame->Width() - width;
        target.Right = FGame->Width();
    }
    target.Bottom = target.Top + height;
    if (target.Bottom > FGame->Height()) {
        target.Top = FGame->Height() - height;
        target.Bottom = FGame->Height();
    }
    return target;
}

void TMainDialog::PaintBoxMouseUp(QMouseEvent* Event)
{
    if (FMode == dmSelect) {
        FSelection = NormalizedRect(FSelection);
        if (FIsDragging) {
            FIsDragging = false;
            FDragRect = NormalizedRect(FDragRect);
            DrawSelection(FDragRect);
            // Shift counts at the release, not at the press, so the choice between moving and
            // copying stays open during the drag.
            const bool copy = Event->modifiers().testFlag(Qt::ShiftModifier);
            FGame->MoveRect(FSelection, {FDragRect.Left, FDragRect.Top}, !copy);
            FSelection = FDragRect;
            Redraw();
        }
    }
    FIsSelecting = false;
}

bool TMainDialog::EditText()
{
    // The dialog edits copies, so cancelling it or entering a text that trims to nothing leaves
    // the stored options untouched.
    QString text = FOptions.Text;
    bool centered = FOptions.TextCentered;
    if (!TTextDialog::Execute(text, centered))
        return false;
    text = TrimControl(text);
    if (text.isEmpty())
        return false;
    FOptions.Text = text;
    FOptions.TextCentered = centered;
    return true;
}

// The text tool's picture of the text: one pixel per cell, text pixels in the alive colour on
// the space colour. A named fixed-pitch font without smoothing stamps the same cells everywhere.
QImage TMainDialog::RenderText() const
{
    QFont font("DejaVu Sans Mono");
    font.setPointSize(12);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    QImage probe(1, 1, QImage::Format_RGB32);
    // Measured for an image, the kind of device painted on below, since a point size turns into
    // pixels by the device's resolution.
    const QFontMetrics metrics(font, &probe);
    const QSize size(std::max(metrics.horizontalAdvance(FOptions.Text), 1),
                     std::max(metrics.height(), 1));
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(ToQColor(FGame->Colors()[csSpace]));
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(ToQColor(FGame->Colors()[csAlive]));
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignTop, FOptions.Text);
    return picture;
}

void TMainDialog::PlaceText()
{
    FGame->AddBitmap(RenderText(), Fx, Fy, FOptions.TextCentered);
    Redraw();
}

void TMainDialog::SprayCells()
{
    // Digits 7, 8 and 9 pass, so each of the nine cells is set with probability 0.3, about 2.7 per
    // spray. No cell is cleared. At the field's edges the coordinates reach -1 and Width() + 1 or
    // Height() + 1.
    std::uniform_int_distribution<int> digit(0, 9);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (digit(RandomGenerator()) > 6)
                FGame->SetCellState(Fx + dx, Fy + dy, csAlive);
    Redraw();
}
