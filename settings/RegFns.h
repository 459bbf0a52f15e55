#pragma once
// The per-user registry: keys and values kept in INI files, and the application's place in it.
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
// Changes reach the disk at Flush() and when the registry object goes. A file that cannot be
// parsed reads as empty; it is kept beside as "<name>.broken" and the next write starts afresh.

#include "core/Types.h"
#include "settings/EnumSet.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

class QSettings;
class QWidget;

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

    // Writes pending changes of every hive used so far to disk. False (and a warning) when a
    // file could not be written; nothing is raised, so that shutting down never fails here.
    bool Flush();

protected:
    // A text value in Section, a key below the current key (the current key itself when Section
    // is empty); false when the key or the value is missing. Raises a read error when the value
    // is stored as binary or another type that is not text. The current key stays.
    bool ReadSectionText(const QString& Section, const QString& Ident, QString& Text);
    // Stores a text value in Section, creating it when missing. The current key stays.
    void WriteSectionText(const QString& Section, const QString& Ident, const QString& Text);

private:
    struct TKeyPath
    {
        TRootKey Root = rkCurrentUser;
        QStringList Names; // the key names from the hive down
    };

    QSettings& Hive(TRootKey Root);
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
    std::array<std::unique_ptr<QSettings>, rkCurrentConfig + 1> FHives;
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

// Scans S from the 1-based position Pos to the next character of Delimiters (or the end): Token
// becomes the characters before it and Pos the position after it. False, with Pos and Token
// unchanged, once Pos is past the end plus one. "1,2,3" gives "1", "2", "3", then false.
bool NextToken(const QString& S, int& Pos, const QString& Delimiters, QString& Token);

// The 80-bit x87 extended format, little-endian: 64-bit significand with explicit integer bit,
// then 15-bit exponent and sign. Converted arithmetically, whatever the layout of long double.
QByteArray ExtendedToBytes(long double Value);
// Raises an error unless Bytes holds exactly 10 bytes.
long double BytesToExtended(const QByteArray& Bytes);

enum TPlacementOption : uint8_t { poPosition, poSize };
using TPlacementOptions = TEnumSet<TPlacementOption>;

// The position of a dialog on a first start: centred by the sizes alone (screen coordinates, not
// an offset from the main window), never negative.
TPoint FirstStartPosition(const TSize& MainWindow, const TSize& Form);

// Bounds (Left, Top, Width, Height) kept at least half on monitor 0 of the given size; on any
// other monitor they are returned unchanged.
struct TBounds
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TBounds&) const = default;
};
TBounds KeepOnMonitor(const TBounds& Bounds, const TSize& Monitor, bool OnMonitor0);

// Where the program keeps its settings: a hive, a company key and an application key below it.
// The window that carries it sets InitialRoot, CompanyKey and ApplicationKey and then calls
// Loaded(); until then the key setters only store their text. The first instance created is the
// DefaultRegistry through which dialogs reach the registry.
class TAppRegistry : public QObject
{
    Q_OBJECT

public:
    explicit TAppRegistry(QObject* AOwner);
    ~TAppRegistry() override;

    static TAppRegistry* DefaultRegistry();
    // The program's one main window registers itself here (LoadPlacement centres dialogs on a
    // first start by its size); nullptr when there is none.
    static void SetApplicationMainWindow(QWidget* Window);
    static QWidget* ApplicationMainWindow();

    // Stored as an absolute path that begins and ends with "\" (an empty text gives "\").
    void SetCompanyKey(const QString& Value);
    QString CompanyKey() const { return FCompanyKey; }
    // Stored as a relative path that ends with "\" (an empty text stays empty).
    void SetApplicationKey(const QString& Value);
    QString ApplicationKey() const { return FApplicationKey; }
    TRootKey InitialRoot() const { return FInitialRoot; }
    void SetInitialRoot(TRootKey Value) { FInitialRoot = Value; }

    // Selects the hive and opens the application key if it exists. Raises "Bad root key value".
    void Loaded();
    // The registry object standing at the application key, which is created when missing.
    TRegIniFile* Registry();
    // Selects the hive and opens the application key as an absolute path, creating it.
    void Restore();
    void RemoveApplicationKey();
    // Removes the application key, then the company key when no key is left below it.
    void RemoveCompanyKey();

    // A 10-byte x87 extended value in the key Section below the application key.
    void WriteFloat(const QString& Section, const QString& Ident, long double Value);
    long double ReadFloat(const QString& Section, const QString& Ident, long double Default);
    // A rectangle as the text "Left, Top, Right, Bottom".
    void WriteRect(const QString& Section, const QString& Ident, const TRect& Rect);
    // False, with Rect unchanged, when the key or the value is missing. Raises a conversion error
    // for a field that is not an integer; the fields before it are already assigned.
    bool ReadRect(const QString& Section, const QString& Ident, TRect& Rect);
    // Opens AKey below the application key without creating it; true when that succeeded.
    bool KeyExists(const QString& AKey);

    // Writes Left, Top, Width, Height (the frame position and size of the normal window) and
    // Monitor below the key Key, or the form's objectName() when Key is empty.
    void SavePlacement(QWidget* Form, const QString& Key);
    // Moves and resizes Form as stored; a dialog with nothing stored is centred by the sizes of
    // the main window.
    void LoadPlacement(QWidget* Form, const QString& Key, TPlacementOptions PlacementOptions);

private:
    QString ApplicationPath() const { return FCompanyKey + FApplicationKey; }
    QString PlacementKey(const QWidget* Form, const QString& Key) const;

    std::unique_ptr<TRegIniFile> FReg;
    TRootKey FInitialRoot = rkCurrentUser;
    QString FCompanyKey = QStringLiteral("Software\\");
    QString FApplicationKey = QStringLiteral("Application\\");
    bool FLoading = true;
};
