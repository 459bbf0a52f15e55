/*
 * Finds a visual style among the program's resources, reads it into a TStyleParts and applies it
 * to the application. ReadStyle does the reading and checking and stops at the first fault, with a
 * message in Error. ApplyVisualStyle changes the application only after that has succeeded and the
 * base style has been created, so no half-read style reaches it. The background colour is not part
 * of the palette; it is kept in a static that VisualStyleBackgroundColor reads later.
 */
#include "ui/VisualStyle.h"

#include <QDir>
#include <QFile>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

// The resource initialiser may not be called from inside a namespace.
void InitProgramResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

constexpr QLatin1String StyleFolder(":/style");

struct TColorRole
{
    const char* Key;
    QPalette::ColorRole Role;
};

// Every role a style's [Colors] section must give; [Disabled] may override any of them.
constexpr TColorRole ColorRoles[] = {
    {"Window", QPalette::Window},
    {"WindowText", QPalette::WindowText},
    {"Base", QPalette::Base},
    {"AlternateBase", QPalette::AlternateBase},
    {"ToolTipBase", QPalette::ToolTipBase},
    {"ToolTipText", QPalette::ToolTipText},
    {"PlaceholderText", QPalette::PlaceholderText},
    {"Text", QPalette::Text},
    {"Button", QPalette::Button},
    {"ButtonText", QPalette::ButtonText},
    {"BrightText", QPalette::BrightText},
    {"Light", QPalette::Light},
    {"Midlight", QPalette::Midlight},
    {"Mid", QPalette::Mid},
    {"Dark", QPalette::Dark},
    {"Shadow", QPalette::Shadow},
    {"Highlight", QPalette::Highlight},
    {"HighlightedText", QPalette::HighlightedText},
    {"Link", QPalette::Link},
    {"LinkVisited", QPalette::LinkVisited},
};

// Everything a style needs, read and checked before any of it is applied.
struct TStyleParts
{
    QString BaseStyle;
    QPalette Palette;
    QString Sheet;
    QColor Background;
};

// A static inside a function is built at first use, so it does not depend on the start-up order of
// other files. It starts as an invalid colour, which tells VisualStyleBackgroundColor that no
// style has been applied yet.
QColor& AppliedBackground()
{
    static QColor Color;
    return Color;
}

const TColorRole* FindRole(const QString& Key)
{
    // The comparison is case-sensitive: "Window" is found, but "window" is not, and
    // ReadColorSection then refuses the style.
    for (const TColorRole& role : ColorRoles)
        if (Key == QLatin1String(role.Key))
            return &role;
    return nullptr;
}

// The style's description file: the one among the resources whose [Style] Name is Name.
QString FindStyleFile(const QString& Name)
{
    const QDir folder(StyleFolder);
    for (const QString& file : folder.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
        const QString path = folder.filePath(file);
        const QSettings description(path, QSettings::IniFormat);
        const QString styleName = description.value(QStringLiteral("Style/Name")).toString();
        // Case and blanks around the wanted name are ignored, so " iceberg classico" finds
        // "Iceberg Classico". A file without a name is skipped, or an empty Name would match it.
        // The first match wins.
        if (!styleName.isEmpty() && styleName.compare(Name.trimmed(), Qt::CaseInsensitive) == 0)
            return path;
    }
    return {};
}

bool ReadColor(const QString& Style, const QString& Key, const QVariant& Value, QColor& Color,
               QString& Error)
{
    // QColor understands names such as "red" and hex values such as "#ff8000" (255, 128, 0); text
    // it cannot read gives an invalid colour. A missing key arrives here as empty text and is
    // refused in the same way.
    Color = QColor(Value.toString().trimmed());
    if (Color.isValid())
        return true;
    // One call takes all three arguments, so a "%1" inside a value is shown as it stands and not
    // replaced.
    Error = QStringLiteral("The visual style \"%1\" has an invalid colour for %2: \"%3\".")
                .arg(Style, Key, Value.toString());
    return false;
}

