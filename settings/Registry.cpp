#include "settings/Registry.h"

#include "core/Exception.h"
#include "settings/SettingsFile.h"

#include <QScopeGuard>
#include <QSettings>
#include <QVariant>
#include <utility>

namespace {

const QChar KeyDelimiter = u'\\';
const QChar GroupDelimiter = u'/';

TRootKey CheckedRootKey(TRootKey Root)
{
    if (Root > rkCurrentConfig)
        throw Exception(QStringLiteral("Bad root key value"));
    return Root;
}

// A value name that maps onto one QSettings key: not empty, no group delimiter, not the marker.
bool IsValueName(const QString& Name)
{
    return !Name.isEmpty() && !Name.contains(KeyDelimiter) && !Name.contains(GroupDelimiter) &&
           Name.compare(TRegistry::KeyMarker, Qt::CaseInsensitive) != 0;
}

QString GroupKey(const QStringList& Names, const QString& Last = QString())
{
    if (Last.isEmpty())
        return Names.join(GroupDelimiter);
    if (Names.isEmpty())
        return Last;
    return Names.join(GroupDelimiter) + GroupDelimiter + Last;
}

// The keys or the values directly inside Group.
QStringList ChildNames(QSettings& Settings, const QString& Group, bool Keys)
{
    if (!Group.isEmpty())
        Settings.beginGroup(Group);
    const QStringList Names = Keys ? Settings.childGroups() : Settings.childKeys();
    if (!Group.isEmpty())
        Settings.endGroup();
    return Names;
}

} // namespace

void RaiseReadError(const QString& Name)
{
    throw Exception(QStringLiteral("Invalid data type for '%1'").arg(Name));
}

void RaiseWriteError(const QString& Name)
{
    throw Exception(QStringLiteral("Failed to set data for '%1'").arg(Name));
}

void RaiseCreateError(const QString& Key)
{
    throw Exception(QStringLiteral("Failed to create key %1").arg(Key));
}

// Optional sign and decimal digits, nothing else, within the range of int.
bool ParseDecimal(QStringView Text, int& Value)
{
    const qsizetype Start = Text.startsWith(u'-') || Text.startsWith(u'+') ? 1 : 0;
    if (Start == Text.size())
        return false;
    for (const QChar C : Text.sliced(Start))
        if (C < u'0' || C > u'9')
            return false;
    bool Ok = false;
    const int Parsed = Text.toInt(&Ok, 10);
    if (Ok)
        Value = Parsed;
    return Ok;
}

// Blanks may stand before the number; anything else that is not a decimal integer raises the

QString HiveFileName(TRootKey Root)
{
    static const char* const Names[] = {"Morvane-ClassesRoot.conf", "Morvane.conf",
                                        "Morvane-LocalMachine.conf", "Morvane-Users.conf",
                                        "Morvane-CurrentConfig.conf"};
    return ConfigFolder() + QStringLiteral("/Veltrix/") +
           QLatin1StringView(Names[CheckedRootKey(Root)]);
}

// ---------------------------------------------------------------------------------------------
// TRegistry

const QString TRegistry::KeyMarker = QStringLiteral(".key");

TRegistry::TRegistry() = default;

TRegistry::~TRegistry()
{
    Flush();
}

void TRegistry::SetRootKey(TRootKey Value)
{
    FRootKey = CheckedRootKey(Value);
}

QString TRegistry::CurrentPath() const
{
    return FHasCurrentKey ? FCurrentKey.Names.join(KeyDelimiter) : QString();
}

QSettings& TRegistry::Hive(TRootKey Root)
{
    auto& Settings = FHives[CheckedRootKey(Root)];
    if (!Settings) {
        QString Notice;
        Settings = OpenSettingsFile(HiveFileName(Root), Notice);
        if (!Notice.isEmpty()) {
            qWarning("%s", qPrintable(Notice));
            FFileNotices.append(Notice);
        }
    }
    return *Settings;
}

