#include "settings/RegFns.h"

#include "core/Exception.h"
#include "settings/StrFns.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <limits>

namespace {

const QChar KeyDelimiter = u'\\';
const QChar GroupDelimiter = u'/';

TRootKey CheckedRootKey(TRootKey Root)
{
    if (Root > rkCurrentConfig)
        throw Exception(QStringLiteral("Bad root key value"));
    return Root;
}

QString ConfigFolder()
{
    const QString Folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!Folder.isEmpty() && QDir::isAbsolutePath(Folder))
        return Folder;
    return QDir::homePath() + QStringLiteral("/.config");
}

[[noreturn]] void RaiseReadError(const QString& Name)
{
    throw Exception(QStringLiteral("Invalid data type for '%1'").arg(Name));
}

[[noreturn]] void RaiseWriteError(const QString& Name)
{
    throw Exception(QStringLiteral("Failed to set data for '%1'").arg(Name));
}

[[noreturn]] void RaiseCreateError(const QString& Key)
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
// conversion error.
int StrToInt(const QString& Text)
{
    qsizetype Start = 0;
    while (Start < Text.size() && Text[Start].unicode() <= 0x20)
        ++Start;
    int Value = 0;
    if (!ParseDecimal(QStringView(Text).sliced(Start), Value))
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return Value;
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

// A file that cannot be parsed reads as empty. It is kept beside under another name, so the next
// write starts a clean file without losing what the user had.
std::unique_ptr<QSettings> OpenHiveFile(const QString& FileName)
{
    const auto Open = [&FileName] {
        auto Settings = std::make_unique<QSettings>(FileName, QSettings::IniFormat);
        Settings->setFallbacksEnabled(false);
        return Settings;
    };
    auto Settings = Open();
    if (Settings->status() != QSettings::FormatError)
        return Settings;
    Settings.reset();
    const QString Kept = FileName + QStringLiteral(".broken");
    QFile::remove(Kept);
    const bool Moved = QFile::rename(FileName, Kept);
    qWarning("Settings file %s cannot be read; starting with defaults", qPrintable(FileName));
    Settings = Open();
    if (!Moved || Settings->status() == QSettings::FormatError)
        Settings->clear();
    return Settings;
}

} // namespace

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
    if (!Settings)
        Settings = OpenHiveFile(HiveFileName(Root));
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
    bool Written = true;
    for (const auto& Settings : FHives) {
        if (!Settings)
            continue;
        Settings->sync();
        if (Settings->status() != QSettings::NoError) {
            qWarning("Settings file %s could not be written", qPrintable(Settings->fileName()));
            Written = false;
        }
    }
    return Written;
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

// ---------------------------------------------------------------------------------------------
// Free functions

bool NextToken(const QString& S, int& Pos, const QString& Delimiters, QString& Token)
{
    if (Pos > S.size() + 1)
        return false;
    const int Start = std::max(Pos, 1);
    int End = Start;
    while (End <= S.size() && !Delimiters.contains(S[End - 1]))
        ++End;
    Token = S.mid(Start - 1, End - Start);
    Pos = End + 1;
    return true;
}

namespace {

constexpr int ExtendedBias = 16383;
constexpr int ExtendedMaxExponent = 0x7FFF;
constexpr uint64_t IntegerBit = uint64_t(1) << 63;
constexpr uint64_t QuietNaNBits = uint64_t(3) << 62;
// A denormal's significand counts units of 2^-16445 (exponent field 0 means 2^(1 - bias) with
// the integer bit clear, and 63 fraction bits).
constexpr int DenormalShift = ExtendedBias - 1 + 63;

void PutBits(QByteArray& Bytes, int Offset, uint64_t Bits, int Count)
{
    for (int I = 0; I < Count; ++I)
        Bytes[Offset + I] = char((Bits >> (8 * I)) & 0xFF);
}

uint64_t GetBits(const QByteArray& Bytes, int Offset, int Count)
{
    uint64_t Bits = 0;
    for (int I = 0; I < Count; ++I)
        Bits |= uint64_t(uint8_t(Bytes[Offset + I])) << (8 * I);
    return Bits;
}

} // namespace

