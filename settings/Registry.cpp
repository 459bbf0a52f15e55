#include "settings/Registry.h"

#include "core/Exception.h"
#include "settings/SettingsFile.h"

#include <QEvent>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QVariant>
#include <sys/stat.h>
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

// The names directly inside one group as they are stored, looked up ignoring case.
struct TChildNames
{
    QSet<QString> Exact;
    QHash<QString, QString> ByFolded; // the first spelling stored of each case-folded name

    void Add(const QString& Name)
    {
        if (Exact.contains(Name))
            return;
        Exact.insert(Name);
        const QString Folded = Name.toCaseFolded();
        if (!ByFolded.contains(Folded))
            ByFolded.insert(Folded, Name);
    }
};

// QSettings writes pending changes on its own once the event loop runs. Here they are written at
// Flush() only, so that Flush() can tell whether they reached the disk.
class TNoAutomaticWrite : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* Event) override
    {
        return Event->type() == QEvent::UpdateRequest;
    }
};

// What identifies a file's content on disk; a write through a new file or in place changes it.
struct TFileStamp
{
    bool Exists = false;
    struct stat Info
    {
    };

    explicit TFileStamp(const QString& FileName)
        : Exists(::stat(QFile::encodeName(FileName).constData(), &Info) == 0)
    {
    }
    bool operator==(const TFileStamp& Other) const
    {
        return Exists == Other.Exists &&
               (!Exists || (Info.st_dev == Other.Info.st_dev && Info.st_ino == Other.Info.st_ino &&
                            Info.st_size == Other.Info.st_size &&
                            Info.st_mtim.tv_sec == Other.Info.st_mtim.tv_sec &&
                            Info.st_mtim.tv_nsec == Other.Info.st_mtim.tv_nsec));
    }
};

} // namespace

// The keys and values of one settings file, by group.
struct TNameIndex
{
    QHash<QString, TChildNames> Keys;   // the keys directly inside each group
    QHash<QString, TChildNames> Values; // the values directly inside each group, marker included

    void Add(const QString& Key)
    {
        const QStringList Names = Key.split(GroupDelimiter);
        QString Group;
        for (qsizetype I = 0; I + 1 < Names.size(); ++I) {
            Keys[Group].Add(Names[I]);
            Group = GroupKey(Names.first(I + 1));
        }
        Values[Group].Add(Names.last());
    }
};