// Reads one section of colour roles into Group of Palette (all groups for QPalette::All).
bool ReadColorSection(QSettings& Description, const QString& Style, const QString& Section,
                      QPalette::ColorGroup Group, QPalette& Palette, QString& Error)
{
    Description.beginGroup(Section);
    // Inside the group the keys come without the section's name, which is why Section is put in
    // front of them again below. An absent section gives an empty list and counts as success,
    // which makes [Disabled] optional.
    const QStringList keys = Description.childKeys();
    Description.endGroup();
    for (const QString& key : keys) {
        const TColorRole* role = FindRole(key);
        if (role == nullptr) {
            Error = QStringLiteral("The visual style \"%1\" names an unknown colour role %2.")
                        .arg(Style, Section + QLatin1Char('/') + key);
            return false;
        }
        QColor color;
        if (!ReadColor(Style, Section + QLatin1Char('/') + key,
                       Description.value(Section + QLatin1Char('/') + key), color, Error))
            return false;
        Palette.setColor(Group, role->Role, color);
    }
    return true;
}

bool ReadStyle(const QString& Name, TStyleParts& Parts, QString& Error)
{
    const QString path = FindStyleFile(Name);
    if (path.isEmpty()) {
        Error = QStringLiteral("The visual style \"%1\" is not among the program's resources.")
                    .arg(Name);
        return false;
    }
    QSettings description(path, QSettings::IniFormat);
    if (description.status() != QSettings::NoError) {
        Error = QStringLiteral("The visual style \"%1\" cannot be read from %2.").arg(Name, path);
        return false;
    }

    Parts.BaseStyle = description.value(QStringLiteral("Style/Base")).toString().trimmed();
    if (Parts.BaseStyle.isEmpty()) {
        Error = QStringLiteral("The visual style \"%1\" names no base style.").arg(Name);
        return false;
    }
    if (!ReadColor(Name, QStringLiteral("Style/Background"),
                   description.value(QStringLiteral("Style/Background")), Parts.Background, Error))
        return false;

    // ReadColorSection walks only the keys that are present and cannot notice a missing one; that
    // role would silently keep the default palette's colour.
    for (const TColorRole& role : ColorRoles)
        if (!description.contains(QStringLiteral("Colors/") + QLatin1String(role.Key))) {
            Error = QStringLiteral("The visual style \"%1\" lacks the colour Colors/%2.")
                        .arg(Name, QLatin1String(role.Key));
            return false;
        }
    // The order matters. QPalette::All writes the disabled group too, so [Disabled] has to come
    // second to survive. With Text in both sections, disabled text takes the second colour, while
    // active and inactive text keep the first.
    if (!ReadColorSection(description, Name, QStringLiteral("Colors"), QPalette::All, Parts.Palette,
                          Error) ||
        !ReadColorSection(description, Name, QStringLiteral("Disabled"), QPalette::Disabled,
                          Parts.Palette, Error))
        return false;

    const QString sheetName = description.value(QStringLiteral("Style/Sheet")).toString().trimmed();
    // The sheet is optional. Without one Parts.Sheet stays empty, and applying it removes the
    // sheet of an earlier style.
    if (!sheetName.isEmpty()) {
        QFile sheet(QDir(StyleFolder).filePath(sheetName));
        if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text)) {
            Error = QStringLiteral("The visual style \"%1\" cannot read its style sheet %2: %3")
                        .arg(Name, sheet.fileName(), sheet.errorString());
            return false;
        }
        Parts.Sheet = QString::fromUtf8(sheet.readAll());
    }
    return true;
}

} // namespace

bool ApplyVisualStyle(QApplication& App, const QString& Name, QString& Error)
{
    // Has to run before ReadStyle, which looks for the style's files in these resources.
    InitProgramResources();
    TStyleParts parts;
    if (!ReadStyle(Name, parts, Error))
        return false;
    // The factory returns null for a style Qt does not have, so this is settled before the
    // application is changed. Ownership passes to the application with setStyle.
    QStyle* base = QStyleFactory::create(parts.BaseStyle);
    if (base == nullptr) {
        Error = QStringLiteral("The visual style \"%1\" needs the Qt style \"%2\", which is not "
                               "available.")
                    .arg(Name, parts.BaseStyle);
        return false;
    }
    // Setting a style resets the palette, so the palette and the sheet come after it.
    App.setStyle(base);
    App.setPalette(parts.Palette);
    App.setStyleSheet(parts.Sheet);
    AppliedBackground() = parts.Background;
    Error.clear();
    return true;
}

QColor VisualStyleBackgroundColor()
{
    if (AppliedBackground().isValid())
        return AppliedBackground();
    return QGuiApplication::palette().color(QPalette::Window);
}
