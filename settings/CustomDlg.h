#pragma once
// The base of every dialog of the program: an Ok/Cancel panel along the bottom edge, modal
// execution with three hooks for derived dialogs, and a memory of the dialog's placement in the
// registry, kept under the dialog's object name.

#include <QDialog>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

class TCustomDialog : public QDialog
{
    Q_OBJECT

public:
    // Parent is the main window, so that the dialog opens in front of it.
    explicit TCustomDialog(QWidget* Parent);
    ~TCustomDialog() override;

    // Whether Execute shows the dialog modally; true after creation.
    bool Modal() const { return FModal; }
    void SetModal(bool Value) { FModal = Value; }

    // Whether the border lets the user resize the dialog; false after creation. Only a resizable
    // dialog gets its stored size back. Derived dialogs decide this in their constructor; the
    // size of a dialog that is not resizable is fixed when it is shown.
    bool Resizable() const { return FResizable; }
    void SetResizable(bool Value) { FResizable = Value; }

    // Initialises the dialog when that has not happened yet, runs DoBeforeExecute and then, when
    // Modal is true, shows the dialog modally and answers whether it closed with OK. When Modal is
    // false it answers true at once without showing the dialog.
    bool Execute();

    // True while the dialog is shown modally.
    bool IsModal() const;

    // Closing with Accepted asks CloseQuery first; a false answer keeps the dialog open.
    void done(int Result) override;

    QWidget* PanelButtons;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

protected:
    // Runs once, on the first Execute or the first show, whichever comes first.
    virtual void DoInitialize();
    virtual void DoBeforeExecute();
    // Asked when the dialog is about to close with OK; false keeps it open.
    virtual bool DoAfterExecute();
    // Asked before the dialog closes with Result; the base lets every result but OK through and
    // leaves OK to DoAfterExecute.
    virtual bool CloseQuery(int Result);
    // Runs every time the dialog is shown; the base initialises the dialog on its first show.
    // Derived dialogs do their own work first and then call the base.
    virtual void DoShow();
    // Runs every time the dialog closes (also when it is destroyed while open).
    virtual void DoHide();

    bool Initialized() const { return FInitialized; }
    // The form's top-level layout: derived dialogs put a control that fills the form in front
    // of PanelButtons; controls placed by position need no layout.
    QVBoxLayout* FormLayout() const { return FFormLayout; }
    QHBoxLayout* ButtonLayout() const { return FButtonLayout; }
    // Makes ButtonOk run a handler of the derived dialog instead of closing with OK.
    void ClearOkResult();

    void setVisible(bool Visible) override;
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    void CreateButtonPanel();
    void RestorePlacement();
    void ApplyBorder();
    void StorePlacement();

    bool FModal = true;
    bool FInitialized = false;
    bool FResizable = false;
    bool FPlacementRestored = false;
    QVBoxLayout* FFormLayout;
    QHBoxLayout* FButtonLayout;
    QMetaObject::Connection FOkResult;
};
