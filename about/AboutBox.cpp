#include "about/AboutBox.h"

#include "about/VersionInfo.h"
#include "about/WebLink.h"
#include "core/Exception.h"
#include "settings/ErrorReport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPixmap>
#include <cstdint>
#include <limits>

namespace {

constexpr int IconSize = 32;

// At least four upper-case hexadecimal digits.
QString HexDigits(int Value)
{
    return QString::number(static_cast<uint32_t>(Value), 16).toUpper().rightJustified(4, u'0');
}

bool IsDigits(QStringView Text, int Base)
{
    for (const QChar C : Text) {
        const bool Decimal = C >= u'0' && C <= u'9';
        const bool Hex = (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
        if (!Decimal && !(Base == 16 && Hex))
            return false;
    }
    return !Text.isEmpty();
}

// The value of Digits, negated when Negative; false when it does not fit in an int.
// Hexadecimal digits stand for the 32 bits themselves, so "$FFFFFFFF" is -1.
bool DigitsValue(QStringView Digits, int Base, bool Negative, int& Value)
{
    bool Ok = false;
    const qulonglong Magnitude = Digits.toULongLong(&Ok, Base);
    const qulonglong Limit = Base == 16 ? std::numeric_limits<uint32_t>::max()
                             : Negative ? qulonglong(std::numeric_limits<int>::max()) + 1
                                        : std::numeric_limits<int>::max();
    if (!Ok || Magnitude > Limit)
        return false;
    const auto Bits = static_cast<uint32_t>(Negative ? 0 - Magnitude : Magnitude);
    Value = static_cast<int32_t>(Bits);
    return true;
}

// Blanks may stand in front, then a sign; "$" or "0x" introduces hexadecimal digits. Anything
// else raises the conversion error.
int TextToInt(const QString& Text)
{
    QStringView Rest(Text);
    while (!Rest.isEmpty() && Rest.front().unicode() <= 0x20)
        Rest = Rest.sliced(1);
    const bool Negative = Rest.startsWith(u'-');
    if (Negative || Rest.startsWith(u'+'))
        Rest = Rest.sliced(1);
    int Base = 10;
    if (Rest.startsWith(u'$')) {
        Base = 16;
        Rest = Rest.sliced(1);
    } else if (Rest.startsWith(u"0x", Qt::CaseInsensitive)) {
        Base = 16;
        Rest = Rest.sliced(2);
    }
    int Value = 0;
    if (!IsDigits(Rest, Base) || !DigitsValue(Rest, Base, Negative, Value))
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return Value;
}

// The height of Text wrapped at word boundaries to Width; the line break that ends the last
// line starts no new one, and an empty text takes no room.
int WrappedHeight(const QFontMetrics& Metrics, QString Text, int Width)
{
    if (Text.endsWith(u'\n'))
        Text.chop(1);
    if (Text.isEmpty())
        return 0;
    const int Unlimited = 1 << 20;
    return Metrics.boundingRect(QRect(0, 0, Width, Unlimited), Qt::TextWordWrap, Text).height();
}

QLabel* CreateLabel(QWidget* Parent, const char* Name, const QString& Text, const QRect& Bounds)
{
    auto* Label = new QLabel(Parent);
    Label->setObjectName(QLatin1String(Name));
    // Plain text and no buddy: "&" is shown as it stands.
    Label->setTextFormat(Qt::PlainText);
    Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label->setText(Text);
    Label->setGeometry(Bounds);
    return Label;
}

} // namespace

TAboutBox::TAboutBox(QObject* AOwner) : TDialogBox(AOwner)
{
    SetDialogClass(BoxDialogClassOf<TAboutDialog>());
}

QString TAboutBox::LanguageId() const
{
    return QStringLiteral("$") + HexDigits(FLanguageId);
}

void TAboutBox::SetLanguageId(const QString& Value)
{
    FLanguageId = TextToInt(Value);
}

void TAboutBox::DoDrawSymbol(QObject*, QPainter& Canvas, const TRect& DrawRect,
                             const TPoint& Center)
{
    if (OnDrawSymbol)
        OnDrawSymbol(this, Canvas, DrawRect, Center);
}

void TAboutBox::Initialize()
{
    TDialogBox::Initialize();
    TAboutDialog& Form = AboutDialog();
    Form.setWindowTitle(FCaption);
    ShowVersion(Form);
    const int Bottom = AddLinks(Form, ShowInfo(Form));
    Form.resize(Form.width(), Bottom + Form.PanelButtons->height() * 3 / 2);
    ShowSymbol(Form);
}

TAboutDialog& TAboutBox::AboutDialog() const
{
    auto* Form = dynamic_cast<TAboutDialog*>(Dialog());
    if (!Form)
        throw Exception(QStringLiteral("Invalid class typecast"));
    return *Form;
}

// The entry Name for the box's language and code page 1252; empty when there is none.
QString TAboutBox::VersionEntry(const QString& Name) const
{
    QString Value;
    VersionValue(QStringLiteral("\\StringFileInfo\\") + HexDigits(FLanguageId) +
                     QStringLiteral("04E4\\") + Name,
                 Value);
    return Value;
}

// Without version information the labels keep their design texts.
void TAboutBox::ShowVersion(TAboutDialog& Form) const
{
    if (!HasVersionResource())
        return;
    Form.LabelTitle->setText(VersionEntry(FTitleResName));
    Form.LabelVersion->setText(QStringLiteral("Version %1").arg(VersionEntry(FVersionResName)));
    Form.LabelCopyright->setText(VersionEntry(FCopyrightResName));
}

// Shows the lines of Info, at least as wide as the title; answers the bottom of the text.
int TAboutBox::ShowInfo(TAboutDialog& Form) const
{
    QString Text;
    for (const QString& Line : FInfo)
        Text += Line + u'\n';
    QLabel& Label = *Form.LabelInfo;
    Label.setText(Text);
    Label.setMinimumWidth(Form.LabelTitle->width());
    const int Height = WrappedHeight(Form.fontMetrics(), Text, Label.width());
    Label.resize(Label.width(), Height);
    return Label.y() + Height;
}

// Places a link for each line of Links, one below the other from Top, each as wide as the
// text above; answers the bottom of the last one.
int TAboutBox::AddLinks(TAboutDialog& Form, int Top)
{
    const QLabel& Info = *Form.LabelInfo;
    for (const QString& Address : FLinks) {
        auto* Link = new TWebLink(this);
        // On the form it takes the height of one line of the form's font.
        Link->setParent(&Form);
        Link->SetAutoSize(false);
        Link->setGeometry(Info.x(), Top, Info.width(), Link->height());
        Link->SetCaption(Address);
        Link->show();
        Top += Link->height();
    }
    return Top;
}

void TAboutBox::ShowSymbol(TAboutDialog& Form)
{
    if (OnDrawSymbol) {
        Form.OnDrawSymbol = [this](QObject* Sender, QPainter& Canvas, const TRect& DrawRect,
                                   const TPoint& Center) {
            DoDrawSymbol(Sender, Canvas, DrawRect, Center);
        };
    } else if (!FAviResName.isEmpty()) {
        Form.SetDrawMainIcon(false);
        ShowAnimation(Form);
    } else {
        Form.SetDrawMainIcon(true);
    }
}

// The animation fills the corner above the bevel and plays centred in it.
void TAboutBox::ShowAnimation(TAboutDialog& Form) const
{
    auto* Animate = new QLabel(&Form);
    Animate->setObjectName(QStringLiteral("Animate"));
    Animate->setAlignment(Qt::AlignCenter);
    Animate->setGeometry(0, 0, Form.Bevel->x(), Form.Bevel->y());
    auto* Movie = new QMovie(FAviResName, QByteArray(), Animate);
    Animate->setMovie(Movie);
    Movie->start();
    Animate->show();
}

TAboutDialog::TAboutDialog(QWidget* Parent) : TBoxDialog(Parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QStringLiteral("About"));
    resize(375, 235);
    CreateLabels();
    // Ok at x 197 and Cancel at x 288.
    ButtonLayout()->setContentsMargins(0, 3, 12, 5);
    ButtonLayout()->setSpacing(16);
}

