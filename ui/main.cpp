/*
 * Starts the program: sets up Qt, applies the visual style, builds the main dialog and runs the
 * event loop, whose result becomes the exit code.
 */
#include "ui/Application.h"
#include "settings/ErrorReport.h"
#include "ui/MainDlg.h"
#include "ui/VisualStyle.h"

#include <QMessageBox>
#include <memory>

int main(int argc, char* argv[])
{
    // Whole device pixels per logical pixel keep cells and one-pixel lines whole.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    RegisterModules();
    TApplication app(argc, argv);

    QString styleError;
    if (!ApplyVisualStyle(app, "Iceberg Classico", styleError))
        QMessageBox::critical(nullptr, "Morvane", styleError);

    // Declared after app and outside the try, so it outlives exec and is destroyed before the
    // application object.
    std::unique_ptr<TMainDialog> window;
    try {
        window = std::make_unique<TMainDialog>();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "Morvane", MessageOf(e));
        return 1;
    }
    window->show();
    return app.exec();
}
