#pragma once
// Keys and values of the per-user registry, kept in INI files.
//
// Every hive is one INI file read and written with QSettings. The current user's hive is
// $XDG_CONFIG_HOME/Veltrix/Morvane.conf (~/.config when the variable is unset, looked up when the
// hive is first used); the other hives are Morvane-ClassesRoot.conf, Morvane-LocalMachine.conf,
// Morvane-Users.conf and Morvane-CurrentConfig.conf beside it. A key path such as
// "\Software\Veltrix\Morvane\Options" becomes the QSettings group
// "Software/Veltrix/Morvane/Options". Integers, Booleans and strings are stored as text, binary
// values as QByteArray. A created key holds a marker value (KeyMarker) so that it exists while
// it has no values of its own; no value operation ever sees the marker. Key and value names are
// compared ignoring case and keep the spelling they were created with. A key name cannot contain
// "/", a value name neither "/" nor "\".
//
// Changes reach the disk at Flush() and when the registry object goes, and only the values this
// object changed: a value written with the text (or bytes) it was read with, or with the default
// its read fell back to, is left as the file holds it then, so that two copies of the program
// that each change something keep both changes. Names are looked up in an index of the hive built
// once, so reading and writing cost time in proportion to the file's size. How a damaged file is
// read and kept is settings/SettingsFile.h's.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>

class QSettings;
struct TNameIndex;

enum TRootKey : uint8_t { rkClassesRoot, rkCurrentUser, rkLocalMachine, rkUsers, rkCurrentConfig };

// The INI file that holds a hive; raises "Bad root key value" for a value outside TRootKey.
QString HiveFileName(TRootKey Root);

// Keys and binary values of one registry, with one current key.
class TRegistry
{
public:
    // The name of the marker value that makes a key exist; never readable or writable as a value.
    static const QString KeyMarker;

    TRegistry();
    virtual ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    TRootKey RootKey() const { return FRootKey; }
    // Selects the hive for absolute paths (and relative ones while no key is open). An open key
    // stays open in its own hive. Raises "Bad root key value" for a value outside TRootKey.
    void SetRootKey(TRootKey Value);

    // The path of the current key without a leading "\" ("Software\Veltrix"), empty when no key
    // or the hive itself is open.
    QString CurrentPath() const;
    bool HasCurrentKey() const { return FHasCurrentKey; }

    // Opens Key, creating the missing keys of its path when CanCreate is true. A path beginning
    // with "\" starts at the hive, any other at the current key (at the hive when none is open).
    // On success the key becomes the current key; on failure the current key stays.
    bool OpenKey(const QString& Key, bool CanCreate);
    void CloseKey();
    // Whether Key exists, its path resolved as for OpenKey; the current key is not changed.
    bool KeyExists(const QString& Key);
    // Deletes Key with every key below it; false when it does not exist or is a hive itself.
    bool DeleteKey(const QString& Key);
    // Whether the current key has keys below it.
    bool HasSubKeys();

    // Whether the current key holds a value called Name.
    bool ValueExists(const QString& Name);
    bool DeleteValue(const QString& Name);
    void WriteBinaryData(const QString& Name, const QByteArray& Data);
    // The bytes of a binary value, empty when the value is missing; raises a read error when the
    // value is stored as text.
    QByteArray ReadBinaryData(const QString& Name);

    // Writes pending changes of every hive used so far to disk. False when a file could not be
    // written (WriteFailures() says which and why), whatever QSettings noticed first (a line it
    // could not read hides its later write errors); nothing is raised, so that shutting down
    // never fails here.
    bool Flush();
    // One message per file that the last Flush() could not write, naming the file and the reason.
    const QStringList& WriteFailures() const { return FWriteFailures; }
    // What was done with damaged settings files opened so far (kept aside, lines left out), one
    // message per file; taking them empties the list.
    QStringList TakeFileNotices();

protected:
    // A text value in Section, a key below the current key (the current key itself when Section
    // is empty); false when the key or the value is missing. Raises a read error when the value
    // is stored as binary or another type that is not text. The current key stays.
    bool ReadSectionText(const QString& Section, const QString& Ident, QString& Text);
    // Stores a text value in Section, creating it when missing. The current key stays.
    void WriteSectionText(const QString& Section, const QString& Ident, const QString& Text);
    // Notes that a read of Ident in Section found no usable value and fell back to Default, so
    // that writing Default back is no change of this object's.
    void NoteDefault(const QString& Section, const QString& Ident, const QString& Default);

private:
    struct TKeyPath
    {
        TRootKey Root = rkCurrentUser;
        QStringList Names; // the key names from the hive down
    };

    struct THive;

    THive& HiveState(TRootKey Root);
    const TNameIndex& Index(TRootKey Root);
    QSettings& Hive(TRootKey Root);
    void SetValue(TRootKey Root, const QString& Key, const QVariant& Value);
    void RemoveValue(TRootKey Root, const QString& Key);
    void NoteSeen(TRootKey Root, const QString& Key, const QVariant& Value);
    bool ResolvePath(const QString& Key, TKeyPath& Path) const;
    QString StoredName(const TKeyPath& Parent, const QString& Name, bool IsKey);
    qsizetype SpellAsStored(TKeyPath& Path);
    bool Exists(TKeyPath Path);
    void CreateKey(const TKeyPath& Path);
    QString StoredValueKey(const QString& Name);
    QString WritableValueKey(const QString& Name);
    bool ReadText(const QString& Name, QString& Text);

    TRootKey FRootKey = rkCurrentUser;
    bool FHasCurrentKey = false;
    TKeyPath FCurrentKey;
    std::array<std::unique_ptr<THive>, rkCurrentConfig + 1> FHives;
    QStringList FWriteFailures;
    QStringList FFileNotices;
};

// Values addressed by section (a key below the current key; empty for the current key itself) and
// name. Every value is stored as text: integers in signed decimal, Booleans as "1" and "0".
class TRegIniFile : public TRegistry
{
public:
    // The current user's hive with no key open.
    TRegIniFile() = default;

    // The value as a decimal integer; Default when the section or the value is missing or the
    // text is not a decimal integer.
    int ReadInteger(const QString& Section, const QString& Ident, int Default);
    // As above; NotDecimal tells whether a value is stored whose text is no decimal integer.
    int ReadInteger(const QString& Section, const QString& Ident, int Default, bool& NotDecimal);
    // ReadInteger with Default as 0 or 1; true for any non-zero result.
    bool ReadBool(const QString& Section, const QString& Ident, bool Default);
    // The value's text; Default when the section or the value is missing (an existing empty value
    // reads as empty).
    QString ReadString(const QString& Section, const QString& Ident, const QString& Default);

    // These create the section when it is missing.
    void WriteInteger(const QString& Section, const QString& Ident, int Value);
    void WriteBool(const QString& Section, const QString& Ident, bool Value);
    void WriteString(const QString& Section, const QString& Ident, const QString& Value);
};

// Optional sign and decimal digits, nothing else, within the range of int; Value is set only on
// success.
bool ParseDecimal(QStringView Text, int& Value);

// The registry's own errors: a value of the wrong type, a value that cannot be set, a key that
// cannot be created.
[[noreturn]] void RaiseReadError(const QString& Name);
[[noreturn]] void RaiseWriteError(const QString& Name);
[[noreturn]] void RaiseCreateError(const QString& Key);
