#pragma once

#include <QWidget>
#include <functional>

class QMouseEvent;
class QPainter;

// The drawing surface of the field view. It keeps no picture of its own: painting and the mouse
// are handed to the main window's handlers.
class TPaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* Parent);

    std::function<void(QPainter&, const QRect&)> OnPaint;
    // Presses arrive here also for the second press of a double click (the event says which).
    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseMove;
    std::function<void(QMouseEvent*)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
};
