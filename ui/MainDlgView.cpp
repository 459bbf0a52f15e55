// Painting, zoom and grid of the main window's field view.

#include "settings/ColorFns.h"
#include "ui/MainDlg.h"
#include "ui/PaintBox.h"
#include "ui/ScrollBox.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <algorithm>

namespace {

const QColor SelectionPenColor(0xC0, 0xC0, 0xC0);

// Draws frame R into a list of frames on screen: a frame drawn again is erased, as with XOR.
// Returns false for an empty rectangle, which draws nothing.
bool ToggleFrame(std::vector<TRect>& Frames, const TRect& R)
{
    if (R.Left == R.Right || R.Top == R.Bottom)
        return false;
    const TRect frame = NormalizedRect(R);
    const auto same = std::find(Frames.begin(), Frames.end(), frame);
    if (same != Frames.end())
        Frames.erase(same);
    else
        Frames.push_back(frame);
    return true;
}

// One-pixel spans with the end point left out, so that XOR strokes meet without a corner pixel
// inverted twice.
void HorizontalSpan(QPainter& Painter, int X1, int X2, int Y, const QColor& Color)
{
    if (X2 > X1)
        Painter.fillRect(X1, Y, X2 - X1, 1, Color);
}

void VerticalSpan(QPainter& Painter, int X, int Y1, int Y2, const QColor& Color)
{
    if (Y2 > Y1)
        Painter.fillRect(X, Y1, 1, Y2 - Y1, Color);
}

// The outline of the pixels from (L, T) to (R - 1, B - 1), every pixel drawn exactly once. An
// outline one or two pixels across is all edge: it is filled, so that a selection of one cell at
// one pixel per cell still shows, and strokes that would lie on each other do not cancel out.
void FrameOutline(QPainter& Painter, int L, int T, int R, int B, const QColor& Color)
{
    if (R - L <= 2 || B - T <= 2) {
        if (R > L && B > T)
            Painter.fillRect(L, T, R - L, B - T, Color);
        return;
    }
    HorizontalSpan(Painter, L, R - 1, T, Color);
    VerticalSpan(Painter, R - 1, T, B - 1, Color);
    HorizontalSpan(Painter, L + 1, R, B - 1, Color);
    VerticalSpan(Painter, L, T + 1, B, Color);
}

} // namespace

void TMainDialog::PaintBoxPaint(QPainter& Painter, const QRect& Exposed)
{
    DrawField(Painter, Exposed);
    if (IsRaster())
        DrawRaster(Painter, Exposed);
    if (FFramesStale) {
        FFrames = FramesOfState();
        FFramesStale = false;
    }
    DrawFrames(Painter);
}

void TMainDialog::DrawField(QPainter& Painter, const QRect& Exposed)
{
    const int cs = FOptions.CellSize;
    TPaletteBitmap& cells = FGame->Bitmap();
    // Only the cells under the exposed pixels are handed to the painter, so a paint costs what
    // the window shows, not what the field holds.
    const int left = std::clamp(Exposed.left() / cs, 0, cells.Width());
    const int top = std::clamp(Exposed.top() / cs, 0, cells.Height());
    const int right = std::clamp(Exposed.right() / cs + 1, 0, cells.Width());
    const int bottom = std::clamp(Exposed.bottom() / cs + 1, 0, cells.Height());
    if (right <= left || bottom <= top)
        return;
    QImage field = cells.ImageView();
    // The bitmap's rows are stored bottom-up, so the image stands upside down: the cells of rows
    // top..bottom-1 are image rows H-bottom..H-top-1, drawn with a vertical flip.
    const QRect source(left, cells.Height() - bottom, right - left, bottom - top);
    Painter.save();
    Painter.translate(left * cs, bottom * cs);
    Painter.scale(cs, -cs);
    Painter.drawImage(QRectF(0, 0, source.width(), source.height()), field, source);
    Painter.restore();
}