bool TRegistry::ResolvePath(const QString& Key, TKeyPath& Path) const
{
    const bool FromHive = Key.startsWith(KeyDelimiter) || !FHasCurrentKey;
    TKeyPath Result = FromHive ? TKeyPath{FRootKey, {}} : FCurrentKey;
    for (const QString& Name : Key.split(KeyDelimiter, Qt::SkipEmptyParts)) {
        if (Name.contains(GroupDelimiter))
            return false;
        Result.Names.append(Name);
    }
    Path = Result;
    return true;
}

// Names are compared ignoring case, as registry users expect; the stored spelling wins.
QString TRegistry::StoredName(const TKeyPath& Parent, const QString& Name, bool IsKey)
{
    const QStringList Names = ChildNames(Hive(Parent.Root), GroupKey(Parent.Names), IsKey);
    if (Names.contains(Name))
        return Name;
    for (const QString& Stored : Names)
        if (Stored.compare(Name, Qt::CaseInsensitive) == 0 && (IsKey || Stored != KeyMarker))
            return Stored;
    return QString();
}

// Replaces the names of the keys that exist by their stored spelling; returns how many exist.
qsizetype TRegistry::SpellAsStored(TKeyPath& Path)
{
    TKeyPath Parent{Path.Root, {}};
    for (qsizetype I = 0; I < Path.Names.size(); ++I) {
        const QString Stored = StoredName(Parent, Path.Names[I], true);
        if (Stored.isEmpty())
            return I;
        Path.Names[I] = Stored;
        Parent.Names.append(Stored);
    }
    return Path.Names.size();
}

bool TRegistry::Exists(TKeyPath Path)
{
    return SpellAsStored(Path) == Path.Names.size();
}

void TRegistry::CreateKey(const TKeyPath& Path)
{
    QSettings& Settings = Hive(Path.Root);
    for (qsizetype Count = 1; Count <= Path.Names.size(); ++Count) {
        const QString Marker = GroupKey(Path.Names.first(Count), KeyMarker);
        if (!Settings.contains(Marker))
            Settings.setValue(Marker, QString());
    }
}

bool TRegistry::OpenKey(const QString& Key, bool CanCreate)
{
    TKeyPath Path;
    if (!ResolvePath(Key, Path))
        return false;
    if (SpellAsStored(Path) < Path.Names.size()) {
        if (!CanCreate)
            return false;
        CreateKey(Path);
    }
    FCurrentKey = Path;
    FHasCurrentKey = true;
    return true;
}

void TRegistry::CloseKey()
{
    FHasCurrentKey = false;
    FCurrentKey = TKeyPath{};
}

bool TRegistry::KeyExists(const QString& Key)
{
    TKeyPath Path;
    return ResolvePath(Key, Path) && Exists(Path);
}

bool TRegistry::DeleteKey(const QString& Key)
{
    TKeyPath Path;
    if (!ResolvePath(Key, Path) || Path.Names.isEmpty() ||
        SpellAsStored(Path) < Path.Names.size())
        return false;
    // QSettings removes a value of the same name together with the group; a key and a value
    // are different things, so the value is put back.
    QSettings& Settings = Hive(Path.Root);
    const QString Group = GroupKey(Path.Names);
    const QVariant SameNamedValue = Settings.value(Group);
    Settings.remove(Group);
    if (SameNamedValue.isValid())
        Settings.setValue(Group, SameNamedValue);
    return true;
}

bool TRegistry::HasSubKeys()
{
    return FHasCurrentKey &&
           !ChildNames(Hive(FCurrentKey.Root), GroupKey(FCurrentKey.Names), true).isEmpty();
}

QString TRegistry::StoredValueKey(const QString& Name)
{
    if (!FHasCurrentKey || !IsValueName(Name))
        return QString();
    const QString Stored = StoredName(FCurrentKey, Name, false);
    return Stored.isEmpty() ? QString() : GroupKey(FCurrentKey.Names, Stored);
}

QString TRegistry::WritableValueKey(const QString& Name)
{
    if (!FHasCurrentKey || !IsValueName(Name) || !Exists(FCurrentKey))
        RaiseWriteError(Name);
    const QString Stored = StoredName(FCurrentKey, Name, false);
    return GroupKey(FCurrentKey.Names, Stored.isEmpty() ? Name : Stored);
}

