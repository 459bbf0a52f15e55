/*
 * Implements what option pages share: alignment to the top of the page area during oaCreating,
 * when a dialog owns the page, and access to the default registry.
 */
#include "settings/ChapterFrm.h"

#include "settings/OptionsDlg.h"
#include "settings/RegFns.h"

TChapterFrame::TChapterFrame(TOptionsDialog* Owner) : QWidget(Owner), FOwner(Owner)
{
    setObjectName(QStringLiteral("ChapterFrame"));
    resize(320, 240);
}

void TChapterFrame::DoAction(TOptionsAction Action)
{
    if (Action == oaCreating && FOwner)
        FOwner->AlignChapterTop(this);
}

TRegIniFile* TChapterFrame::Registry() const
{
    TAppRegistry* Default = TAppRegistry::DefaultRegistry();
    return Default ? Default->Registry() : nullptr;
}