void TMainDialog::DrawRaster(QPainter& Painter, const QRect& Exposed)
{
    const int cs = FOptions.CellSize;
    if (cs < 2)
        return;
    const int w = FGame->Width();
    const int h = FGame->Height();
    const int cw = PaintBox->width();
    const int ch = PaintBox->height();
    const QColor color = ToQColor(FOptions.RasterColor);
    const int firstRow = std::max(1, Exposed.top() / cs);
    const int lastRow = std::min(h, Exposed.bottom() / cs + 1);
    for (int i = firstRow; i <= lastRow; ++i)
        HorizontalSpan(Painter, 0, cw, i * cs - 1, color);
    const int firstColumn = std::max(1, Exposed.left() / cs);
    const int lastColumn = std::min(w, Exposed.right() / cs + 1);
    for (int j = firstColumn; j <= lastColumn; ++j)
        VerticalSpan(Painter, j * cs - 1, 0, ch, color);

    if (!FOptions.IsPitch || cs < 3)
        return;
    const QColor pitch = ToQColor(BlendColors(FOptions.RasterColor, 0x000000, 0.25f));
    const int pitchSpan = 10 * cs;
    for (int k = 0; k <= h / 10; ++k) {
        const int y = k * pitchSpan;
        if (y + cs < Exposed.top() || y - cs - 1 > Exposed.bottom())
            continue;
        for (int l = 0; l <= w / 10; ++l) {
            const int x = l * pitchSpan;
            if (x + cs < Exposed.left() || x - cs - 1 > Exposed.right())
                continue;
            VerticalSpan(Painter, x - 1, y - cs - 1, y + cs, pitch);
            HorizontalSpan(Painter, x - cs - 1, x + cs, y - 1, pitch);
        }
    }
}

void TMainDialog::DrawFrames(QPainter& Painter)
{
    const int cs = FOptions.CellSize;
    // With a grid on screen the right and bottom edges lie just inside its lines; below two
    // pixels per cell no grid is drawn, and the frame keeps the whole cells.
    const int gridLine = IsRaster() && cs >= 2 ? 1 : 0;
    Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (const TRect& frame : FFrames) {
        const TRect r = NormalizedRect(frame);
        FrameOutline(Painter, r.Left * cs, r.Top * cs, r.Right * cs - gridLine,
                     r.Bottom * cs - gridLine, SelectionPenColor);
    }
    Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

std::vector<TRect> TMainDialog::FramesOfState() const
{
    std::vector<TRect> frames;
    if (FMode != dmSelect || FRunning)
        return frames;
    ToggleFrame(frames, FSelection);
    if (FIsDragging)
        ToggleFrame(frames, FDragRect);
    return frames;
}

void TMainDialog::DrawSelection(const TRect& R)
{
    if (!ToggleFrame(FFrames, R))
        return;
    const TRect frame = NormalizedRect(R);
    const int cs = FOptions.CellSize;
    const QRect outline(frame.Left * cs, frame.Top * cs, frame.Width() * cs, frame.Height() * cs);
    PaintBox->update(QRegion(outline).subtracted(QRegion(outline.adjusted(1, 1, -2, -2))));
}

void TMainDialog::Redraw()
{
    FFramesStale = true;
    PaintBox->update();
}

void TMainDialog::UpdateFieldSize()
{
    FOptions.Size = FGame->Size();
    const int cs = FOptions.CellSize;
    // The scroll box places the view: centred in each direction in which it is smaller than the
    // visible area, at the current scroll position in the others.
    PaintBox->resize(FGame->Width() * cs, FGame->Height() * cs);
    StatusPanels[0]->setText(QString("%1x%2").arg(FGame->Width()).arg(FGame->Height()));
    Redraw();
}

int TMainDialog::ZoomStep() const
{
    const int cs = FOptions.CellSize;
    return cs < 8 ? 1 : cs < 16 ? 2 : 3;
}

void TMainDialog::ChangeCellSize(int Delta)
{
    FOptions.CellSize += Delta;
    if (FOptions.CellSize <= 0)
        FOptions.CellSize = 1;
    UpdateFieldSize();
}

void TMainDialog::ActionZoomInExecute()
{
    ChangeCellSize(ZoomStep());
    UpdateFieldSize();
}

void TMainDialog::ActionZoomOutExecute()
{
    ChangeCellSize(-ZoomStep());
    UpdateFieldSize();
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