QByteArray ExtendedToBytes(long double Value)
{
    uint64_t Significand = 0;
    int Exponent = 0;
    if (std::isnan(Value)) {
        Significand = QuietNaNBits;
        Exponent = ExtendedMaxExponent;
    } else if (std::isinf(Value)) {
        Significand = IntegerBit;
        Exponent = ExtendedMaxExponent;
    } else if (Value != 0) {
        int BinaryExponent = 0; // |Value| = Fraction * 2^BinaryExponent, Fraction in [0.5, 1)
        const long double Fraction = std::frexp(std::fabs(Value), &BinaryExponent);
        Exponent = BinaryExponent - 1 + ExtendedBias;
        if (Exponent >= ExtendedMaxExponent) { // only where long double is wider than x87
            Significand = IntegerBit;
            Exponent = ExtendedMaxExponent;
        } else if (Exponent > 0) {
            Significand = uint64_t(std::ldexp(Fraction, 64));
        } else {
            Significand = uint64_t(std::ldexp(Fraction, BinaryExponent + DenormalShift));
            Exponent = 0;
        }
    }
    const uint64_t SignAndExponent = (std::signbit(Value) ? 0x8000u : 0u) | uint64_t(Exponent);
    QByteArray Bytes(10, '\0');
    PutBits(Bytes, 0, Significand, 8);
    PutBits(Bytes, 8, SignAndExponent, 2);
    return Bytes;
}

long double BytesToExtended(const QByteArray& Bytes)
{
    if (Bytes.size() != 10)
        throw Exception(QStringLiteral("An extended value needs 10 bytes, not %1")
                            .arg(Bytes.size()));
    const uint64_t Significand = GetBits(Bytes, 0, 8);
    const uint64_t SignAndExponent = GetBits(Bytes, 8, 2);
    const bool Negative = (SignAndExponent & 0x8000u) != 0;
    const int Exponent = int(SignAndExponent & 0x7FFFu);
    long double Magnitude = 0;
    if (Exponent == ExtendedMaxExponent) {
        Magnitude = (Significand & ~IntegerBit) == 0
                        ? std::numeric_limits<long double>::infinity()
                        : std::numeric_limits<long double>::quiet_NaN();
    } else {
        const int Scale = Exponent == 0 ? -DenormalShift : Exponent - ExtendedBias - 63;
        Magnitude = std::ldexp(static_cast<long double>(Significand), Scale);
    }
    return Negative ? -Magnitude : Magnitude;
}

TPoint FirstStartPosition(const TSize& MainWindow, const TSize& Form)
{
    return TPoint{std::max((MainWindow.cx - Form.cx) / 2, 0),
                  std::max((MainWindow.cy - Form.cy) / 2, 0)};
}

TBounds KeepOnMonitor(const TBounds& Bounds, const TSize& Monitor, bool OnMonitor0)
{
    if (!OnMonitor0)
        return Bounds;
    TBounds Result = Bounds;
    const int HalfWidth = Bounds.Width / 2;
    const int HalfHeight = Bounds.Height / 2;
    if (Result.Left + Result.Width < HalfWidth)
        Result.Left = 0;
    if (Result.Top + Result.Height < HalfHeight)
        Result.Top = 0;
    if (Result.Left > Monitor.cx - HalfWidth)
        Result.Left = Monitor.cx - Result.Width;
    if (Result.Top > Monitor.cy - HalfHeight)
        Result.Top = Monitor.cy - Result.Height;
    return Result;
}

// ---------------------------------------------------------------------------------------------
// TAppRegistry

