// Painting, zoom and grid of the field view.

#include "ui/FieldView.h"

#include "settings/ColorFns.h"
#include "settings/ErrorReport.h"
#include "settings/Options.h"
#include "ui/Document.h"
#include "ui/ScrollBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace {

const QColor SelectionPenColor(0xC0, 0xC0, 0xC0);

// The shortest time between two repaints of a run: about the rate at which a screen shows frames.
constexpr qint64 FramePeriodMs = 16;

// Above this cell size the cells on screen are so few that each is filled on its own; below it
// the visible cells are drawn as one scaled picture, whose sizes then stay small.
constexpr int LargestScaledCellSize = 256;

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

qint64 FloorDiv(qint64 A, qint64 B)
{
    return A / B - (A % B != 0 && (A < 0) != (B < 0));
}

// The paint box shows the field's pixels from Origin on. Field pixel coordinates run up to the
// width in cells times the cell size and are counted in 64 bits; what reaches the painter is
// first clipped to the paint box, so it is always small.
class TSurfaceMap
{
public:
    TSurfaceMap(TPixelPoint Origin, QSize Surface) : FOrigin(Origin), FSurface(Surface) {}

    // The field pixels from (Left, Top) to (Right, Bottom), right and bottom excluded, as the
    // part of the paint box they cover; empty where they are off it.
    QRect Clipped(qint64 Left, qint64 Top, qint64 Right, qint64 Bottom) const
    {
        const qint64 l = std::clamp<qint64>(Left - FOrigin.X, 0, FSurface.width());
        const qint64 t = std::clamp<qint64>(Top - FOrigin.Y, 0, FSurface.height());
        const qint64 r = std::clamp<qint64>(Right - FOrigin.X, 0, FSurface.width());
        const qint64 b = std::clamp<qint64>(Bottom - FOrigin.Y, 0, FSurface.height());
        return r > l && b > t ? QRect(int(l), int(t), int(r - l), int(b - t)) : QRect();
    }

    // One-pixel spans with the end point left out, so that XOR strokes meet without a corner
    // pixel inverted twice.
    void HorizontalSpan(QPainter& Painter, qint64 X1, qint64 X2, qint64 Y,
                        const QColor& Color) const
    {
        Fill(Painter, Clipped(X1, Y, X2, Y + 1), Color);
    }
    void VerticalSpan(QPainter& Painter, qint64 X, qint64 Y1, qint64 Y2, const QColor& Color) const
    {
        Fill(Painter, Clipped(X, Y1, X + 1, Y2), Color);
    }
    void Area(QPainter& Painter, qint64 Left, qint64 Top, qint64 Right, qint64 Bottom,
              const QColor& Color) const
    {
        Fill(Painter, Clipped(Left, Top, Right, Bottom), Color);
    }

    TPixelPoint Origin() const { return FOrigin; }

private:
    TPixelPoint FOrigin;
    QSize FSurface;

    static void Fill(QPainter& Painter, const QRect& Part, const QColor& Color)
    {
        if (!Part.isEmpty())
            Painter.fillRect(Part, Color);
    }
};

// The range of cells [First, Last) of one direction under the paint box pixels Low to High
// (inclusive), for cells of Size pixels, Count cells and the first pixel shown at Origin.
std::pair<int, int> CellsUnder(qint64 Low, qint64 High, qint64 Origin, int Size, int Count)
{
    const qint64 first = std::clamp<qint64>(FloorDiv(Origin + Low, Size), 0, Count);
    const qint64 last = std::clamp<qint64>(FloorDiv(Origin + High, Size) + 1, 0, Count);
    return {int(first), int(last)};
}

