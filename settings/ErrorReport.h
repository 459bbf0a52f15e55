#pragma once
// Every handler that runs program code runs it through Guarded: an exception is reported in a
// message box and the program carries on. Nothing may throw through Qt's own code.

#include <QString>
#include <exception>

// The text to show for an exception: the program's own message, or the platform's.
QString MessageOf(const std::exception& Error);

// Shows Message in an error box. While one box is open further reports are dropped, so that a
// timer failing again inside the box's event loop does not stack up boxes.
void ReportError(const QString& Message);

// As ReportError, but shown once the event loop is idle again: for errors raised inside a paint
// or a mouse press, where a modal box must not open.
void ReportErrorLater(const QString& Message);

template <class TAction>
void Guarded(TAction&& Action)
{
    try {
        Action();
    } catch (const std::exception& e) {
        ReportError(MessageOf(e));
    } catch (...) {
        ReportError("Unknown error");
    }
}

template <class TAction>
void GuardedLater(TAction&& Action)
{
    try {
        Action();
    } catch (const std::exception& e) {
        ReportErrorLater(MessageOf(e));
    } catch (...) {
        ReportErrorLater("Unknown error");
    }
}
