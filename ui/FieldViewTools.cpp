// The mouse tools of the field view: select and drag, pen, text and random pen.

#include "ui/FieldView.h"

#include "settings/ColorFns.h"
#include "settings/ErrorReport.h"
#include "settings/Options.h"
#include "settings/StrFns.h"
#include "settings/TextDlg.h"
#include "ui/Cursors.h"
#include "ui/Document.h"
#include "ui/ScrollBox.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <random>

namespace {

// One generator serves the whole program. It is built on the first call, and both
// SeedRandomGenerator and SprayCells reach it here, so the seed fixes the sequence that later
// sprays draw from. Without seeding it starts from the library's fixed default seed and repeats
// the same sequence in each run.
std::mt19937& RandomGenerator()
{
    static std::mt19937 generator;
    return generator;
}

TShiftState ShiftStateOf(const QMouseEvent* Event)
{
    // IsExactly compares modifiers for equality, so other flags, such as the keypad one, are
    // masked out here. Otherwise they would make a plain click fail the test.
    constexpr Qt::KeyboardModifiers counted =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    return {Event->modifiers() & counted, Event->buttons(),
            Event->type() == QEvent::MouseButtonDblClick};
}

QPoint PixelOf(const QMouseEvent* Event)
{
    // Rounds down rather than towards zero: a position of -0.5 gives pixel -1, where a plain cast
    // would give 0.
    const QPointF position = Event->position();
    return {int(std::floor(position.x())), int(std::floor(position.y()))};
}

} // namespace

void SeedRandomGenerator(uint32_t Seed)
{
    RandomGenerator().seed(Seed);
}

void TFieldView::SetMode(TMode Value)
{
    // FMode starts as dmPen, so FModeSet is what lets a first call with dmPen through to set the
    // cursor.
    if (FModeSet && Value == FMode)
        return;
    // DrawSelection toggles, so this call takes away the frame that the select tool had on screen;
    // the one below puts it up on entering that tool.
    if (FModeSet && FMode == dmSelect && !FRunning)
        DrawSelection(FDocument.Selection());
    FMode = Value;
    FModeSet = true;
    if (Value == dmSelect && !FRunning)
        DrawSelection(FDocument.Selection());
    // Indexed by TMode, so the order must follow the enum: dmSelect is 0 and dmMagic is 3.
    const int cursors[] = {crSelection, crPen, crText, crMagicWand};
    SetCursorNumber(cursors[Value]);
}

void TFieldView::LoadCursors()
{
    const std::pair<int, const char*> cursors[] = {{crSelection, "Selection"},
                                                   {crPen, "Pen"},
                                                   {crText, "Text"},
                                                   {crMagicWand, "MagicWand"},
                                                   {crMove, "Move"}};
    // A cursor that fails to load stays out of FCursors, and SetCursorNumber then leaves the
    // current cursor alone.
    for (const auto& [number, name] : cursors)
        if (const std::optional<QCursor> cursor = LoadCursorResource(name))
            FCursors.insert(number, *cursor);
    // A SetMode call made before the cursors were loaded found nothing to set, so the current
    // tool's cursor is applied now.
    SetCursorNumber(FMode == dmSelect ? crSelection
                    : FMode == dmPen  ? crPen
                    : FMode == dmText ? crText
                                      : crMagicWand);
}

void TFieldView::SetCursorNumber(int Number)
{
    const auto cursor = FCursors.constFind(Number);
    if (cursor != FCursors.constEnd())
        setCursor(*cursor);
}

// Stores the cell under the pixel in Fx and Fy and tells whether it changed, which MouseMove uses
// to skip moves within a cell.
bool TFieldView::UpdateMouseCell(int X, int Y)
{
    // The view shows the field's pixels from the scroll box's origin on.
    const qint64 cs = FOptions.CellSize;
    const TPixelPoint origin = FScrollBox->Origin();
    // The size only: a hover does not wait for a generation computed in the background.
    const TSize field = FDocument.FieldSize();
    // With a cell size of 8 and an origin of 20, pixel 13 gives 33 / 8 = column 4. The upper limit
    // is the field's width itself, one past the last column, because a selection's right edge is
    // exclusive and must be able to reach the border. Fx and Fy are therefore not always indices
    // of a cell.
    const int column = int(std::clamp<qint64>((origin.X + X) / cs, 0, field.cx));
    const int row = int(std::clamp<qint64>((origin.Y + Y) / cs, 0, field.cy));
    if (column == Fx && row == Fy)
        return false;
    Fx = column;
    Fy = row;
    return true;
}

