#include "ui/ScrollBox.h"

#include "settings/ErrorReport.h"

#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

namespace {

// Pixels scrolled by one arrow click or one wheel line.
constexpr int LineStepPixels = 20;
constexpr qint64 MaxScrollSteps = std::numeric_limits<int>::max();

// Sets Bar to scroll a distance of Hidden content pixels with a page of Page pixels, and returns
// the content pixels per scroll bar step.
qint64 SetScrollRange(QScrollBar* Bar, qint64 Hidden, int Page)
{
    const qint64 unit = std::max<qint64>(1, (Hidden + MaxScrollSteps - 1) / MaxScrollSteps);
    Bar->setRange(0, int((Hidden + unit - 1) / unit));
    Bar->setPageStep(int(std::max<qint64>(1, Page / unit)));
    Bar->setSingleStep(int(std::max<qint64>(1, LineStepPixels / unit)));
    return unit;
}

// The content offset of a scroll bar's position: the last position shows the content's end.
qint64 ScrolledPixels(const QScrollBar* Bar, qint64 Unit, qint64 Hidden)
{
    return std::clamp<qint64>(qint64(Bar->value()) * Unit, 0, std::max<qint64>(Hidden, 0));
}

} // namespace

TScrollBox::TScrollBox(QWidget* Parent) : QAbstractScrollArea(Parent)
{
    setObjectName("ScrollBox");
}

void TScrollBox::SetSurface(QWidget* Surface)
{
    FSurface = Surface;
    FSurface->setParent(viewport());
    UpdateScrollBars();
}

void TScrollBox::SetContentSize(const TPixelPoint& Size)
{
    FContentSize = Size;
    UpdateScrollBars();
}

TPixelPoint TScrollBox::Origin() const
{
    const QSize visible = viewport()->size();
    return {ScrolledPixels(horizontalScrollBar(), FUnit.X, FContentSize.X - visible.width()),
            ScrolledPixels(verticalScrollBar(), FUnit.Y, FContentSize.Y - visible.height())};
}

void TScrollBox::UpdateScrollBars()
{
    // As a scroll area does: content that fits the area without scroll bars needs none; else
    // the scroll bars span what the present viewport does not show, and a change of the
    // viewport's size (a scroll bar appearing) brings the next update.
    const QSize largest = maximumViewportSize();
    const bool fits = FContentSize.X <= largest.width() && FContentSize.Y <= largest.height();
    const QSize visible = fits ? largest : viewport()->size();
    FUnit.X =
        SetScrollRange(horizontalScrollBar(), FContentSize.X - visible.width(), visible.width());
    FUnit.Y =
        SetScrollRange(verticalScrollBar(), FContentSize.Y - visible.height(), visible.height());
    PlaceSurface();
}

void TScrollBox::PlaceSurface()
{
    if (!FSurface)
        return;
    const QSize visible = viewport()->size();
    const int width = int(std::min<qint64>(FContentSize.X, visible.width()));
    const int height = int(std::min<qint64>(FContentSize.Y, visible.height()));
    FSurface->setGeometry((visible.width() - width) / 2, (visible.height() - height) / 2, width,
                          height);
}

bool TScrollBox::viewportEvent(QEvent* Event)
{
    if (Event->type() == QEvent::Wheel && OnWheel) {
        bool used = false;
        Guarded([&] { used = OnWheel(static_cast<QWheelEvent*>(Event)); });
        if (used)
            return true;
    }
    if (Event->type() == QEvent::Resize)
        UpdateScrollBars();
    return QAbstractScrollArea::viewportEvent(Event);
}

void TScrollBox::scrollContentsBy(int, int)
{
    if (FSurface)
        FSurface->update();
}
