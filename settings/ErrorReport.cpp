#include "settings/ErrorReport.h"

#include "core/Exception.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <new>

QString MessageOf(const std::exception& Error)
{
    if (const auto* own = dynamic_cast<const Exception*>(&Error))
        return own->Message();
    if (dynamic_cast<const std::bad_alloc*>(&Error))
        return "Out of memory";
    return QString::fromLocal8Bit(Error.what());
}

// The window a message box is centred on: the active one, or else the program's main window, so
// that a report raised while the program is in the background does not open in a screen corner.
static QWidget* MessageParent()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && qobject_cast<QMainWindow*>(widget))
            return widget;
    return nullptr;
}

void ReportError(const QString& Message)
{
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    QMessageBox::critical(MessageParent(), QApplication::applicationName(), Message);
    showing = false;
}

void ReportErrorLater(const QString& Message)
{
    QTimer::singleShot(0, qApp, [Message] { ReportError(Message); });
}
