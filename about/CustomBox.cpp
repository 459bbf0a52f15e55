/*
 * Runs a dialog on behalf of a component: Execute builds the form through the stored factory when
 * none exists, and the form's overridden hooks call back through FBox into the box, which fires
 * its events. The box owns the form, yet the form's Qt parent may delete it too. The form's
 * destructor therefore reports to the box, which then gives up its pointer.
 */
#include "about/CustomBox.h"

#include "settings/RegFns.h"

#include <utility>

TDialogBox::TDialogBox(QObject* AOwner)
    : QObject(AOwner), FDialogClass(BoxDialogClassOf<TBoxDialog>())
{
}

// The dialog is freed while the box is still a whole TDialogBox; reset clears FDialog before the
// dialog's destructor runs.
TDialogBox::~TDialogBox()
{
    FDialog.reset();
}

bool TDialogBox::Execute()
{
    if (!FDialog)
        FDialog = CreateDialog();
    bool Result = false;
    try {
        Result = FDialog->Execute();
    } catch (...) {
        // A kept dialog survives the error; a temporary one is freed before the exception travels
        // on.
        FreeTemporaryDialog();
        throw;
    }
    FreeTemporaryDialog();
    return Result;
}

void TDialogBox::FreeTemporaryDialog()
{
    if (FTemporaryDialog)
        FDialog.reset();
}

// A dialog destroyed by its Qt parent is no longer the box's to free.
void TDialogBox::DialogDestroyed(TBoxDialog* Dialog)
{
    // During the box's own reset FDialog is already null, so nothing matches; when Qt deletes the
    // dialog, release drops the pointer without a second delete.
    if (FDialog.get() == Dialog)
        (void)FDialog.release();
}

void TDialogBox::SetCaption(const QString& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    if (FDialog)
        FDialog->setWindowTitle(FCaption);
}

std::unique_ptr<TBoxDialog> TDialogBox::CreateDialog()
{
    auto Form = FDialogClass(TAppRegistry::ApplicationMainWindow());
    // Set after construction, so the form's constructor cannot reach the box yet.
    Form->FBox = this;
    return Form;
}

bool TDialogBox::BeforeExecute()
{
    bool CanShow = true;
    if (OnBeforeExecute)
        OnBeforeExecute(this, FDialog.get(), CanShow);
    return CanShow;
}

void TDialogBox::Initialize()
{
    FDialog->setWindowTitle(FCaption);
    if (OnInitialize)
        OnInitialize(this, FDialog.get());
}

bool TDialogBox::AfterExecute()
{
    bool CanClose = true;
    if (OnAfterExecute)
        OnAfterExecute(this, FDialog->result() == QDialog::Accepted, CanClose);
    return CanClose;
}

TBoxDialog::TBoxDialog(QWidget* Parent) : TCustomDialog(Parent)
{
    setObjectName(QStringLiteral("BoxDialog"));
    setWindowTitle(QStringLiteral("BoxDialog"));
    resize(322, 222);
}

TBoxDialog::~TBoxDialog()
{
    if (FBox)
        FBox->DialogDestroyed(this);
}

int TBoxDialog::exec()
{
    // Reading the flag also puts it back to true, so one refusal does not carry over to a later
    // showing of a kept dialog.
    if (!std::exchange(FCanShow, true)) {
        setResult(Rejected);
        return Rejected;
    }
    return TCustomDialog::exec();
}

void TBoxDialog::DoInitialize()
{
    TCustomDialog::DoInitialize();
    if (FBox)
        FBox->Initialize();
}

void TBoxDialog::DoBeforeExecute()
{
    TCustomDialog::DoBeforeExecute();
    if (FBox)
        FCanShow = FBox->BeforeExecute();
}

bool TBoxDialog::DoAfterExecute()
{
    return TCustomDialog::DoAfterExecute() && (!FBox || FBox->AfterExecute());
}

bool TBoxDialog::CloseQuery(int Result)
{
    setResult(Result);
    return TCustomDialog::CloseQuery(Result);
}
