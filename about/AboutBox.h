#pragma once
// The About box: a dialog with the program's icon, title, version and copyright, taken from the
// program's version information, optionally followed by lines of text and by web links.

#include "about/CustomBox.h"
#include "core/Types.h"

#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QPainter;
class QPaintEvent;
class TAboutDialog;

// Draws the symbol area, DrawRect, instead of the program's icon; Center is the point the icon
// would be centred on.
using TDrawSymbolEvent = std::function<void(QObject* Sender, QPainter& Canvas,
                                            const TRect& DrawRect, const TPoint& Center)>;

class TAboutBox : public TDialogBox
{
    Q_OBJECT

public:
    // A box for TAboutDialog with the caption "About", language $0409 and the version entries
    // FileDescription, FileVersion and LegalCopyright.
    explicit TAboutBox(QObject* AOwner);

    // Lines of text shown below the title block; the caller may change the list in place.
    QStringList& Info() { return FInfo; }
    void SetInfo(const QStringList& Value) { FInfo = Value; }
    // Web addresses, one a line, each shown as a link below the text.
    QStringList& Links() { return FLinks; }
    void SetLinks(const QStringList& Value) { FLinks = Value; }

    // The language whose version entries are shown, as "$" and at least four upper-case
    // hexadecimal digits ("$0409"). Written as an integer, "$" or "0x" meaning hexadecimal;
    // raises "'<text>' is not a valid integer value" for a text that is not one.
    QString LanguageId() const;
    void SetLanguageId(const QString& Value);

    // The names of the version entries shown as title, version and copyright.
    QString TitleResName() const { return FTitleResName; }
    void SetTitleResName(const QString& Value) { FTitleResName = Value; }
    QString VersionResName() const { return FVersionResName; }
    void SetVersionResName(const QString& Value) { FVersionResName = Value; }
    QString CopyrightResName() const { return FCopyrightResName; }
    void SetCopyrightResName(const QString& Value) { FCopyrightResName = Value; }
    // An animated image (a resource path such as ":/about/Globe.gif", or a file) played in the
    // symbol area instead of the icon; empty for none.
    QString AviResName() const { return FAviResName; }
    void SetAviResName(const QString& Value) { FAviResName = Value; }

    // The dialog's caption. The box keeps its own, which the inherited one does not change.
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }

    // Draws the symbol area instead of the icon or the animation; Sender is the box.
    TDrawSymbolEvent OnDrawSymbol;

protected:
    // Fills and lays out the dialog: the version texts, the lines of Info, a link for each line
    // of Links below them, the height to hold them, and the symbol area.
    void Initialize() override;
    // Fires OnDrawSymbol with the box as Sender.
    void DoDrawSymbol(QObject* Sender, QPainter& Canvas, const TRect& DrawRect,
                      const TPoint& Center);

private:
    TAboutDialog& AboutDialog() const;
    QString VersionEntry(const QString& Name) const;
    void ShowVersion(TAboutDialog& Form) const;
    int ShowInfo(TAboutDialog& Form) const;
    int AddLinks(TAboutDialog& Form, int Top);
    void ShowSymbol(TAboutDialog& Form);
    void ShowAnimation(TAboutDialog& Form) const;

    QString FTitleResName = QStringLiteral("FileDescription");
    QString FVersionResName = QStringLiteral("FileVersion");
    QString FCopyrightResName = QStringLiteral("LegalCopyright");
    QString FAviResName;
    QStringList FInfo;
    QStringList FLinks;
    int FLanguageId = 0x0409;
    QString FCaption = QStringLiteral("About");
};

// The form of the About box. The strip left of the bevel is the symbol area.
class TAboutDialog : public TBoxDialog
{
    Q_OBJECT

public:
    explicit TAboutDialog(QWidget* Parent);

    // Draws the symbol area; Sender is the dialog.
    TDrawSymbolEvent OnDrawSymbol;
    // Whether the program's icon is drawn in the symbol area when OnDrawSymbol is not set; true
    // after creation.
    bool DrawMainIcon() const { return FDrawMainIcon; }
    void SetDrawMainIcon(bool Value) { FDrawMainIcon = Value; }

    // The symbol area: from the left edge to the bevel, over the whole height.
    TRect SymbolRect() const;
    // The point the symbol is centred on: half way to the bevel, level with the version line.
    TPoint SymbolCenter() const;

    QWidget* Bevel;
    QLabel* LabelTitle;
    QLabel* LabelVersion;
    QLabel* LabelCopyright;
    QLabel* LabelInfo;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void CreateLabels();
    void DrawSymbol(QPainter& Canvas);

    bool FDrawMainIcon = true;
};
