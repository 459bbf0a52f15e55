#include "ui/ScrollBox.h"

#include "settings/ErrorReport.h"

#include <QWheelEvent>

TScrollBox::TScrollBox(QWidget* Parent) : QScrollArea(Parent)
{
    setObjectName("ScrollBox");
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
}

bool TScrollBox::viewportEvent(QEvent* Event)
{
    if (Event->type() == QEvent::Wheel && OnWheel)
        Guarded([&] { OnWheel(static_cast<QWheelEvent*>(Event)); });
    // The wheel is not consumed: the scroll bars still scroll.
    return QScrollArea::viewportEvent(Event);
}
