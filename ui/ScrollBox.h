#pragma once

#include <QScrollArea>
#include <functional>

class QWheelEvent;

// The scrollable area around the field view. It centres the view where the view is smaller than
// the visible area, and shows the main window every wheel event before the scroll bars see it:
// a wheel event for which OnWheel answers true (it zoomed) does not scroll.
class TScrollBox : public QScrollArea
{
    Q_OBJECT
public:
    explicit TScrollBox(QWidget* Parent);

    std::function<bool(QWheelEvent*)> OnWheel;

protected:
    bool viewportEvent(QEvent* Event) override;
};
