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
    if (Event->type() == QEvent::Wheel && OnWheel) {
        bool used = false;
        Guarded([&] { used = OnWheel(static_cast<QWheelEvent*>(Event)); });
        if (used)
            return true;
    }
    return QScrollArea::viewportEvent(Event);
}
