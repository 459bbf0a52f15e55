#pragma once
// The "Tools" option page: the text that the text tool stamps, and whether it is centred on the
// clicked cell.

#include "settings/OptionsFrm.h"

class TOptionsToolsFrame : public TOptionsFrame
{
    Q_OBJECT

public:
    explicit TOptionsToolsFrame(TOptionsDialog* Owner);

    QLineEdit* EditText;
    QCheckBox* CheckBoxTextCentered;

protected:
    void DoLoading() override;
    void DoChecking() override;
    void DoStoring() override;
};
