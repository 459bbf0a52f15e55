#pragma once
// A component that stands for a dialog: when executed it creates the dialog from its dialog
// class, lets its events take part in the dialog's initialisation, showing and closing, and frees
// the dialog again afterwards.

#include "settings/CustomDlg.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TBoxDialog;

// Sender is the box. CanShow arrives true; false withholds the dialog (see TDialogBox::Execute).
using TBeforeExecuteBoxEvent =
    std::function<void(QObject* Sender, TBoxDialog* Dialog, bool& CanShow)>;
using TInitializeBoxEvent = std::function<void(QObject* Sender, TBoxDialog* Dialog)>;
// Asked when the dialog is about to close with OK (Ok true); a false CanClose keeps it open.
using TAfterExecuteBoxEvent = std::function<void(QObject* Sender, bool Ok, bool& CanClose)>;

// A dialog class: creates a dialog with Parent as its Qt parent and hands it to the caller.
using TBoxDialogClass = std::function<std::unique_ptr<TBoxDialog>(QWidget* Parent)>;

class TDialogBox : public QObject
{
    Q_OBJECT

public:
    // The dialog class is TBoxDialog and the dialog is temporary.
    explicit TDialogBox(QObject* AOwner);
    ~TDialogBox() override;

    // Shows the dialog modally, creating it first when it does not exist, and answers whether it
    // closed with OK. The first execution of a dialog initialises it. A temporary dialog is freed
    // afterwards, also when a step raises an error, so each execution builds it afresh. When
    // OnBeforeExecute answers false, nothing is shown and the answer is false.
    bool Execute();

    // The caption given to the dialog when it is initialised; changing it retitles a dialog that
    // exists at once. Empty after creation.
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    // Whether the dialog is freed after each Execute; true after creation.
    bool TemporaryDialog() const { return FTemporaryDialog; }
    void SetTemporaryDialog(bool Value) { FTemporaryDialog = Value; }
    // The dialog while it exists, else nullptr. The box owns it; its Qt parent is the main
    // window, so that it opens in front of it.
    TBoxDialog* Dialog() const { return FDialog.get(); }
    const TBoxDialogClass& DialogClass() const { return FDialogClass; }
    void SetDialogClass(const TBoxDialogClass& Value) { FDialogClass = Value; }

    TBeforeExecuteBoxEvent OnBeforeExecute;
    TInitializeBoxEvent OnInitialize;
    TAfterExecuteBoxEvent OnAfterExecute;

protected:
    // A new dialog of DialogClass that knows this box as its owner.
    virtual std::unique_ptr<TBoxDialog> CreateDialog();
    // Fires OnBeforeExecute; answers whether the dialog may be shown.
    virtual bool BeforeExecute();
    // Runs on the dialog's first execution: titles it with Caption, then fires OnInitialize.
    virtual void Initialize();
    // Fires OnAfterExecute; answers whether the dialog may close.
    virtual bool AfterExecute();

private:
    friend class TBoxDialog;

    void FreeTemporaryDialog();
    // Called by a dialog that is being destroyed, also by its Qt parent.
    void DialogDestroyed(TBoxDialog* Dialog);

    TBoxDialogClass FDialogClass;
    std::unique_ptr<TBoxDialog> FDialog;
    QString FCaption;
    bool FTemporaryDialog = true;
};

// The dialog a TDialogBox creates: its hooks run the box's steps.
class TBoxDialog : public TCustomDialog
{
    Q_OBJECT

public:
    explicit TBoxDialog(QWidget* Parent);
    ~TBoxDialog() override;

    // The box that created the dialog; nullptr for a dialog created on its own.
    TDialogBox* Box() const { return FBox; }

    // Withheld by the box: answers Rejected without showing the dialog.
    int exec() override;

protected:
    void DoInitialize() override;
    void DoBeforeExecute() override;
    // The base's answer, and only when that is true, the box's.
    bool DoAfterExecute() override;
    // The result is set before the close is asked, so the box sees it.
    bool CloseQuery(int Result) override;

private:
    friend class TDialogBox;

    TDialogBox* FBox = nullptr;
    bool FCanShow = true;
};

// The dialog class of T, a TBoxDialog with a constructor taking the Qt parent.
template <class T>
TBoxDialogClass BoxDialogClassOf()
{
    return
        [](QWidget* Parent) -> std::unique_ptr<TBoxDialog> { return std::make_unique<T>(Parent); };
}
