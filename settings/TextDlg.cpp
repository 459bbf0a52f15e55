/*
 * Lays out a small form in the constructor and wraps it in a static call that builds one per use,
 * copies the caller's values into its controls, runs it and copies them back only after OK.
 */
#include "settings/TextDlg.h"

#include "settings/RegFns.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

TTextDialog::TTextDialog(QWidget* Parent) : TCustomDialog(Parent)
{
    setObjectName(QStringLiteral("TextDialog"));
    setWindowTitle(QStringLiteral("Text"));
    resize(316, 97);

    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setGeometry(8, 8, 298, 22);
    QFont EditFont(QStringLiteral("Courier New"));
    EditFont.setStyleHint(QFont::TypeWriter);
    EditFont.setPointSize(8);
    Edit->setFont(EditFont);

    CheckBoxCentered = new QCheckBox(QStringLiteral("&Centered"), this);
    CheckBoxCentered->setObjectName(QStringLiteral("CheckBoxCentered"));
    CheckBoxCentered->setGeometry(8, 33, 97, 17);

    // Ok at (150, 65) and Cancel at (231, 65): 1 pixel below the panel's top edge, 10 pixels
    // from the form's right edge.
    ButtonLayout()->setContentsMargins(0, 1, 10, 7);

    setTabOrder(Edit, CheckBoxCentered);
    setTabOrder(CheckBoxCentered, ButtonOk);
    setTabOrder(ButtonOk, ButtonCancel);
    Edit->setFocus();
}

bool TTextDialog::Execute(QString& Text, bool& Centered)
{
    // The smart pointer destroys the dialog on both returns; otherwise it could live on as a child
    // of the main window.
    const auto Dialog = std::make_unique<TTextDialog>(TAppRegistry::ApplicationMainWindow());
    Dialog->Edit->setText(Text);
    Dialog->CheckBoxCentered->setChecked(Centered);
    // Without arguments this is the inherited overload, reachable here because the header's using
    // declaration keeps the static one from hiding it.
    if (!Dialog->Execute())
        return false;
    Text = Dialog->Edit->text();
    Centered = Dialog->CheckBoxCentered->isChecked();
    return true;
}