// Qt keeps one copy of a settings file's data for every QSettings of the process that opens it,
// so the registry objects of the process share one index of its names, by file name. An index
// is built when first needed and dropped whenever the data may change other than through
// TRegistry::SetValue: when a hive is opened (the file may have changed on disk), when values
// are removed, and when the file is written (which reads what other programs wrote).
namespace {

QHash<QString, TNameIndex>& NameIndexes()
{
    static QHash<QString, TNameIndex> Indexes;
    return Indexes;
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

// One hive's file, and what this object read from it and changed in it.
struct TRegistry::THive
{
    std::unique_ptr<QSettings> Settings;
    // By case-folded full key: the value as this object first read it (or the default its read
    // fell back to), and the values it has written or removed since.
    QHash<QString, QVariant> Seen;
    QSet<QString> Changed;
    bool Dirty = false; // changes not yet written to disk
};

TRegistry::THive& TRegistry::HiveState(TRootKey Root)
{
    auto& State = FHives[CheckedRootKey(Root)];
    if (!State) {
        State = std::make_unique<THive>();
        QString Notice;
        State->Settings = OpenSettingsFile(HiveFileName(Root), Notice);
        State->Settings->installEventFilter(new TNoAutomaticWrite(State->Settings.get()));
        NameIndexes().remove(State->Settings->fileName());
        if (!Notice.isEmpty()) {
            qWarning("%s", qPrintable(Notice));
            FFileNotices.append(Notice);
        }
    }
    return *State;
}

const TNameIndex& TRegistry::Index(TRootKey Root)
{
    QSettings& Settings = Hive(Root);
    auto Index = NameIndexes().find(Settings.fileName());
    if (Index == NameIndexes().end()) {
        Index = NameIndexes().insert(Settings.fileName(), TNameIndex());
        for (const QString& Key : Settings.allKeys())
            Index->Add(Key);
    }
    return *Index;
}

QSettings& TRegistry::Hive(TRootKey Root)
{
    return *HiveState(Root).Settings;
}

// A value written as this object read it is left to what the file holds when it is written.
void TRegistry::SetValue(TRootKey Root, const QString& Key, const QVariant& Value)
{
    THive& State = HiveState(Root);
    const QString Folded = Key.toCaseFolded();
    if (!State.Changed.contains(Folded)) {
        const auto Seen = State.Seen.constFind(Folded);
        if (Seen != State.Seen.cend() && *Seen == Value)
            return;
    }
    State.Settings->setValue(Key, Value);
    State.Changed.insert(Folded);
    State.Dirty = true;
    if (const auto Index = NameIndexes().find(State.Settings->fileName());
        Index != NameIndexes().end())
        Index->Add(Key);
}

void TRegistry::RemoveValue(TRootKey Root, const QString& Key)
{
    THive& State = HiveState(Root);
    State.Settings->remove(Key);
    State.Changed.insert(Key.toCaseFolded());
    State.Dirty = true;
    NameIndexes().remove(State.Settings->fileName());
}

void TRegistry::NoteSeen(TRootKey Root, const QString& Key, const QVariant& Value)
{
    THive& State = HiveState(Root);
    const QString Folded = Key.toCaseFolded();
    if (!State.Seen.contains(Folded))
        State.Seen.insert(Folded, Value);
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
    const TNameIndex& Found = Index(Parent.Root);
    const QHash<QString, TChildNames>& Children = IsKey ? Found.Keys : Found.Values;
    const auto Names = Children.constFind(GroupKey(Parent.Names));
    if (Names == Children.cend())
        return QString();
    if (Names->Exact.contains(Name))
        return Name;
    const QString Stored = Names->ByFolded.value(Name.toCaseFolded());
    return IsKey || Stored != KeyMarker ? Stored : QString();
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
            SetValue(Path.Root, Marker, QString());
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
    if (!ResolvePath(Key, Path) || Path.Names.isEmpty() || SpellAsStored(Path) < Path.Names.size())
        return false;
    // QSettings removes a value of the same name together with the group; a key and a value
    // are different things, so the value is put back.
    THive& State = HiveState(Path.Root);
    const QString Group = GroupKey(Path.Names);
    const QVariant SameNamedValue = State.Settings->value(Group);
    RemoveValue(Path.Root, Group);
    State.Seen.clear(); // the values below are gone: writing any of them again is a change
    if (SameNamedValue.isValid())
        SetValue(Path.Root, Group, SameNamedValue);
    return true;
}

bool TRegistry::HasSubKeys()
{
    if (!FHasCurrentKey)
        return false;
    const TNameIndex& Names = Index(FCurrentKey.Root);
    const auto Keys = Names.Keys.constFind(GroupKey(FCurrentKey.Names));
    return Keys != Names.Keys.cend() && !Keys->Exact.isEmpty();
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
    RemoveValue(FCurrentKey.Root, Key);
    return true;
}

void TRegistry::WriteBinaryData(const QString& Name, const QByteArray& Data)
{
    const QString Key = WritableValueKey(Name);
    SetValue(FCurrentKey.Root, Key, Data);
}

QByteArray TRegistry::ReadBinaryData(const QString& Name)
{
    const QString Key = StoredValueKey(Name);
    if (Key.isEmpty())
        return QByteArray();
    const QVariant Value = Hive(FCurrentKey.Root).value(Key);
    if (Value.typeId() != QMetaType::QByteArray)
        RaiseReadError(Name);
    NoteSeen(FCurrentKey.Root, Key, Value);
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
        break;
    case QMetaType::QStringList: // an unquoted text with commas, as an editor may leave it
        Text = Value.toStringList().join(QStringLiteral(", "));
        break;
    default:
        RaiseReadError(Name);
    }
    NoteSeen(FCurrentKey.Root, Key, Text);
    return true;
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

void TRegistry::WriteSectionText(const QString& Section, const QString& Ident, const QString& Text)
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
    SetValue(FCurrentKey.Root, Key, Text);
}

void TRegistry::NoteDefault(const QString& Section, const QString& Ident, const QString& Default)
{
    TKeyPath Path;
    if (!IsValueName(Ident) || !ResolvePath(Section, Path))
        return;
    SpellAsStored(Path);
    const QString Stored = StoredName(Path, Ident, false);
    NoteSeen(Path.Root, GroupKey(Path.Names, Stored.isEmpty() ? Ident : Stored), Default);
}

bool TRegistry::Flush()
{
    FWriteFailures.clear();
    for (const auto& State : FHives) {
        if (!State)
            continue;
        QSettings& Settings = *State->Settings;
        const TFileStamp Before(Settings.fileName());
        Settings.sync();
        // QSettings keeps the first error it met: after a line it could not read, its status
        // no longer tells a failed write, but a file that was written is no longer the same.
        const bool Failed = Settings.status() == QSettings::AccessError ||
                            (State->Dirty && Settings.status() != QSettings::NoError &&
                             TFileStamp(Settings.fileName()) == Before);
        // The file may hold keys that another copy of the program wrote.
        NameIndexes().remove(Settings.fileName());
        if (!Failed) {
            State->Dirty = false;
            continue;
        }
        const QString Failure =
            QStringLiteral("The settings could not be written to %1: %2.")
                .arg(Settings.fileName(), WriteFailureReason(Settings.fileName()));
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
    bool NotDecimal = false;
    return ReadInteger(Section, Ident, Default, NotDecimal);
}

int TRegIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default,
                             bool& NotDecimal)
{
    QString Text;
    int Value = Default;
    NotDecimal = false;
    if (!ReadSectionText(Section, Ident, Text)) {
        NoteDefault(Section, Ident, QString::number(Default));
        return Default;
    }
    NotDecimal = !ParseDecimal(Text, Value);
    return Value;
}

bool TRegIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default)
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

QString TRegIniFile::ReadString(const QString& Section, const QString& Ident,
                                const QString& Default)
{
    QString Text;
    if (ReadSectionText(Section, Ident, Text))
        return Text;
    NoteDefault(Section, Ident, Default);
    return Default;
}

void TRegIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value)
{
    WriteSectionText(Section, Ident, QString::number(Value));
}

void TRegIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    WriteInteger(Section, Ident, Value ? 1 : 0);
}

void TRegIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    WriteSectionText(Section, Ident, Value);
}