namespace {

TAppRegistry*& DefaultInstance()
{
    static TAppRegistry* Instance = nullptr;
    return Instance;
}

QPointer<QWidget>& MainWindow()
{
    static QPointer<QWidget> Window;
    return Window;
}

// Blanks at both ends go; a non-empty key path ends with "\".
QString WithTrailingDelimiter(const QString& Value)
{
    QString Path = TrimControl(Value);
    if (!Path.isEmpty() && !Path.endsWith(KeyDelimiter))
        Path += KeyDelimiter;
    return Path;
}

int MonitorIndex(const QWidget* Form)
{
    return std::max<int>(QGuiApplication::screens().indexOf(Form->screen()), 0);
}

bool IsOnMonitor0(const QWidget* Form)
{
    const QList<QScreen*> Screens = QGuiApplication::screens();
    return !Screens.isEmpty() && Form->screen() == Screens.first();
}

// The frame position and size of the form as a normal window, also while maximised.
TBounds NormalBounds(const QWidget* Form)
{
    const bool Normal = !(Form->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized |
                                                 Qt::WindowFullScreen));
    const QRect NormalGeometry = Form->normalGeometry();
    if (Normal || !NormalGeometry.isValid())
        return TBounds{Form->x(), Form->y(), Form->width(), Form->height()};
    const QPoint FrameOffset = Form->geometry().topLeft() - Form->pos();
    const QPoint FramePos = NormalGeometry.topLeft() - FrameOffset;
    return TBounds{FramePos.x(), FramePos.y(), NormalGeometry.width(), NormalGeometry.height()};
}

} // namespace

TAppRegistry::TAppRegistry(QObject* AOwner) : QObject(AOwner), FReg(std::make_unique<TRegIniFile>())
{
    if (!DefaultInstance())
        DefaultInstance() = this;
}

TAppRegistry::~TAppRegistry()
{
    FReg->CloseKey(); // the registry object writes what is pending when it goes
    if (DefaultInstance() == this)
        DefaultInstance() = nullptr;
}

TAppRegistry* TAppRegistry::DefaultRegistry()
{
    return DefaultInstance();
}

void TAppRegistry::SetApplicationMainWindow(QWidget* Window)
{
    MainWindow() = Window;
}

QWidget* TAppRegistry::ApplicationMainWindow()
{
    return MainWindow();
}

void TAppRegistry::SetCompanyKey(const QString& Value)
{
    QString Path = WithTrailingDelimiter(Value);
    if (Path.isEmpty())
        Path = KeyDelimiter;
    if (!Path.startsWith(KeyDelimiter))
        Path.prepend(KeyDelimiter);
    if (Path.compare(FCompanyKey, Qt::CaseInsensitive) == 0)
        return;
    FCompanyKey = Path;
    if (!FLoading)
        FReg->OpenKey(ApplicationPath(), true);
}

void TAppRegistry::SetApplicationKey(const QString& Value)
{
    QString Path = WithTrailingDelimiter(Value);
    if (Path.startsWith(KeyDelimiter))
        Path.remove(0, 1);
    if (Path.compare(FApplicationKey, Qt::CaseInsensitive) == 0)
        return;
    FApplicationKey = Path;
    if (!FLoading)
        FReg->OpenKey(ApplicationPath(), true);
}

void TAppRegistry::Loaded()
{
    FLoading = false;
    FReg->SetRootKey(FInitialRoot);
    FReg->OpenKey(ApplicationPath(), false);
}

TRegIniFile* TAppRegistry::Registry()
{
    FReg->OpenKey(ApplicationPath(), true);
    return FReg.get();
}

void TAppRegistry::Restore()
{
    FReg->SetRootKey(FInitialRoot);
    QString Path = ApplicationPath();
    while (Path.startsWith(KeyDelimiter))
        Path.remove(0, 1);
    FReg->OpenKey(KeyDelimiter + Path, true);
}

void TAppRegistry::RemoveApplicationKey()
{
    FReg->DeleteKey(ApplicationPath());
}

