#include "settings/OptionsDescriptionFrm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace {

constexpr int PageMargin = 8;

} // namespace

TOptionsDescriptionFrame::TOptionsDescriptionFrame(TOptionsDialog* Owner) : TOptionsFrame(Owner)
{
    setObjectName(QStringLiteral("OptionsDescriptionFrame"));
    EditName = new QLineEdit;
    EditName->setObjectName(QStringLiteral("EditName"));
    MemoComments = new QPlainTextEdit;
    MemoComments->setObjectName(QStringLiteral("MemoComments"));
    MemoComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* Grid = new QGridLayout(this);
    // The same distance from the dialog's edges as the group boxes of the other pages keep.
    Grid->setContentsMargins(PageMargin, PageMargin, PageMargin, PageMargin);
    AddLabel(Grid, 0, 0, QStringLiteral("&Caption:"), EditName);
    Grid->addWidget(EditName, 0, 1);
    AddLabel(Grid, 1, 0, QStringLiteral("Description:"), MemoComments);
    Grid->addWidget(MemoComments, 2, 0, 1, 2);
    Grid->setRowStretch(2, 1);
}

void TOptionsDescriptionFrame::DoCreating()
{
    TOptionsFrame::DoCreating();
    // From the top of the page area to its bevel, over the whole width.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    parentWidget()->layout()->setAlignment(this, Qt::Alignment());
}

void TOptionsDescriptionFrame::DoLoading()
{
    const TGameOptions& Options = NewOptions();
    EditName->setText(Options.Name);
    MemoComments->setPlainText(Options.Comments);
}

void TOptionsDescriptionFrame::DoChecking()
{
    TGameOptions& Options = NewOptions();
    Options.Name = EditName->text();
    Options.Comments = MemoText();
}

void TOptionsDescriptionFrame::DoStoring()
{
    ReportChange(TGameOptions::goDescription, &TGameOptions::Name, &TGameOptions::Comments);
}

// Unlike toPlainText(), which turns non-breaking spaces into blanks, this keeps every character.
QString TOptionsDescriptionFrame::MemoText() const
{
    QString Text = MemoComments->document()->toRawText();
    for (QChar& C : Text)
        if (C == QChar::ParagraphSeparator || C == QChar::LineSeparator)
            C = u'\n';
    return Text;
}
