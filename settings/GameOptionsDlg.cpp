/*
 * Fills the generic options dialog with the program's five pages and wraps one run of it in a
 * single call. The static Execute hands the dialog two copies of the record: one stays as it was
 * at opening, the other is edited by the pages, and the difference between them decides which
 * groups are returned. RegisterOptionPages has to run before a dialog is constructed, because the
 * base constructor copies the list of chapters into the list box.
 */
#include "settings/GameOptionsDlg.h"

#include "settings/ErrorReport.h"
#include "settings/OptionsAlgorithmFrm.h"
#include "settings/OptionsDescriptionFrm.h"
#include "settings/OptionsGifFrm.h"
#include "settings/OptionsSceneryFrm.h"
#include "settings/OptionsToolsFrm.h"
#include "settings/RegFns.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <memory>

namespace {

constexpr int ChapterItemHeight = 17;
constexpr QSize ButtonSize(75, 25);

} // namespace

TGameOptionsDialog::TGameOptionsDialog(QWidget* Parent) : TOptionsDialog(Parent)
{
    // The base class keeps the placement in the registry under this name, so another name would
    // lose the stored one.
    setObjectName(QStringLiteral("GameOptionsDialog"));
    setWindowTitle(QStringLiteral("Options"));
    resize(471, 351);
    // Hints are tool tips, which Qt shows without being asked. OK carries no result of its own
    // already: the options dialog checks the pages first.
    ButtonDefaults = new QPushButton(QStringLiteral("De&fault"), PanelButtons);
    ButtonDefaults->setObjectName(QStringLiteral("ButtonDefaults"));
    ButtonDefaults->setToolTip(QStringLiteral("Restore all settings to a default"));
    ButtonDefaults->setFixedSize(ButtonSize);
    ButtonLayout()->addWidget(ButtonDefaults);
    connect(ButtonDefaults, &QPushButton::clicked, this,
            [this] { Guarded([this] { ButtonDefaultsClick(); }); });
    // The base constructor has already added the items, so this call also changes the height of
    // those in the list.
    SetChapterItemHeight(ChapterItemHeight);
}

bool TGameOptionsDialog::Execute(TGameOptions& Options, TGameOptions::TOptions& Changed)
{
    const auto Dialog = std::make_unique<TGameOptionsDialog>(TAppRegistry::ApplicationMainWindow());
    Dialog->Options = Options;
    Dialog->NewOptions = Options;
    Dialog->Changed = {};
    if (!Dialog->Execute())
        return false;
    Changed = Dialog->Changed;
    if (!Changed.empty())
        Options = Dialog->NewOptions;
    return true;
}

void TGameOptionsDialog::ButtonDefaultsClick()
{
    // Options keeps the opening values, so storing still compares with those, and Cancel drops the
    // defaults again.
    NewOptions = TGameOptions::Defaults();
    // Reaches the pages that exist; a page opened later loads the defaults from NewOptions on its
    // creation.
    DoAction(oaLoading);
}

void RegisterOptionPages()
{
    // The chapter list outlives each dialog, so registering twice would list every page twice.
    static bool Registered = false;
    if (Registered)
        return;
    Registered = true;
    TOptionsDialog::RegisterChapterFrameClass(ChapterFrameClassOf<TOptionsGifFrame>(),
                                              QStringLiteral("GIF Animation"), false);
    // True puts this page ahead of GIF Animation; the pages after it are appended.
    TOptionsDialog::RegisterChapterFrameClass(ChapterFrameClassOf<TOptionsSceneryFrame>(),
                                              QStringLiteral("Universe"), true);
    SquareSizeChecked = true;
    TOptionsDialog::RegisterChapterFrameClass(ChapterFrameClassOf<TOptionsAlgorithmFrame>(),
                                              QStringLiteral("Algorithm"), false);
    TOptionsDialog::RegisterChapterFrameClass(ChapterFrameClassOf<TOptionsToolsFrame>(),
                                              QStringLiteral("Tools"), false);
    TOptionsDialog::RegisterChapterFrameClass(ChapterFrameClassOf<TOptionsDescriptionFrame>(),
                                              QStringLiteral("Description"), false);
}
