/*
 * Turns mouse events on a label into colour changes and into opening its text. A press and a
 * release together make a click, which leads through Click to Browse, and Browse marks the link as
 * opened. FColor holds the colour shown and FFontColor the one to return to when the pointer
 * leaves, until FIsBrowsed puts FBrowsedColor in its place.
 */
#include "about/WebLink.h"

#include "settings/ColorFns.h"
#include "settings/ErrorReport.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QUrl>

namespace {

constexpr TColor clBlue = RgbColor(0, 0, 255);
constexpr TColor clNavy = RgbColor(0, 0, 128);
constexpr TColor clPurple = RgbColor(128, 0, 128);

// The web address a link named Name stands for.
QString AddressFromName(const QString& Name)
{
    return QStringLiteral("https://www.") + Name.toLower() + QStringLiteral(".com");
}

} // namespace

TWebLink::TWebLink(QObject* AOwner, QWidget* Parent)
    : QLabel(Parent), FOwner(AOwner), FHotColor(clNavy), FBrowsedColor(clPurple), FColor(clBlue),
      FFontColor(clBlue)
{
    setTextFormat(Qt::PlainText);
    SetFontColor(clBlue);
    QFont Underlined = font();
    Underlined.setUnderline(true);
    setFont(Underlined);
    SetAutoSize(true);
    // Replaces the size SetAutoSize has just given the empty label; the next caption or font
    // change fits it to the text again.
    resize(75, 17);
    setCursor(Qt::PointingHandCursor);
}

std::function<void(const QUrl&)>& TWebLink::UrlOpener()
{
    static std::function<void(const QUrl&)> Opener;
    return Opener;
}

void TWebLink::SetBrowsedColor(TColor Value)
{
    if (Value == FBrowsedColor)
        return;
    FBrowsedColor = Value;
    if (FIsBrowsed)
        SetFontColor(FBrowsedColor);
}

TColor TWebLink::FontColor() const
{
    return FColor;
}

void TWebLink::SetFontColor(TColor Value)
{
    FColor = Value;
    QPalette Colors = palette();
    Colors.setColor(QPalette::WindowText, ToQColor(Value));
    setPalette(Colors);
}

void TWebLink::SetCaption(const QString& Value)
{
    setText(Value);
    if (FAutoSize)
        AdjustSize();
}

void TWebLink::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    if (FAutoSize)
        AdjustSize();
}

// An empty text keeps the height of one line, as a blank would.
void TWebLink::AdjustSize()
{
    const QString Shown = text().isEmpty() ? QStringLiteral(" ") : text();
    resize(QFontMetrics(font()).size(0, Shown));
}

void TWebLink::SetName(const QString& Value)
{
    // Compared before the rename, which changes objectName. A new link has an empty name and an
    // empty text, so its first SetName fills in an address; the text then differs from the name,
    // and a second SetName leaves it alone.
    const bool ShowsName = text() == objectName();
    setObjectName(Value);
    if (ShowsName)
        SetCaption(AddressFromName(Value));
}

void TWebLink::Browse()
{
    const QUrl Address = QUrl::fromUserInput(text());
    if (UrlOpener())
        UrlOpener()(Address);
    else
        QDesktopServices::openUrl(Address);
    // The first opening recolours the link even under the pointer; on later ones it stays in the
    // hot colour until MouseLeave.
    if (!FIsBrowsed) {
        FIsBrowsed = true;
        SetFontColor(FBrowsedColor);
    }
}

void TWebLink::Click()
{
    if (OnClick)
        OnClick(this);
    Browse();
}

void TWebLink::MouseEnter()
{
    FFontColor = FontColor();
    SetFontColor(FHotColor);
}

void TWebLink::MouseLeave()
{
    SetFontColor(FIsBrowsed ? FBrowsedColor : FFontColor);
}

void TWebLink::enterEvent(QEnterEvent* Event)
{
    QLabel::enterEvent(Event);
    Guarded([this] { MouseEnter(); });
}

void TWebLink::leaveEvent(QEvent* Event)
{
    QLabel::leaveEvent(Event);
    Guarded([this] { MouseLeave(); });
}

void TWebLink::mousePressEvent(QMouseEvent* Event)
{
    QLabel::mousePressEvent(Event);
    if (Event->button() == Qt::LeftButton)
        FPressed = true;
}

// A click is a left button pressed and released over the link.
void TWebLink::mouseReleaseEvent(QMouseEvent* Event)
{
    QLabel::mouseReleaseEvent(Event);
    if (Event->button() != Qt::LeftButton)
        return;
    // Qt sends the release to the widget that took the press, even when the pointer has moved off
    // it, hence the test against rect. FPressed is cleared either way, so an abandoned press
    // cannot count towards a later release.
    const bool Clicked = FPressed && rect().contains(Event->position().toPoint());
    FPressed = false;
    if (Clicked)
        Guarded([this] { Click(); });
}

// The text takes a new size when the font changes, also when a new parent brings its own.
void TWebLink::changeEvent(QEvent* Event)
{
    QLabel::changeEvent(Event);
    const bool NewFont =
        Event->type() == QEvent::FontChange || Event->type() == QEvent::ParentChange;
    // TAboutBox::AddLinks relies on this: setParent brings the form's font and the fitting height,
    // and AutoSize is switched off only afterwards.
    if (NewFont && FAutoSize)
        Guarded([this] { AdjustSize(); });
}
