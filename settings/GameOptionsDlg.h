#pragma once
// The program's options dialog: edits a copy of the settings record on five pages and returns
// the edited record together with the groups of settings that changed.

#include "settings/Options.h"
#include "settings/OptionsDlg.h"

class QPushButton;

class TGameOptionsDialog : public TOptionsDialog
{
    Q_OBJECT

public:
    explicit TGameOptionsDialog(QWidget* Parent);

    // Shows the dialog on a copy of Options, in front of the main window. On OK, Changed
    // receives the groups that differ, Options the whole edited record when any group does, and
    // the answer is true. Otherwise both stay as they were and the answer is false.
    static bool Execute(TGameOptions& Options, TGameOptions::TOptions& Changed);
    using TCustomDialog::Execute;

    TGameOptions Options;           // as the dialog opened; the pages never change it
    TGameOptions NewOptions;        // the working copy the pages load from and check into
    TGameOptions::TOptions Changed; // the groups the pages found different when storing

    QPushButton* ButtonDefaults;

private:
    // Replaces the working copy by the defaults and shows them on every page created so far.
    void ButtonDefaultsClick();
};

// Registers the five option pages with the options dialog, so that it lists Universe, GIF
// Animation, Algorithm, Tools and Description, and checks "Square" for the first opening. Runs
// once; later calls do nothing.
void RegisterOptionPages();
