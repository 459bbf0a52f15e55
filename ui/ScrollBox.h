#pragma once

#include <QAbstractScrollArea>
#include <QtGlobal>
#include <functional>

class QWheelEvent;

// A position or a size in the pixels of the scrolled content. The content can be far larger
// than any widget may be (a field of 300000000 cells at 8 pixels each), so it is counted in 64
// bits.
struct TPixelPoint
{
    qint64 X = 0;
    qint64 Y = 0;

    bool operator==(const TPixelPoint&) const = default;
};

// The scrollable area around the field view. The content is scrolled virtually: the surface
// that shows it is a child of the viewport and never larger than the viewport, while the scroll
// bars span the content's whole pixel extent. Where the content is smaller than the visible area
// the surface has the content's size and is centred; in the other directions it fills the
// viewport and shows the content from Origin() on. The main window sees every wheel event before
// the scroll bars do: a wheel event for which OnWheel answers true (it zoomed) does not scroll.
class TScrollBox : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TScrollBox(QWidget* Parent);

    // The widget that draws the content; it becomes a child of the viewport.
    void SetSurface(QWidget* Surface);
    TPixelPoint ContentSize() const { return FContentSize; }
    void SetContentSize(const TPixelPoint& Size);
    // The content pixel shown at the surface's top left corner.
    TPixelPoint Origin() const;

    std::function<bool(QWheelEvent*)> OnWheel;

protected:
    bool viewportEvent(QEvent* Event) override;
    void scrollContentsBy(int Dx, int Dy) override;

private:
    QWidget* FSurface = nullptr;
    TPixelPoint FContentSize;
    // Content pixels per scroll bar step in each direction: 1 unless the scrollable distance
    // exceeds what a scroll bar can count.
    TPixelPoint FUnit = {1, 1};

    void UpdateScrollBars();
    void PlaceSurface();
};
