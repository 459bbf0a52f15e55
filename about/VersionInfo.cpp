#include "about/VersionInfo.h"

#include <QFile>
#include <QHash>
#include <QStringList>

// The resources of a static library are only linked in when something names them. The macro
// declares a function of the global namespace, so this cannot stand in a namespace.
static void InitVersionResource()
{
    Q_INIT_RESOURCE(about_version);
}

namespace {

const QString VersionFile = QStringLiteral(":/version/VersionInfo.txt");

// Entry names are looked up without regard to case, as the version resource's own names are.
QString EntryKey(const QString& Name)
{
    return Name.toCaseFolded();
}

// One entry a line, "name=value"; lines beginning with "#" are comments.
QHash<QString, QString> ParseEntries(const QString& Text)
{
    QHash<QString, QString> Entries;
    for (const QString& Line : Text.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype Equals = Line.indexOf(u'=');
        if (Line.startsWith(u'#') || Equals < 0)
            continue;
        Entries.insert(EntryKey(Line.left(Equals)), Line.sliced(Equals + 1));
    }
    return Entries;
}

QHash<QString, QString> ReadEntries()
{
    InitVersionResource();
    QFile File(VersionFile);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return ParseEntries(QString::fromUtf8(File.readAll()));
}

const QHash<QString, QString>& Entries()
{
    static const QHash<QString, QString> Cached = ReadEntries();
    return Cached;
}

} // namespace

bool HasVersionResource()
{
    InitVersionResource();
    return QFile::exists(VersionFile);
}

bool VersionValue(const QString& SubBlock, QString& Value)
{
    const auto Entry = Entries().constFind(EntryKey(SubBlock));
    if (Entry == Entries().cend())
        return false;
    Value = *Entry;
    return true;
}
