/*
 * Edits the stamped text and its centring flag; checking stores the text in trimmed form and
 * refuses an empty one, and storing reports both values as one group.
 */
#include "settings/OptionsToolsFrm.h"

#include "settings/StrFns.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

namespace {

constexpr QSize PageSize(324, 87);
const char* const SEmptyText = "Empty string not allowed.";

} // namespace

TOptionsToolsFrame::TOptionsToolsFrame(TOptionsDialog* Owner) : TOptionsFrame(Owner)
{
    setObjectName(QStringLiteral("OptionsToolsFrame"));
    resize(PageSize);
    QGridLayout* Grid = AddGroupBox(QStringLiteral("Text"), QStringLiteral("GroupBoxText"));
    EditText = new QLineEdit;
    EditText->setObjectName(QStringLiteral("EditText"));
    // The edit has to exist before its label, which takes it as the buddy; the grid gives both
    // their parent.
    AddLabel(Grid, 0, 0, QStringLiteral("&Text:"), EditText);
    Grid->addWidget(EditText, 0, 1);
    CheckBoxTextCentered =
        CreateCheckBox(QStringLiteral("&Centered"), QStringLiteral("CheckBoxTextCentered"));
    Grid->addWidget(CheckBoxTextCentered, 1, 1);
}

void TOptionsToolsFrame::DoLoading()
{
    const TGameOptions& Options = NewOptions();
    EditText->setText(Options.Text);
    CheckBoxTextCentered->setChecked(Options.TextCentered);
}

void TOptionsToolsFrame::DoChecking()
{
    TGameOptions& Options = NewOptions();
    // Trimming comes before the test, so a text that TrimControl reduces to nothing is refused
    // too. The edit keeps what was typed; just the record gets the trimmed text.
    Options.Text = TrimControl(EditText->text());
    Require(!Options.Text.isEmpty(), QString::fromLatin1(SEmptyText));
    Options.TextCentered = CheckBoxTextCentered->isChecked();
}

void TOptionsToolsFrame::DoStoring()
{
    // Sees the trimmed text, so blanks that trimming removes don't count as a change.
    ReportChange(TGameOptions::goText, &TGameOptions::Text, &TGameOptions::TextCentered);
}