bool TRegistry::ValueExists(const QString& Name)
{
    return !StoredValueKey(Name).isEmpty();
}

bool TRegistry::DeleteValue(const QString& Name)
{
    const QString Key = StoredValueKey(Name);
    if (Key.isEmpty())
        return false;
    Hive(FCurrentKey.Root).remove(Key);
    return true;
}

void TRegistry::WriteBinaryData(const QString& Name, const QByteArray& Data)
{
    const QString Key = WritableValueKey(Name);
    Hive(FCurrentKey.Root).setValue(Key, Data);
}

QByteArray TRegistry::ReadBinaryData(const QString& Name)
{
    const QString Key = StoredValueKey(Name);
    if (Key.isEmpty())
        return QByteArray();
    const QVariant Value = Hive(FCurrentKey.Root).value(Key);
    if (Value.typeId() != QMetaType::QByteArray)
        RaiseReadError(Name);
    return Value.toByteArray();
}

bool TRegistry::ReadText(const QString& Name, QString& Text)
{
    const QString Key = StoredValueKey(Name);
    if (Key.isEmpty())
        return false;
    const QVariant Value = Hive(FCurrentKey.Root).value(Key);
    switch (Value.typeId()) {
    case QMetaType::QString:
        Text = Value.toString();
        return true;
    case QMetaType::QStringList: // an unquoted text with commas, as an editor may leave it
        Text = Value.toStringList().join(QStringLiteral(", "));
        return true;
    default:
        RaiseReadError(Name);
    }
}

bool TRegistry::ReadSectionText(const QString& Section, const QString& Ident, QString& Text)
{
    if (Section.isEmpty())
        return ReadText(Ident, Text);
    const bool HadKey = FHasCurrentKey;
    const TKeyPath Current = FCurrentKey;
    if (!OpenKey(Section, false))
        return false;
    const auto StayAtCurrentKey = qScopeGuard([&] {
        FHasCurrentKey = HadKey;
        FCurrentKey = Current;
    });
    return ReadText(Ident, Text);
}

void TRegistry::WriteSectionText(const QString& Section, const QString& Ident,
                                 const QString& Text)
{
    const bool HadKey = FHasCurrentKey;
    const TKeyPath Current = FCurrentKey;
    if (!Section.isEmpty() && !OpenKey(Section, true))
        RaiseCreateError(Section);
    const auto StayAtCurrentKey = qScopeGuard([&] {
        FHasCurrentKey = HadKey;
        FCurrentKey = Current;
    });
    const QString Key = WritableValueKey(Ident);
    Hive(FCurrentKey.Root).setValue(Key, Text);
}

bool TRegistry::Flush()
{
    FWriteFailures.clear();
    for (const auto& Settings : FHives) {
        if (!Settings)
            continue;
        Settings->sync();
        // A file that was read with a format error is still written; only a failed write counts.
        if (Settings->status() != QSettings::AccessError)
            continue;
        const QString Failure = QStringLiteral("The settings could not be written to %1: %2.")
                                    .arg(Settings->fileName(), WriteFailureReason(Settings->fileName()));
        qWarning("%s", qPrintable(Failure));
        FWriteFailures.append(Failure);
    }
    return FWriteFailures.isEmpty();
}

QStringList TRegistry::TakeFileNotices()
{
    return std::exchange(FFileNotices, {});
}

// ---------------------------------------------------------------------------------------------
// TRegIniFile

int TRegIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default)
{
    QString Text;
    int Value = Default;
    if (ReadSectionText(Section, Ident, Text) && ParseDecimal(Text, Value))
        return Value;
    return Default;
}

bool TRegIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default)
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

QString TRegIniFile::ReadString(const QString& Section, const QString& Ident,
                                const QString& Default)
{
    QString Text;
    return ReadSectionText(Section, Ident, Text) ? Text : Default;
}

void TRegIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value)
{
    WriteSectionText(Section, Ident, QString::number(Value));
}

void TRegIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    WriteInteger(Section, Ident, Value ? 1 : 0);
}

void TRegIniFile::WriteString(const QString& Section, const QString& Ident,
                              const QString& Value)
{
    WriteSectionText(Section, Ident, Value);
}

