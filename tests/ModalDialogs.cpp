#include "tests/ModalDialogs.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

QObject& PendingAnswers()
{
    static QObject answers;
    return answers;
}

std::string DescribeWidget(const QWidget* Widget)
{
    if (!Widget)
        return "nothing";
    return std::string(Widget->metaObject()->className()) + " \"" +
           Widget->windowTitle().toStdString() + "\"";
}

void CloseModalDialogs()
{
    // Closing one dialog may hand the modal state to the dialog below it; a dialog that keeps
    // opening new ones is left to the watchdog instead of looping here.
    for (int closed = 0; closed < 16; ++closed) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        if (modal->isVisible())
            modal->hide(); // a dialog that refuses to be cancelled still ends its event loop
    }
}

namespace {

// Fails the running test when the same modal dialog stays open past the deadline.
class ModalWatchdog : public QObject
{
public:
    explicit ModalWatchdog(QObject* Parent) : QObject(Parent)
    {
        FTimer.callOnTimeout(this, &ModalWatchdog::Check);
        FTimer.start(100);
    }

private:
    QTimer FTimer;
    QPointer<QWidget> FModal;
    QElapsedTimer FOpenFor;

    void Check()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != FModal) {
            FModal = modal;
            FOpenFor.start();
            return;
        }
        if (!modal || FOpenFor.elapsed() <= ModalDeadlineMs)
            return;
        ADD_FAILURE() << DescribeWidget(modal) << " stayed open for " << ModalDeadlineMs
                      << " ms with nobody to answer it";
        FModal = nullptr;
        CloseModalDialogs();
    }
};

// Whatever a test leaves behind, dialogs or answers it did not use, ends with the test.
class EndOfTestCleanup : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        CloseModalDialogs();
        qDeleteAll(PendingAnswers().children());
    }
};

} // namespace

void InstallModalDialogGuard()
{
    new ModalWatchdog(qApp);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndOfTestCleanup);
}

void ChooseFile(QFileDialog* Dialog, const QString& Path)
{
    Dialog->selectFile(Path);
    // selectFile leaves the name field alone while it has the focus, and cannot select a name in
    // a folder that does not exist; the dialog takes a whole path in its name field as it stands.
    if (auto* name = Dialog->findChild<QLineEdit*>("fileNameEdit"))
        name->setText(Path);
    static_cast<QDialog*>(Dialog)->accept(); // QFileDialog hides its accept, which checks the name
    if (Dialog->isVisible()) {
        ADD_FAILURE() << "the file dialog did not accept " << Path.toStdString();
        Dialog->reject();
    }
}

void AnswerFileDialog(const QString& Path)
{
    WhenModal<QFileDialog>([Path](QFileDialog* dialog) {
        if (Path.isEmpty())
            dialog->reject();
        else
            ChooseFile(dialog, Path);
    });
}
