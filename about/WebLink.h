#pragma once
// A label that looks and behaves like a web link: blue and underlined, navy while the mouse
// pointer is over it, purple once it has been opened. A click opens its text with the desktop's
// default handler.

#include "core/Types.h"

#include <QLabel>
#include <QPointer>
#include <functional>

class QUrl;

class TWebLink : public QLabel
{
    Q_OBJECT

public:
    // The link belongs to AOwner, which may differ from the widget it is placed on (Parent).
    explicit TWebLink(QObject* AOwner, QWidget* Parent = nullptr);

    QObject* Owner() const { return FOwner; }

    // The font colour while the mouse pointer is over the link; navy after creation.
    TColor HotColor() const { return FHotColor; }
    void SetHotColor(TColor Value) { FHotColor = Value; }
    // The font colour once the link has been opened; purple after creation. Changing it
    // recolours an opened link at once.
    TColor BrowsedColor() const { return FBrowsedColor; }
    void SetBrowsedColor(TColor Value);
    // The colour the text is drawn in now; blue after creation.
    TColor FontColor() const;
    void SetFontColor(TColor Value);
    // Whether Browse has run.
    bool IsBrowsed() const { return FIsBrowsed; }

    // The link's text. While AutoSize is on, the link takes the size of its text (one line
    // when the text is empty).
    QString Caption() const { return text(); }
    void SetCaption(const QString& Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

    // Renames the link. A link that shows its name as its text shows the address
    // "https://www.<new name in lower case>.com" afterwards.
    void SetName(const QString& Value);

    // Opens the text with the desktop's default handler; whether that worked is not checked.
    // The link is then shown as opened.
    virtual void Browse();

    // Runs on a click before the link is opened.
    std::function<void(QObject* Sender)> OnClick;

    // Opens a web address. Empty (the program's case): the desktop's default handler. Tests put
    // their own function here so that no browser starts.
    static std::function<void(const QUrl&)>& UrlOpener();

protected:
    // The click: OnClick, then Browse.
    virtual void Click();
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void AdjustSize();
    void MouseEnter();
    void MouseLeave();

    QPointer<QObject> FOwner;
    TColor FHotColor;
    TColor FBrowsedColor;
    TColor FColor;     // the font colour shown
    TColor FFontColor; // the font colour saved when the pointer entered
    bool FIsBrowsed = false;
    bool FAutoSize = false;
    bool FPressed = false;
};
