#pragma once
// Answers the modal dialogs that a test expects, through each dialog's own interface, and makes
// sure that no test ever waits for a person: every wait for a dialog has a deadline, and a dialog
// that stays open with nobody to answer it fails the running test and is closed, so that the
// program goes on to the next test.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QString>
#include <QTimer>
#include <cxxabi.h>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <typeinfo>

// How long a test waits for an expected dialog to open, and how long any modal dialog may stay
// open before the test fails. Generous, since a loaded machine is slow, but far below CTest's
// time-out; only the tests of these helpers shorten it.
inline int ModalDeadlineMs = 10000;

// The parent of every answer that waits for its dialog; the answers a test did not use end with it.
QObject& PendingAnswers();

// Closes every open modal dialog, innermost first, as its Cancel button or Escape would.
void CloseModalDialogs();

// What a modal widget is, for failure messages: its class and window title.
std::string DescribeWidget(const QWidget* Widget);

// Starts the watchdog that fails the running test and closes a modal dialog that stays open for
// longer than ModalDeadlineMs, and a listener that closes what a test left open when it ends.
// Called once by the main of every test program that opens widgets.
void InstallModalDialogGuard();

template <class T>
std::string TypeName()
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : typeid(T).name();
}

// Runs Answer on the next modal dialog of type T as soon as it is the active modal widget. When no
// such dialog opens within the deadline, the test fails, naming the dialog it waited for, and
// whatever modal dialog is open instead is closed. The dialog is looked for every PollMs
// milliseconds; 0 looks at every round of events, for a dialog that long work shows only while
// it hands the events a round now and then (a progress dialog).
template <class T>
void WhenModal(std::function<void(T*)> Answer, int PollMs = 10)
{
    auto* timer = new QTimer(&PendingAnswers());
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, Answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = dynamic_cast<T*>(modal)) {
            const auto answer = Answer; // the timer and this lambda go away while it runs
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        } else if (waited->elapsed() > ModalDeadlineMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "waited " << ModalDeadlineMs << " ms for a " << TypeName<T>()
                          << " to open; open instead: " << DescribeWidget(modal);
            CloseModalDialogs();
        }
    });
    timer->start(PollMs);
}

// Chooses Path in an open file dialog and accepts it, as selecting the file and pressing the
// dialog's button would; nothing is typed, so no completion popup can take the confirmation.
void ChooseFile(QFileDialog* Dialog, const QString& Path);

// Chooses Path in the next file dialog, or cancels that dialog when Path is empty.
void AnswerFileDialog(const QString& Path);