// The outline of the pixels from (L, T) to (R - 1, B - 1), every pixel drawn exactly once. An
// outline one or two pixels across is all edge: it is filled, so that a selection of one cell at
// one pixel per cell still shows, and strokes that would lie on each other do not cancel out.
void FrameOutline(QPainter& Painter, const TSurfaceMap& Map, qint64 L, qint64 T, qint64 R, qint64 B,
                  const QColor& Color)
{
    if (R - L <= 2 || B - T <= 2) {
        Map.Area(Painter, L, T, R, B, Color);
        return;
    }
    Map.HorizontalSpan(Painter, L, R - 1, T, Color);
    Map.VerticalSpan(Painter, R - 1, T, B - 1, Color);
    Map.HorizontalSpan(Painter, L + 1, R, B - 1, Color);
    Map.VerticalSpan(Painter, L, T + 1, B, Color);
}

} // namespace

TFieldView::TFieldView(TScrollBox* ScrollBox, TDocument& Document, TGameOptions& Options)
    : QWidget(ScrollBox), FScrollBox(ScrollBox), FDocument(Document), FOptions(Options)
{
    setObjectName("PaintBox");
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FRepaintTimer = new QTimer(this);
    FRepaintTimer->setSingleShot(true);
    connect(FRepaintTimer, &QTimer::timeout, this, [this] { update(); });
}

void TFieldView::paintEvent(QPaintEvent* Event)
{
    QPainter painter(this);
    GuardedLater([&] { Paint(painter, Event->rect()); });
}

void TFieldView::Paint(QPainter& Painter, const QRect& Exposed)
{
    FLastPaint.start();
    DrawField(Painter, Exposed);
    if (FOptions.IsRaster)
        DrawRaster(Painter, Exposed);
    if (FFramesStale) {
        FFrames = FramesOfState();
        FFramesStale = false;
    }
    DrawFrames(Painter);
    emit Painted();
}

void TFieldView::SetRunning(bool Value)
{
    FRunning = Value;
    if (FRunning)
        KeepShownCells();
}

void TFieldView::DrawField(QPainter& Painter, const QRect& Exposed)
{
    // A generation computed off the window's thread holds the field until it ends, and then the
    // view is painted again: meanwhile the cells shown last stand in for it, on the dead colour
    // where they do not reach.
    if (FDocument.ChangingInBackground() && !FShownCells.isNull()) {
        Painter.fillRect(Exposed, QColor::fromRgb(FShownCells.color(0)));
        DrawCells(Painter, Exposed, FShownCells, FShownLeft, FShownBottom);
        return;
    }
    int left = 0;
    int bottom = 0;
    const QImage cells = CellsUnderArea(Exposed, left, bottom);
    if (!cells.isNull())
        DrawCells(Painter, Exposed, cells, left, bottom);
    if (FRunning)
        KeepShownCells();
    else
        FShownCells = QImage();
}

QImage TFieldView::CellsUnderArea(const QRect& Area, int& Left, int& Bottom) const
{
    const int cs = FOptions.CellSize;
    const TPaletteBitmap& cells = FDocument.Game().Bitmap();
    const TPixelPoint origin = FScrollBox->Origin();
    // Only the cells under the area are taken, so a paint costs what the window shows, not what
    // the field holds.
    const auto [left, right] = CellsUnder(Area.left(), Area.right(), origin.X, cs, cells.Width());
    const auto [top, bottom] = CellsUnder(Area.top(), Area.bottom(), origin.Y, cs, cells.Height());
    Left = left;
    Bottom = bottom;
    if (right <= left || bottom <= top)
        return QImage();
    QList<QRgb> colors(cells.ColorTable().begin(), cells.ColorTable().end());
    for (QRgb& color : colors)
        color |= 0xFF000000u;
    // The bitmap's rows are stored bottom-up, so the cells, read from the start of their lowest
    // row, form a picture that stands upside down.
    QImage picture(static_cast<const uchar*>(cells.ReadAddress(left, bottom - 1)), right - left,
                   bottom - top, cells.BytesPerLine(), QImage::Format_Indexed8);
    picture.setColorTable(colors);
    return picture;
}

