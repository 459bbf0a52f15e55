#pragma once
// The application's place in the per-user registry (TAppRegistry), and the helpers it offers.
// The registry itself (TRegistry, TRegIniFile) is settings/Registry.h, the window placement
// arithmetic settings/Placement.h, the settings file settings/SettingsFile.h; this header brings
// them all, so the rest of the program includes only it.

#include "core/Types.h"
#include "settings/Placement.h"
#include "settings/Registry.h"
#include "settings/SettingsFile.h"

#include <QObject>
#include <QString>

class QWidget;

// Scans S from the 1-based position Pos to the next character of Delimiters (or the end): Token
// becomes the characters before it and Pos the position after it. False, with Pos and Token
// unchanged, once Pos is past the end plus one. "1,2,3" gives "1", "2", "3", then false.
bool NextToken(const QString& S, int& Pos, const QString& Delimiters, QString& Token);

// The 80-bit x87 extended format, little-endian: 64-bit significand with explicit integer bit,
// then 15-bit exponent and sign. Converted arithmetically, whatever the layout of long double.
QByteArray ExtendedToBytes(long double Value);
// Raises an error unless Bytes holds exactly 10 bytes.
long double BytesToExtended(const QByteArray& Bytes);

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
    // Moves and resizes Form as stored, limited to the available area of the monitor it lands on
    // and brought onto it (KeepOnMonitor); a dialog with nothing stored is centred by the sizes
    // of the main window. A stored value that cannot be read keeps the form's own; the result
    // names each such value ("MainDialog\Width").
    QStringList LoadPlacement(QWidget* Form, const QString& Key,
                              TPlacementOptions PlacementOptions);

private:
    QString ApplicationPath() const { return FCompanyKey + FApplicationKey; }
    QString PlacementKey(const QWidget* Form, const QString& Key) const;

    std::unique_ptr<TRegIniFile> FReg;
    TRootKey FInitialRoot = rkCurrentUser;
    QString FCompanyKey = QStringLiteral("Software\\");
    QString FApplicationKey = QStringLiteral("Application\\");
    bool FLoading = true;
};
