/*
 * Passes paint and mouse events on to the assigned handlers through GuardedLater, and ignores
 * events whose handler is not set.
 */
#include "ui/PaintBox.h"

#include "settings/ErrorReport.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TPaintBox::TPaintBox(QWidget* Parent) : QWidget(Parent)
{
    setObjectName("PaintBox");
    // Moves must arrive with no button held too, for the select tool's cursor.
    setMouseTracking(true);
    // Qt does not clear the background first, so OnPaint has to fill the exposed pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent* Event)
{
    if (!OnPaint)
        return;
    QPainter painter(this);
    GuardedLater([&] { OnPaint(painter, Event->rect()); });
}

namespace {

void Dispatch(const std::function<void(QMouseEvent*)>& Handler, QMouseEvent* Event)
{
    if (Handler)
        GuardedLater([&] { Handler(Event); });
}

} // namespace

void TPaintBox::mousePressEvent(QMouseEvent* Event)
{
    Dispatch(OnMouseDown, Event);
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* Event)
{
    Dispatch(OnMouseDown, Event);
}

void TPaintBox::mouseMoveEvent(QMouseEvent* Event)
{
    Dispatch(OnMouseMove, Event);
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* Event)
{
    Dispatch(OnMouseUp, Event);
}
