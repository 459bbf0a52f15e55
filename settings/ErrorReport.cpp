#include "settings/ErrorReport.h"

#include "core/Exception.h"

#include <QApplication>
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

void ReportError(const QString& Message)
{
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), Message);
    showing = false;
}

void ReportErrorLater(const QString& Message)
{
    QTimer::singleShot(0, qApp, [Message] { ReportError(Message); });
}
