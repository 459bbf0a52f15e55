#pragma once
// The small dialog in which the user enters the text that the text tool stamps into the field,
// and chooses whether it is centred on the clicked cell.

#include "settings/CustomDlg.h"

class QCheckBox;
class QLineEdit;

class TTextDialog : public TCustomDialog
{
    Q_OBJECT

public:
    explicit TTextDialog(QWidget* Parent);

    // Shows the dialog, in front of the main window, with Text and Centered. On OK they take the
    // edit's text (unchanged, blanks included) and the check box's state, and the answer is true;
    // otherwise they stay as they were and the answer is false.
    static bool Execute(QString& Text, bool& Centered);
    using TCustomDialog::Execute;

    QLineEdit* Edit;
    QCheckBox* CheckBoxCentered;
};