void TFieldView::KeepShownCells()
{
    FShownCells = CellsUnderArea(rect(), FShownLeft, FShownBottom).copy();
}

void TFieldView::DrawCells(QPainter& Painter, const QRect& Exposed, const QImage& Cells, int Left,
                           int Bottom)
{
    const int cs = FOptions.CellSize;
    const TPixelPoint origin = FScrollBox->Origin();
    const int top = Bottom - Cells.height();
    if (cs > LargestScaledCellSize) {
        const TSize field = FDocument.FieldSize();
        const auto [firstColumn, endColumn] =
            CellsUnder(Exposed.left(), Exposed.right(), origin.X, cs, field.cx);
        const auto [firstRow, endRow] =
            CellsUnder(Exposed.top(), Exposed.bottom(), origin.Y, cs, field.cy);
        const TSurfaceMap map(origin, size());
        for (int row = std::max(firstRow, top); row < std::min(endRow, Bottom); ++row)
            for (int column = std::max(firstColumn, Left);
                 column < std::min(endColumn, Left + Cells.width()); ++column)
                Painter.fillRect(map.Clipped(qint64(column) * cs, qint64(row) * cs,
                                             qint64(column + 1) * cs, qint64(row + 1) * cs),
                                 QColor::fromRgb(Cells.color(
                                     Cells.pixelIndex(column - Left, Bottom - 1 - row))));
        return;
    }
    // Drawn with a vertical flip, since the picture stands upside down.
    Painter.save();
    Painter.translate(double(qint64(Left) * cs - origin.X), double(qint64(Bottom) * cs - origin.Y));
    Painter.scale(cs, -cs);
    Painter.drawImage(QRectF(0, 0, Cells.width(), Cells.height()), Cells);
    Painter.restore();
}

void TFieldView::DrawRaster(QPainter& Painter, const QRect& Exposed)
{
    const int cs = FOptions.CellSize;
    if (cs < 2)
        return;
    // The field's size, which a generation off the window's thread leaves as it is: read
    // without waiting for one.
    const int w = FDocument.FieldSize().cx;
    const int h = FDocument.FieldSize().cy;
    const TPixelPoint origin = FScrollBox->Origin();
    const TSurfaceMap map(origin, size());
    const QColor color = ToQColor(FOptions.RasterColor);
    // The line below row i - 1 of cells lies on the last pixel row of that cell.
    const auto [firstRow, lastRow] = CellsUnder(Exposed.top(), Exposed.bottom(), origin.Y, cs, h);
    for (qint64 i = std::max(1, firstRow); i <= lastRow; ++i)
        map.HorizontalSpan(Painter, 0, qint64(w) * cs, i * cs - 1, color);
    const auto [firstColumn, lastColumn] =
        CellsUnder(Exposed.left(), Exposed.right(), origin.X, cs, w);
    for (qint64 j = std::max(1, firstColumn); j <= lastColumn; ++j)
        map.VerticalSpan(Painter, j * cs - 1, 0, qint64(h) * cs, color);

    if (!FOptions.IsPitch || cs < 3)
        return;
    const QColor pitch = ToQColor(BlendColors(FOptions.RasterColor, 0x000000, 0.25f));
    // A mark centred at the crossing below and right of pixel (x, y) reaches cs pixels and one
    // more up and left: only the marks that can reach the exposed pixels are drawn.
    const qint64 pitchSpan = 10 * qint64(cs);
    const auto marksNear = [&](qint64 Low, qint64 High, qint64 Origin, int Cells) {
        return std::pair{std::max<qint64>(0, FloorDiv(Origin + Low - cs, pitchSpan)),
                         std::min<qint64>(Cells / 10, FloorDiv(Origin + High + cs + 1, pitchSpan))};
    };
    const auto [firstK, lastK] = marksNear(Exposed.top(), Exposed.bottom(), origin.Y, h);
    const auto [firstL, lastL] = marksNear(Exposed.left(), Exposed.right(), origin.X, w);
    for (qint64 k = firstK; k <= lastK; ++k) {
        const qint64 y = k * pitchSpan;
        for (qint64 l = firstL; l <= lastL; ++l) {
            const qint64 x = l * pitchSpan;
            map.VerticalSpan(Painter, x - 1, y - cs - 1, y + cs, pitch);
            map.HorizontalSpan(Painter, x - cs - 1, x + cs, y - 1, pitch);
        }
    }
}

