/*
 * Turns the dialog's four steps into virtual calls and gives the pages helpers for building and
 * reading their controls. Loading fills the controls from the dialog's working record, checking
 * writes them back and throws at the first bad value, and storing only marks which groups differ.
 * Storing compares the records, not the controls, so it relies on checking having run before it.
 * The page holds no copy of either record: both are reached through the owning dialog.
 */
#include "settings/OptionsFrm.h"

#include "core/Exception.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

constexpr int GroupMargin = 3;
constexpr int NumberEditWidth = 49;

} // namespace

TOptionsFrame::TOptionsFrame(TOptionsDialog* Owner) : TChapterFrame(Owner) {}

TGameOptionsDialog* TOptionsFrame::Dialog() const
{
    // The cast gives null for a null owner as well as for one of another class, so callers may use
    // the result without a test.
    auto* Result = qobject_cast<TGameOptionsDialog*>(Owner());
    if (!Result)
        throw Exception(QStringLiteral("Invalid class typecast"));
    return Result;
}

void TOptionsFrame::DoAction(TOptionsAction Action)
{
    switch (Action) {
    case oaCreating:
        DoCreating();
        break;
    case oaLoading:
        DoLoading();
        break;
    case oaChecking:
        DoChecking();
        break;
    case oaStoring:
        DoStoring();
        break;
    }
}

void TOptionsFrame::DoCreating()
{
    // The qualified name is needed: a plain DoAction(oaCreating) would come back to this class's
    // override and recurse without end.
    TChapterFrame::DoAction(oaCreating);
}

TGameOptions& TOptionsFrame::NewOptions() const
{
    return Dialog()->NewOptions;
}

void TOptionsFrame::ReportChange(TGameOptions::TOption Group, bool Differs) const
{
    // A group is only ever added here; a later call with false doesn't take it out again.
    if (Differs)
        Dialog()->Changed.include(Group);
}

QGridLayout* TOptionsFrame::AddGroupBox(const QString& Title, const QString& Name)
{
    // A widget takes just one top-level layout, so later boxes must join the one made for the
    // first.
    if (!FGroupLayout) {
        FGroupLayout = new QVBoxLayout(this);
        FGroupLayout->setContentsMargins(GroupMargin, GroupMargin, GroupMargin, GroupMargin);
        FGroupLayout->setSpacing(GroupMargin);
        FGroupLayout->setAlignment(Qt::AlignTop);
    }
    auto* Box = new QGroupBox(Title, this);
    Box->setObjectName(Name);
    FGroupLayout->addWidget(Box);
    return new QGridLayout(Box);
}

QLabel* TOptionsFrame::AddLabel(QGridLayout* Grid, int Row, int Column, const QString& Caption,
                                QWidget* Buddy)
{
    auto* Label = new QLabel(Caption);
    Label->setBuddy(Buddy);
    Grid->addWidget(Label, Row, Column);
    return Label;
}

QLineEdit* TOptionsFrame::AddNumberEdit(QGridLayout* Grid, int Row, int Column,
                                        const QString& Caption, const QString& Name,
                                        const QString& Unit)
{
    auto* Edit = new QLineEdit;
    Edit->setObjectName(Name);
    Edit->setFixedWidth(NumberEditWidth);
    // The pattern also matches an empty text and numbers too long for an int, and setText bypasses
    // validators, so EditInteger still has to test the text.
    Edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit));
    AddLabel(Grid, Row, Column, Caption, Edit);
    Grid->addWidget(Edit, Row, Column + 1);
    if (!Unit.isEmpty())
        Grid->addWidget(new QLabel(Unit), Row, Column + 2);
    return Edit;
}

QCheckBox* TOptionsFrame::CreateCheckBox(const QString& Caption, const QString& Name,
                                         const QString& Hint)
{
    auto* CheckBox = new QCheckBox(Caption);
    CheckBox->setObjectName(Name);
    CheckBox->setToolTip(Hint);
    return CheckBox;
}

int TOptionsFrame::EditInteger(const QLineEdit* Edit)
{
    const QString Text = Edit->text();
    bool Ok = false;
    // Fails on overflow too: 2147483647 is accepted, 2147483648 is not.
    const int Value = Text.toInt(&Ok, 10);
    if (!Ok)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return Value;
}

void TOptionsFrame::Require(bool Valid, const QString& Message)
{
    if (!Valid)
        throw Exception(Message);
}
