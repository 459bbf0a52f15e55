/*
 * Builds the page with the speed slider and three check boxes and carries their values to and from
 * the working copy of the settings. The options dialog drives it by actions: loading fills the
 * controls, checking copies them back, storing reports the settings that differ. Checking has to
 * come before storing, which works on the records and not on the controls.
 */
#include "settings/OptionsAlgorithmFrm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSlider>

namespace {

constexpr QSize PageSize(270, 141);
// Top of the slider's range; a higher speed in the record is shown as 10.
constexpr int MaxSpeed = 10;
constexpr int SpeedPageStep = 3;

} // namespace

TOptionsAlgorithmFrame::TOptionsAlgorithmFrame(TOptionsDialog* Owner) : TOptionsFrame(Owner)
{
    setObjectName(QStringLiteral("OptionsAlgorithmFrame"));
    setFixedSize(PageSize);
    QGridLayout* Grid =
        AddGroupBox(QStringLiteral("Algorithm"), QStringLiteral("GroupBoxAlgorithm"));
    // Created without a parent: adding it to the grid gives it to the widget that carries the
    // grid, which then deletes it.
    TrackBarSpeed = new QSlider(Qt::Horizontal);
    TrackBarSpeed->setObjectName(QStringLiteral("TrackBarSpeed"));
    TrackBarSpeed->setRange(0, MaxSpeed);
    TrackBarSpeed->setPageStep(SpeedPageStep);
    TrackBarSpeed->setTickPosition(QSlider::TicksBelow);
    TrackBarSpeed->setToolTip(QStringLiteral("Algorithm speed 1..10"));
    AddLabel(Grid, 0, 0, QStringLiteral("S&peed:"), TrackBarSpeed);
    Grid->addWidget(TrackBarSpeed, 0, 1);
    CheckBoxIsWrapping = CreateCheckBox(
        QStringLiteral("&Wrapping"), QStringLiteral("CheckBoxIsWrapping"),
        QStringLiteral("Wraps the field, so there is no border. Endless but limited universe."));
    CheckBoxStopOnDead =
        CreateCheckBox(QStringLiteral("St&op on dead"), QStringLiteral("CheckBoxStopOnDead"),
                       QStringLiteral("Stops algorithm when all activities has finished"));
    CheckBoxShowPass1 =
        CreateCheckBox(QStringLiteral("Show pass &1"), QStringLiteral("CheckBoxShowPass1"));
    // Row 0 holds the speed, so the boxes take rows 1 to 3 in the order of the list, each across
    // both columns.
    int Row = 1;
    for (QCheckBox* CheckBox : {CheckBoxIsWrapping, CheckBoxStopOnDead, CheckBoxShowPass1})
        Grid->addWidget(CheckBox, Row++, 0, 1, 2);
}

void TOptionsAlgorithmFrame::DoCreating()
{
    // Not placed by the page area: the page stays where it was created, at the top left.
}

// Runs again when the defaults are restored, so it sets every control, whatever the control showed
// before.
void TOptionsAlgorithmFrame::DoLoading()
{
    const TGameOptions& Options = NewOptions();
    TrackBarSpeed->setValue(Options.Speed); // the track bar limits it to 0 .. 10
    CheckBoxIsWrapping->setChecked(Options.IsWrapping);
    CheckBoxStopOnDead->setChecked(Options.StopOnDead);
    CheckBoxShowPass1->setChecked(Options.ShowPass1);
}

void TOptionsAlgorithmFrame::DoChecking()
{
    TGameOptions& Options = NewOptions();
    // Written even when the slider was not moved: a speed of 50 was limited to 10 on loading, so
    // 10 arrives here.
    Options.Speed = TrackBarSpeed->value();
    Options.IsWrapping = CheckBoxIsWrapping->isChecked();
    Options.StopOnDead = CheckBoxStopOnDead->isChecked();
    Options.ShowPass1 = CheckBoxShowPass1->isChecked();
}

void TOptionsAlgorithmFrame::DoStoring()
{
    using enum TGameOptions::TOption;
    // Each setting has its own group, so changing the speed alone marks goSpeed and nothing else.
    ReportChange(goSpeed, &TGameOptions::Speed);
    ReportChange(goIsWrapping, &TGameOptions::IsWrapping);
    ReportChange(goStopOnDead, &TGameOptions::StopOnDead);
    ReportChange(goShowPass1, &TGameOptions::ShowPass1);
}
