#pragma once
// The "GIF Animation" option page: the delay between film frames and the size of a cell in a
// film frame.

#include "settings/OptionsFrm.h"

class TOptionsGifFrame : public TOptionsFrame
{
    Q_OBJECT

public:
    explicit TOptionsGifFrame(TOptionsDialog* Owner);

    QLineEdit* EditGifDelay; // in milliseconds; the record keeps hundredths of a second
    QLineEdit* EditGifSize;

protected:
    void DoLoading() override;
    void DoChecking() override;
    void DoStoring() override;
};