void TAppRegistry::RemoveCompanyKey()
{
    if (!FReg->OpenKey(FCompanyKey, false))
        return;
    FReg->DeleteKey(FApplicationKey);
    if (!FReg->HasSubKeys())
        FReg->DeleteKey(FCompanyKey);
    FReg->CloseKey();
}

void TAppRegistry::WriteFloat(const QString& Section, const QString& Ident, long double Value)
{
    if (!FReg->OpenKey(ApplicationPath() + Section, true))
        RaiseCreateError(Section);
    FReg->WriteBinaryData(Ident, ExtendedToBytes(Value));
}

long double TAppRegistry::ReadFloat(const QString& Section, const QString& Ident,
                                    long double Default)
{
    if (!FReg->OpenKey(ApplicationPath() + Section, false) || !FReg->ValueExists(Ident))
        return Default;
    const QByteArray Bytes = FReg->ReadBinaryData(Ident);
    if (Bytes.size() != 10)
        RaiseReadError(Ident);
    return BytesToExtended(Bytes);
}

void TAppRegistry::WriteRect(const QString& Section, const QString& Ident, const TRect& Rect)
{
    if (!FReg->OpenKey(ApplicationPath() + Section, true))
        RaiseCreateError(Section);
    FReg->WriteString(QString(), Ident,
                      QStringLiteral("%1, %2, %3, %4")
                          .arg(Rect.Left)
                          .arg(Rect.Top)
                          .arg(Rect.Right)
                          .arg(Rect.Bottom));
}

bool TAppRegistry::ReadRect(const QString& Section, const QString& Ident, TRect& Rect)
{
    if (!FReg->OpenKey(ApplicationPath() + Section, false) || !FReg->ValueExists(Ident))
        return false;
    const QString Text = FReg->ReadString(QString(), Ident, QString());
    // A text with fewer than four fields gives its last field to the members that remain.
    int Pos = 1;
    QString Token;
    for (int* Field : {&Rect.Left, &Rect.Top, &Rect.Right, &Rect.Bottom}) {
        NextToken(Text, Pos, QStringLiteral(","), Token);
        *Field = StrToInt(Token);
    }
    return true;
}

bool TAppRegistry::KeyExists(const QString& AKey)
{
    return FReg->OpenKey(ApplicationPath() + AKey, false);
}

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

void TAppRegistry::LoadPlacement(QWidget* Form, const QString& Key,
                                 TPlacementOptions PlacementOptions)
{
    const QString Name = PlacementKey(Form, Key);
    TRegIniFile* Reg = Registry();
    if (!Reg->KeyExists(Name)) {
        const QWidget* Main = ApplicationMainWindow();
        if (Main && Form != Main) {
            const TPoint Pos = FirstStartPosition(TSize{Main->width(), Main->height()},
                                                  TSize{Form->width(), Form->height()});
            Form->move(Pos.X, Pos.Y);
        }
        return;
    }
    if (!Reg->OpenKey(Name, false))
        return;
    TBounds Bounds{Form->x(), Form->y(), Form->width(), Form->height()};
    if (PlacementOptions.contains(poPosition)) {
        Bounds.Left = Reg->ReadInteger(QString(), QStringLiteral("Left"), Bounds.Left);
        Bounds.Top = Reg->ReadInteger(QString(), QStringLiteral("Top"), Bounds.Top);
    }
    if (PlacementOptions.contains(poSize)) {
        Bounds.Width = Reg->ReadInteger(QString(), QStringLiteral("Width"), Bounds.Width);
        Bounds.Height = Reg->ReadInteger(QString(), QStringLiteral("Height"), Bounds.Height);
    }
    const QRect Monitor = Form->screen() ? Form->screen()->geometry() : QRect();
    Bounds = KeepOnMonitor(Bounds, TSize{Monitor.width(), Monitor.height()}, IsOnMonitor0(Form));
    Form->move(Bounds.Left, Bounds.Top);
    Form->resize(Bounds.Width, Bounds.Height);
    Reg->CloseKey();
}
