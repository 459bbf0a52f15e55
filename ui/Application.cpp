/*
 * Passes each event on through GuardedLater and does the start-up work that windows rely on, once
 * per process.
 */
#include "ui/Application.h"

#include "core/GameCore.h"
#include "settings/ErrorReport.h"
#include "settings/GameOptionsDlg.h"
#include "ui/MainDlg.h"
#include "ui/VisualStyle.h"

#include <chrono>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName("Morvane");
    setOrganizationName("Veltrix");
}

bool TApplication::notify(QObject* Receiver, QEvent* Event)
{
    // Stays false when a handler throws, because the assignment is then never reached.
    bool handled = false;
    GuardedLater([&] { handled = QApplication::notify(Receiver, Event); });
    return handled;
}

void RegisterModules()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the calls below, so a nested call returns at once.
    registered = true;
    RegisterClipboardFormat();
    RegisterOptionPages();
    InitProgramResources();
    SeedRandomGenerator(
        static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}
