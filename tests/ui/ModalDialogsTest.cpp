// The test helpers that answer dialogs: a dialog nobody answers cannot hold up the test run, and a
// file dialog takes exactly the name a test chooses.

#include "tests/ModalDialogs.h"

#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>

namespace {

class ModalDialogsTest : public ::testing::Test
{
protected:
    int SavedDeadline = ModalDeadlineMs;
    void SetUp() override { ModalDeadlineMs = 300; }
    void TearDown() override { ModalDeadlineMs = SavedDeadline; }
};

// Both run a dialog that nobody answers; the statements of EXPECT_NONFATAL_FAILURE cannot use
// locals, so the results come back through these.
int DialogResult = -1;

void RunUnansweredDialog()
{
    QDialog dialog;
    dialog.setWindowTitle("Forgotten");
    DialogResult = dialog.exec();
}

void WaitForAFileDialogWhileAMessageIsShown()
{
    WhenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    QMessageBox box(QMessageBox::Information, "Other", "Not the file dialog");
    DialogResult = box.exec();
}

} // namespace

TEST_F(ModalDialogsTest, DialogThatNobodyAnswersFailsTheTestAndIsClosed)
{
    EXPECT_NONFATAL_FAILURE(
        RunUnansweredDialog(),
        "QDialog \"Forgotten\" stayed open for 300 ms with nobody to answer it");
    EXPECT_EQ(DialogResult, QDialog::Rejected);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ModalDialogsTest, AwaitedDialogThatDoesNotOpenFailsTheTestAndClosesWhatIsOpen)
{
    EXPECT_NONFATAL_FAILURE(WaitForAFileDialogWhileAMessageIsShown(),
                            "waited 300 ms for a QFileDialog to open; open instead: QMessageBox");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A name field with completion once swallowed the confirmation when a file of a similar name was
// in the folder; choosing never types, so the dialog takes exactly the chosen name.
TEST(ChooseFileTest, FileDialogTakesExactlyTheChosenName)
{
    QTemporaryDir folder;
    QFile existing(folder.filePath("round.cells"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    struct Case
    {
        QFileDialog::AcceptMode Mode;
        QFileDialog::FileMode Files;
        QString Proposed, Chosen;
    };
    const Case cases[] = {
        {QFileDialog::AcceptSave, QFileDialog::AnyFile, "round.cells", "round.bmp"},
        {QFileDialog::AcceptSave, QFileDialog::AnyFile, "round.cells", "new/film.gif"},
        {QFileDialog::AcceptOpen, QFileDialog::ExistingFile, "", "round.cells"},
    };
    for (const Case& c : cases) {
        QFileDialog dialog(nullptr, "Choose", folder.path(), "Cell Files (*.cells *.bmp)");
        dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(c.Mode);
        dialog.setFileMode(c.Files);
        if (!c.Proposed.isEmpty())
            dialog.selectFile(folder.filePath(c.Proposed));
        AnswerFileDialog(folder.filePath(c.Chosen));
        EXPECT_EQ(dialog.exec(), QDialog::Accepted) << c.Chosen.toStdString();
        EXPECT_EQ(dialog.selectedFiles(), QStringList{folder.filePath(c.Chosen)});
    }
}
