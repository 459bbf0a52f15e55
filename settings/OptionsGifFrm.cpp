/*
 * Edits the two GIF settings, converting the delay between the record's units of 10 ms and the
 * milliseconds on screen. Loading multiplies, checking divides, and storing compares the converted
 * values, so a typed change smaller than one unit can vanish.
 */
#include "settings/OptionsGifFrm.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {

constexpr int PageHeight = 92;
constexpr int MillisecondsPerDelayUnit = 10;
const char* const SInvalidGifDelay = "Invalid GIF delay (>9).";
const char* const SInvalidGifSize = "Invalid GIF size.";

} // namespace

TOptionsGifFrame::TOptionsGifFrame(TOptionsDialog* Owner) : TOptionsFrame(Owner)
{
    setObjectName(QStringLiteral("OptionsGifFrame"));
    resize(width(), PageHeight);
    QGridLayout* Grid = AddGroupBox(QStringLiteral("GIF Animation"), QStringLiteral("GroupBoxGif"));
    EditGifDelay = AddNumberEdit(Grid, 0, 0, QStringLiteral("Dela&y:"),
                                 QStringLiteral("EditGifDelay"), QStringLiteral("ms"));
    EditGifSize = AddNumberEdit(Grid, 1, 0, QStringLiteral("Siz&e:"), QStringLiteral("EditGifSize"),
                                QStringLiteral("px"));
    EditGifSize->setToolTip(QStringLiteral("Cells graphics size in pixels"));
    // Column 3 is the first one after caption, edit and unit; it takes the spare width and keeps
    // those three together.
    Grid->setColumnStretch(3, 1);
}

void TOptionsGifFrame::DoLoading()
{
    const TGameOptions& Options = NewOptions();
    // In 64 bits: a stored delay may be any integer.
    EditGifDelay->setText(QString::number(qint64(Options.GifDelay) * MillisecondsPerDelayUnit));
    EditGifSize->setText(QString::number(Options.GifSize));
}

void TOptionsGifFrame::DoChecking()
{
    TGameOptions& Options = NewOptions();
    // The division drops the remainder: 95 becomes 9 units and is shown as 90 next time, while 9
    // becomes 0 and is refused below, hence the ">9" in the message.
    Options.GifDelay = EditInteger(EditGifDelay) / MillisecondsPerDelayUnit;
    Require(Options.GifDelay >= 1, QString::fromLatin1(SInvalidGifDelay));
    Options.GifSize = EditInteger(EditGifSize);
    Require(Options.GifSize >= 1, QString::fromLatin1(SInvalidGifSize));
}

void TOptionsGifFrame::DoStoring()
{
    // Both values belong to one group, so a change to either reports goGif.
    ReportChange(TGameOptions::goGif, &TGameOptions::GifDelay, &TGameOptions::GifSize);
}