bool TFieldView::IsMouseInSelection() const
{
    // Right and bottom edges are exclusive, so an empty selection contains no cell. The second
    // test handles a rectangle reversed on both axes, as when it is pulled up and to the left:
    // Left 5 and Right 2 cover columns 2 to 4.
    const TRect& s = FDocument.Selection();
    return (s.Left <= Fx && Fx < s.Right && s.Top <= Fy && Fy < s.Bottom) ||
           (s.Right <= Fx && Fx < s.Left && s.Bottom <= Fy && Fy < s.Top);
}

void TFieldView::mousePressEvent(QMouseEvent* Event)
{
    GuardedLater([&] { MouseDown(Event); });
}

void TFieldView::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // ShiftStateOf marks this event as a double click, so IsExactly fails and the select and pen
    // tools ignore it. The text tool and the random pen do not test the press and act again.
    GuardedLater([&] { MouseDown(Event); });
}

void TFieldView::mouseMoveEvent(QMouseEvent* Event)
{
    GuardedLater([&] { MouseMove(Event); });
}

void TFieldView::mouseReleaseEvent(QMouseEvent* Event)
{
    GuardedLater([&] { MouseUp(Event); });
}

void TFieldView::MouseDown(QMouseEvent* Event)
{
    // A stroke whose release never arrived (the button let go outside) ends here.
    FDocument.EndStroke();
    const QPoint pixel = PixelOf(Event);
    // The result is ignored because a press acts even when the mouse is still in the same cell.
    UpdateMouseCell(pixel.x(), pixel.y());
    const TShiftState shift = ShiftStateOf(Event);
    switch (FMode) {
    case dmSelect:
        if (FRunning || !(shift.IsExactly(Qt::LeftButton) ||
                          shift.IsExactly(Qt::LeftButton, Qt::ShiftModifier)))
            return;
        if (IsMouseInSelection()) {
            FMoveStart = {Fx, Fy};
            // The drag moves only FDragRect; the document's selection stays at the source until
            // the release.
            FDragRect = FDocument.Selection();
            FIsDragging = true;
            DrawSelection(FDocument.Selection());
        } else {
            FIsSelecting = true;
            DrawSelection(FDocument.Selection());
            // Left and Top stay at the pressed cell as the anchor, while MoveSelectTool makes
            // Right and Bottom follow the mouse.
            FDocument.Select({Fx, Fy, Fx, Fy});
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

void TFieldView::DrawWithPen(const TShiftState& Shift)
{
    TCellState state;
    if (Shift.IsExactly(Qt::LeftButton))
        state = csAlive;
    else if (Shift.IsExactly(Qt::RightButton))
        state = csSpace;
    else
        return;
    // The cells of successive moves belong to one stroke, which lasts until MouseUp or the next
    // MouseDown calls EndStroke.
    FDocument.Change("Pen", TChangeScope::Stroke(),
                     [&](TDocumentEdit& Edit) { Edit.SetCell(Fx, Fy, state); });
    Redraw();
}

void TFieldView::UseTextTool()
{
    if (!TrimControl(FOptions.Text).isEmpty()) {
        PlaceText();
        return;
    }
    // WhilePaused must be set by now, since calling an empty std::function throws. Cancelling the
    // dialog places nothing.
    WhilePaused([this] {
        if (EditText())
            PlaceText();
    });
}

void TFieldView::MouseMove(QMouseEvent* Event)
{
    const QPoint pixel = PixelOf(Event);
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

void TFieldView::MoveSelectTool()
{
    const TRect selection = FDocument.Selection();
    if (FIsDragging) {
        // Toggling the old rectangle and then the new one moves the frame without repainting the
        // cells.
        DrawSelection(FDragRect);
        FDragRect = DragTarget();
        DrawSelection(FDragRect);
    } else if (FIsSelecting) {
        DrawSelection(selection);
        // The rectangle may be reversed while the mouse is left of or above the anchor; MouseUp
        // normalizes it.
        FDocument.Select({selection.Left, selection.Top, Fx, Fy});
        DrawSelection(FDocument.Selection());
    } else {
        SetCursorNumber(IsMouseInSelection() ? crMove : crSelection);
    }
}

// Where the dragged selection lands with the mouse at (Fx, Fy): moved as the mouse moved since
// the drag began, kept inside the field.
TRect TFieldView::DragTarget() const
{
    const TRect& selection = FDocument.Selection();
    const int fieldWidth = FDocument.Game().Width();
    const int fieldHeight = FDocument.Game().Height();
    const int width = selection.Right - selection.Left;
    const int height = selection.Bottom - selection.Top;
    TRect target;
    // In a field 100 wide, a selection from 10 to 30 dragged from column 15 to 95 gets Left 90 and
    // Right 110, which is pushed back to 80 and 100. The size is kept throughout.
    target.Left = std::max(selection.Left + Fx - FMoveStart.X, 0);
    target.Top = std::max(selection.Top + Fy - FMoveStart.Y, 0);
    target.Right = target.Left + width;
    if (target.Right > fieldWidth) {
        target.Left = fieldWidth - width;
        target.Right = fieldWidth;
    }
    target.Bottom = target.Top + height;
    if (target.Bottom > fieldHeight) {
        target.Top = fieldHeight - height;
        target.Bottom = fieldHeight;
    }
    return target;
}

void TFieldView::MouseUp(QMouseEvent* Event)
{
    FDocument.EndStroke();
    if (FMode == dmSelect) {
        // Must precede the copy into source below, so that the move works with ordered edges.
        FDocument.Select(NormalizedRect(FDocument.Selection()));
        if (FIsDragging) {
            FIsDragging = false;
            FDragRect = NormalizedRect(FDragRect);
            DrawSelection(FDragRect);
            // Shift is read at the release, so it can still be pressed or let go during the drag
            // to choose between copy and move.
            const bool copy = Event->modifiers().testFlag(Qt::ShiftModifier);
            const TRect source = FDocument.Selection();
            const TRect target = FDragRect;
            const auto move = [&] {
                // The scope names both rectangles because a move changes the source as well as the
                // target. The selection follows the cells within the same change.
                FDocument.Change(copy ? "Drag copy" : "Move", TChangeScope::Of({source, target}),
                                 [&](TDocumentEdit& Edit) {
                                     Edit.Game().MoveRect(source, {target.Left, target.Top}, !copy);
                                     Edit.State().Selection = target;
                                 });
            };
            if (WithProgress)
                WithProgress(copy ? QStringLiteral("Copying the selection...")
                                  : QStringLiteral("Moving the selection..."),
                             move);
            else
                move();
            Redraw();
        }
    }
    FIsSelecting = false;
}

bool TFieldView::EditText()
{
    // The dialog edits copies, so cancelling or entering blank text leaves the options as they
    // were.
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
QImage TFieldView::RenderText() const
{
    QFont font("DejaVu Sans Mono");
    font.setPointSize(12);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    QImage probe(1, 1, QImage::Format_RGB32);
    // Measured for an image rather than the screen, so that the point size is converted at the
    // resolution of the picture drawn below.
    const QFontMetrics metrics(font, &probe);
    // At least one pixel each way, since an image with a zero side is null and cannot be painted
    // on.
    const QSize size(std::max(metrics.horizontalAdvance(FOptions.Text), 1),
                     std::max(metrics.height(), 1));
    QImage picture(size, QImage::Format_RGB32);
    const TCellColors& colors = FDocument.Game().Colors();
    picture.fill(ToQColor(colors[csSpace]));
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(ToQColor(colors[csAlive]));
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignTop, FOptions.Text);
    return picture;
}

void TFieldView::PlaceText()
{
    const QImage text = RenderText();
    const bool centered = FOptions.TextCentered;
    // A centred picture 41 wide at column 50 spans 30 to 71. This rectangle only sets the scope of
    // the change; AddBitmap gets the mouse cell and the flag and places the picture itself, so
    // both must agree on the placement.
    const int left = centered ? Fx - text.width() / 2 : Fx;
    const int top = centered ? Fy - text.height() / 2 : Fy;
    FDocument.Change("Text",
                     TChangeScope::Of({{left, top, left + text.width(), top + text.height()}}),
                     [&](TDocumentEdit& Edit) { Edit.Game().AddBitmap(text, Fx, Fy, centered); });
    Redraw();
}

void TFieldView::SprayCells()
{
    // Digits 7, 8 and 9 pass the test, so each of the nine cells around the mouse has a 3 in 10
    // chance, about 2.7 cells a call. Cells are only set alive, never cleared.
    std::uniform_int_distribution<int> digit(0, 9);
    FDocument.Change("Random pen", TChangeScope::Stroke(), [&](TDocumentEdit& Edit) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (digit(RandomGenerator()) > 6)
                    Edit.SetCell(Fx + dx, Fy + dy, csAlive);
    });
    Redraw();
}
