#pragma once
// The "Algorithm" option page: the run speed, wrapping at the edges, stopping on a dead field and
// showing the first pass of each generation.

#include "settings/OptionsFrm.h"

class QSlider;

class TOptionsAlgorithmFrame : public TOptionsFrame
{
    Q_OBJECT

public:
    explicit TOptionsAlgorithmFrame(TOptionsDialog* Owner);

    QSlider* TrackBarSpeed;
    QCheckBox* CheckBoxIsWrapping;
    QCheckBox* CheckBoxStopOnDead;
    QCheckBox* CheckBoxShowPass1;

protected:
    // The page keeps its own size at the top left of the page area.
    void DoCreating() override;
    void DoLoading() override;
    void DoChecking() override;
    void DoStoring() override;
};
