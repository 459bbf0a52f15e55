#pragma once

#include <QApplication>

// The application object: its event dispatch is the last net for an exception that a handler
// let through; the message is shown later and the program carries on.
class TApplication : public QApplication
{
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* Receiver, QEvent* Event) override;
};

// Registers what the modules contribute before any window exists (the clipboard format, the
// options dialog's pages) and seeds the random generator. Safe to call more than once.
void RegisterModules();
