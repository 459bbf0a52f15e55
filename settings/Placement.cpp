#include "settings/RegFns.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <climits>

TPoint FirstStartPosition(const TSize& MainWindow, const TSize& Form)
{
    return TPoint{std::max((MainWindow.cx - Form.cx) / 2, 0),
                  std::max((MainWindow.cy - Form.cy) / 2, 0)};
}

TBounds KeepOnMonitor(const TBounds& Bounds, const TRect& Area)
{
    // In 64 bits: stored numbers may be anything up to the limits of int.
    const int64_t Width = std::clamp<int64_t>(Bounds.Width, 1, std::max(Area.Width(), 1));
    const int64_t Height = std::clamp<int64_t>(Bounds.Height, 1, std::max(Area.Height(), 1));
    int64_t Left = Bounds.Left;
    int64_t Top = Bounds.Top;
    if (Left + Width < Area.Left + Width / 2)
        Left = Area.Left;
    if (Left > Area.Right - Width / 2)
        Left = Area.Right - Width;
    if (Top < Area.Top)
        Top = Area.Top;
    if (Top > Area.Bottom - Height / 2)
        Top = Area.Bottom - Height;
    return TBounds{int(Left), int(Top), int(Width), int(Height)};
}

namespace {

int MonitorIndex(const QWidget* Form)
{
    return std::max<int>(QGuiApplication::screens().indexOf(Form->screen()), 0);
}

// The available area (without task bars and docks) of the monitor that holds the centre of
// Bounds, or of monitor 0 when no monitor holds it.
TRect MonitorArea(const TBounds& Bounds)
{
    const QList<QScreen*> Screens = QGuiApplication::screens();
    if (Screens.isEmpty())
        return TRect{0, 0, Bounds.Width, Bounds.Height};
    const auto Middle = [](int Start, int Length) {
        return int(std::clamp<int64_t>(int64_t(Start) + Length / 2, INT_MIN, INT_MAX));
    };
    const QPoint Centre(Middle(Bounds.Left, Bounds.Width), Middle(Bounds.Top, Bounds.Height));
    QScreen* Screen = Screens.first();
    for (QScreen* Candidate : Screens)
        if (Candidate->geometry().contains(Centre))
            Screen = Candidate;
    const QRect Area = Screen->availableGeometry();
    return TRect{Area.left(), Area.top(), Area.left() + Area.width(), Area.top() + Area.height()};
}

// The frame position and size of the form as a normal window, also while maximised.
TBounds NormalBounds(const QWidget* Form)
{
    const bool Normal =
        !(Form->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    const QRect NormalGeometry = Form->normalGeometry();
    if (Normal || !NormalGeometry.isValid())
        return TBounds{Form->x(), Form->y(), Form->width(), Form->height()};
    const QPoint FrameOffset = Form->geometry().topLeft() - Form->pos();
    const QPoint FramePos = NormalGeometry.topLeft() - FrameOffset;
    return TBounds{FramePos.x(), FramePos.y(), NormalGeometry.width(), NormalGeometry.height()};
}

// Bounds with the size that Form really takes when it is resized to theirs: never below the
// smallest size its layout allows, nor above its largest.
TBounds RealBounds(QWidget* Form, TBounds Bounds)
{
    if (QLayout* Layout = Form->layout())
        Layout->activate();
    const QSize Real = QSize(Bounds.Width, Bounds.Height)
                           .expandedTo(Form->minimumSize())
                           .boundedTo(Form->maximumSize());
    Bounds.Width = Real.width();
    Bounds.Height = Real.height();
    return Bounds;
}

// A stored placement value of the key Key; Default when it is missing or cannot be read, and then
// its name ("MainDialog\Width") goes to Unreadable.
int ReadPlacementValue(TRegIniFile* Reg, const QString& Key, const QString& Ident, int Default,
                       QStringList& Unreadable)
{
    try {
        return Reg->ReadInteger(QString(), Ident, Default);
    } catch (const std::exception&) {
        Unreadable.append(Key + u'\\' + Ident);
        return Default;
    }
}

} // namespace

QString TAppRegistry::PlacementKey(const QWidget* Form, const QString& Key) const
{
    return Key.isEmpty() ? Form->objectName() : Key;
}

void TAppRegistry::SavePlacement(QWidget* Form, const QString& Key)
{
    TRegIniFile* Reg = Registry();
    const QString Name = PlacementKey(Form, Key);
    if (!Reg->OpenKey(Name, true))
        RaiseCreateError(Name);
    const TBounds Bounds = NormalBounds(Form);
    Reg->WriteInteger(QString(), QStringLiteral("Left"), Bounds.Left);
    Reg->WriteInteger(QString(), QStringLiteral("Top"), Bounds.Top);
    Reg->WriteInteger(QString(), QStringLiteral("Width"), Bounds.Width);
    Reg->WriteInteger(QString(), QStringLiteral("Height"), Bounds.Height);
    Reg->WriteInteger(QString(), QStringLiteral("Monitor"), MonitorIndex(Form));
}

QStringList TAppRegistry::LoadPlacement(QWidget* Form, const QString& Key,
                                        TPlacementOptions PlacementOptions)
{
    QStringList Unreadable;
    const QString Name = PlacementKey(Form, Key);
    TRegIniFile* Reg = Registry();
    if (!Reg->KeyExists(Name)) {
        const QWidget* Main = ApplicationMainWindow();
        if (Main && Form != Main) {
            const TPoint Pos = FirstStartPosition(TSize{Main->width(), Main->height()},
                                                  TSize{Form->width(), Form->height()});
            Form->move(Pos.X, Pos.Y);
        }
        return Unreadable;
    }
    if (!Reg->OpenKey(Name, false))
        return Unreadable;
    TBounds Bounds{Form->x(), Form->y(), Form->width(), Form->height()};
    if (PlacementOptions.contains(poPosition)) {
        Bounds.Left =
            ReadPlacementValue(Reg, Name, QStringLiteral("Left"), Bounds.Left, Unreadable);
        Bounds.Top = ReadPlacementValue(Reg, Name, QStringLiteral("Top"), Bounds.Top, Unreadable);
    }
    if (PlacementOptions.contains(poSize)) {
        Bounds.Width =
            ReadPlacementValue(Reg, Name, QStringLiteral("Width"), Bounds.Width, Unreadable);
        Bounds.Height =
            ReadPlacementValue(Reg, Name, QStringLiteral("Height"), Bounds.Height, Unreadable);
    }
    // The position is chosen for the size the form really gets, which may exceed the one asked.
    const TRect Area = MonitorArea(Bounds);
    Bounds = KeepOnMonitor(RealBounds(Form, KeepOnMonitor(Bounds, Area)), Area);
    Form->move(Bounds.Left, Bounds.Top);
    Form->resize(Bounds.Width, Bounds.Height);
    Reg->CloseKey();
    return Unreadable;
}