void TAboutDialog::CreateLabels()
{
    Bevel = new QWidget(this);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setGeometry(108, 84, 257, 13);
    auto* Line = new QFrame(Bevel);
    Line->setFrameShape(QFrame::HLine);
    Line->setFrameShadow(QFrame::Sunken);
    Line->setGeometry(0, Bevel->height() - 2, Bevel->width(), 2);

    LabelTitle = CreateLabel(this, "LabelTitle", QStringLiteral("<Title>"), {112, 16, 245, 17});
    LabelVersion =
        CreateLabel(this, "LabelVersion", QStringLiteral("<Version>"), {112, 40, 245, 17});
    LabelCopyright =
        CreateLabel(this, "LabelCopyright", QStringLiteral("<Copyright>"), {112, 64, 245, 17});
    // Sized to its text, which is empty until the box fills it.
    LabelInfo = CreateLabel(this, "LabelInfo", QString(), {112, 104, 0, 0});
    LabelInfo->setWordWrap(true);
}

TRect TAboutDialog::SymbolRect() const
{
    return {0, 0, Bevel->x(), height()};
}

TPoint TAboutDialog::SymbolCenter() const
{
    return {Bevel->x() / 2, LabelVersion->y() + LabelVersion->height() / 2};
}

void TAboutDialog::paintEvent(QPaintEvent* Event)
{
    TBoxDialog::paintEvent(Event);
    QPainter Canvas(this);
    GuardedLater([&] { DrawSymbol(Canvas); });
}

void TAboutDialog::DrawSymbol(QPainter& Canvas)
{
    const TPoint Center = SymbolCenter();
    if (OnDrawSymbol) {
        OnDrawSymbol(this, Canvas, SymbolRect(), Center);
        return;
    }
    if (!FDrawMainIcon)
        return;
    const QPixmap Icon =
        QApplication::windowIcon().pixmap(QSize(IconSize, IconSize), devicePixelRatio());
    if (Icon.isNull())
        return;
    const QSize Size = Icon.deviceIndependentSize().toSize();
    Canvas.drawPixmap(Center.X - Size.width() / 2, Center.Y - Size.height() / 2, Icon);
}
