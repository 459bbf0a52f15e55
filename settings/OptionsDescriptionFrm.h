#pragma once
// The "Description" option page: the name and the comment lines of the current pattern.

#include "settings/OptionsFrm.h"

class QPlainTextEdit;

class TOptionsDescriptionFrame : public TOptionsFrame
{
    Q_OBJECT

public:
    explicit TOptionsDescriptionFrame(TOptionsDialog* Owner);

    QLineEdit* EditName;
    QPlainTextEdit* MemoComments;

protected:
    // The page fills the whole page area.
    void DoCreating() override;
    void DoLoading() override;
    void DoChecking() override;
    void DoStoring() override;

private:
    // The memo's lines joined by line breaks, exactly as typed.
    QString MemoText() const;
};