void TFieldView::DrawFrames(QPainter& Painter)
{
    const qint64 cs = FOptions.CellSize;
    const TSurfaceMap map(FScrollBox->Origin(), size());
    // With a grid on screen the right and bottom edges lie just inside its lines; below two
    // pixels per cell no grid is drawn, and the frame keeps the whole cells.
    const int gridLine = FOptions.IsRaster && cs >= 2 ? 1 : 0;
    Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (const TRect& frame : FFrames) {
        const TRect r = NormalizedRect(frame);
        FrameOutline(Painter, map, r.Left * cs, r.Top * cs, r.Right * cs - gridLine,
                     r.Bottom * cs - gridLine, SelectionPenColor);
    }
    Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

std::vector<TRect> TFieldView::FramesOfState() const
{
    std::vector<TRect> frames;
    if (FMode != dmSelect || FRunning)
        return frames;
    ToggleFrame(frames, FDocument.Selection());
    if (FIsDragging)
        ToggleFrame(frames, FDragRect);
    return frames;
}

void TFieldView::DrawSelection(const TRect& R)
{
    if (!ToggleFrame(FFrames, R))
        return;
    const TRect frame = NormalizedRect(R);
    const qint64 cs = FOptions.CellSize;
    const TSurfaceMap map(FScrollBox->Origin(), size());
    const qint64 l = frame.Left * cs;
    const qint64 t = frame.Top * cs;
    const qint64 r = frame.Right * cs;
    const qint64 b = frame.Bottom * cs;
    // The ring of pixels on which the frame lies, with or without the grid.
    const QRect outline = map.Clipped(l, t, r, b);
    const QRect inside = map.Clipped(l + 1, t + 1, r - 2, b - 2);
    update(QRegion(outline).subtracted(QRegion(inside)));
}

void TFieldView::Redraw()
{
    FFramesStale = true;
    // A run may step far faster than a screen shows pictures: while running, the field is
    // repainted at most once a frame period, and the last state is painted when the run stops.
    if (!FRunning) {
        update();
        return;
    }
    if (FRepaintTimer->isActive())
        return;
    const qint64 sincePaint = FLastPaint.isValid() ? FLastPaint.elapsed() : FramePeriodMs;
    if (sincePaint >= FramePeriodMs)
        update();
    else
        FRepaintTimer->start(int(FramePeriodMs - sincePaint));
}

void TFieldView::ShowPendingRepaint()
{
    if (!FRepaintTimer->isActive())
        return;
    FRepaintTimer->stop();
    update();
}

void TFieldView::UpdateFieldSize()
{
    const qint64 cs = FOptions.CellSize;
    // The scroll box places the view: centred in each direction in which it is smaller than the
    // visible area, at the current scroll position in the others.
    const TSize field = FDocument.FieldSize();
    FScrollBox->SetContentSize({field.cx * cs, field.cy * cs});
    Redraw();
}

int TFieldView::ZoomStep() const
{
    const int cs = FOptions.CellSize;
    return cs < 8 ? 1 : cs < 16 ? 2 : 3;
}

void TFieldView::ChangeCellSize(int Delta)
{
    FOptions.CellSize = std::clamp(FOptions.CellSize + Delta, 1, TGameOptions::MaxCellSize);
    UpdateFieldSize();
}

void TFieldView::ZoomIn()
{
    ChangeCellSize(ZoomStep());
}

void TFieldView::ZoomOut()
{
    ChangeCellSize(-ZoomStep());
}
