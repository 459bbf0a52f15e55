/*
 * Stores floats and rectangles as registry values and keeps one registry object pointed at the
 * company key plus the application key. The float and rectangle methods share that object's
 * current key: they open the key they need, read or write by value name, and leave it open. The
 * key setters only store text until Loaded() has run; afterwards they open the new path at once.
 */
#include "settings/RegFns.h"

#include "core/Exception.h"
#include "settings/StrFns.h"

#include <QPointer>
#include <QWidget>
#include <cmath>
#include <limits>

namespace {

const QChar KeyDelimiter = u'\\';

// Blanks may stand before the number; anything else that is not a decimal integer raises the
// conversion error.
int StrToInt(const QString& Text)
{
    qsizetype Start = 0;
    // WriteRect puts a blank after each comma, so a field arrives here as " 20". A blank after the
    // number still raises the error.
    while (Start < Text.size() && Text[Start].unicode() <= 0x20)
        ++Start;
    int Value = 0;
    if (!ParseDecimal(QStringView(Text).sliced(Start), Value))
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return Value;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Free functions

bool NextToken(const QString& S, int& Pos, const QString& Delimiters, QString& Token)
{
    // Size plus one is still a valid start: it yields the empty field after a final delimiter.
    // "1," gives "1" with Pos 3, then "" with Pos 4, then false.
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

// Writes the lowest byte first by shifting, so the host's byte order has no effect. Bytes must
// already be long enough.
void PutBits(QByteArray& Bytes, int Offset, uint64_t Bits, int Count)
{
    for (int I = 0; I < Count; ++I)
        Bytes[Offset + I] = char((Bits >> (8 * I)) & 0xFF);
}

uint64_t GetBits(const QByteArray& Bytes, int Offset, int Count)
{
    uint64_t Bits = 0;
    // The step through uint8_t keeps a byte of 0x80 or more from being sign-extended over the
    // higher bits.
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
        // The format's significand lies in [1, 2), frexp's fraction in [0.5, 1), hence the minus
        // one. For 1.0 frexp gives 0.5 and 1, so the field is 16383 and the significand 0.5 * 2^64
        // = 2^63, the integer bit alone.
        Exponent = BinaryExponent - 1 + ExtendedBias;
        if (Exponent >= ExtendedMaxExponent) { // only where long double is wider than x87
            Significand = IntegerBit;
            Exponent = ExtendedMaxExponent;
        } else if (Exponent > 0) {
            Significand = uint64_t(std::ldexp(Fraction, 64));
        } else {
            // For 2^-16445, the smallest denormal, frexp gives 0.5 and -16444; the shift is then 1
            // and the significand 1.
            Significand = uint64_t(std::ldexp(Fraction, BinaryExponent + DenormalShift));
            Exponent = 0;
        }
    }
    // signbit also sees the sign of -0.0, which a comparison with zero would miss.
    const uint64_t SignAndExponent = (std::signbit(Value) ? 0x8000u : 0u) | uint64_t(Exponent);
    QByteArray Bytes(10, '\0');
    PutBits(Bytes, 0, Significand, 8);
    PutBits(Bytes, 8, SignAndExponent, 2);
    return Bytes;
}

long double BytesToExtended(const QByteArray& Bytes)
{
    if (Bytes.size() != 10)
        throw Exception(
            QStringLiteral("An extended value needs 10 bytes, not %1").arg(Bytes.size()));
    const uint64_t Significand = GetBits(Bytes, 0, 8);
    const uint64_t SignAndExponent = GetBits(Bytes, 8, 2);
    const bool Negative = (SignAndExponent & 0x8000u) != 0;
    const int Exponent = int(SignAndExponent & 0x7FFFu);
    long double Magnitude = 0;
    if (Exponent == ExtendedMaxExponent) {
        // The integer bit is left out of the test, so infinity is recognised with or without it;
        // another bit set means NaN.
        Magnitude = (Significand & ~IntegerBit) == 0
                        ? std::numeric_limits<long double>::infinity()
                        : std::numeric_limits<long double>::quiet_NaN();
    } else {
        // The significand is taken as a whole number, so its 63 fraction bits come off the
        // exponent: 1.0 is 2^63 scaled by 16383 - 16383 - 63 = -63.
        const int Scale = Exponent == 0 ? -DenormalShift : Exponent - ExtendedBias - 63;
        Magnitude = std::ldexp(static_cast<long double>(Significand), Scale);
    }
    return Negative ? -Magnitude : Magnitude;
}

// ---------------------------------------------------------------------------------------------
// TAppRegistry

namespace {

TAppRegistry*& DefaultInstance()
{
    static TAppRegistry* Instance = nullptr;
    return Instance;
}

// QPointer turns null when the widget is destroyed, so no dangling window is handed out.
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

} // namespace

TAppRegistry::TAppRegistry(QObject* AOwner) : QObject(AOwner), FReg(std::make_unique<TRegIniFile>())
{
    if (!DefaultInstance())
        DefaultInstance() = this;
}

TAppRegistry::~TAppRegistry()
{
    FReg->CloseKey(); // the registry object writes what is pending when it goes
    // Another live instance is not promoted: DefaultRegistry() gives nullptr until a new one is
    // constructed.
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
    // Key lookup ignores case, so a path differing only in case names the same key and the earlier
    // spelling stays.
    if (Path.compare(FCompanyKey, Qt::CaseInsensitive) == 0)
        return;
    FCompanyKey = Path;
    // Creates the key at once below the new company key, with the application key held at that
    // moment. Changing both keys after Loaded() therefore creates the mixed path too.
    if (!FLoading)
        FReg->OpenKey(ApplicationPath(), true);
}

void TAppRegistry::SetApplicationKey(const QString& Value)
{
    QString Path = WithTrailingDelimiter(Value);
    // RemoveCompanyKey deletes this path relative to the company key; a leading "\" would make it
    // start at the hive instead.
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
    // The hive comes first because a path beginning with "\" is resolved in the root key set at
    // that moment.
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
    // The initial company key has no leading "\", and such a path would open below the current
    // key. Stripping and adding one makes both forms start at the hive.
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
    // Makes the company key current, which both the relative deletion and HasSubKeys depend on.
    if (!FReg->OpenKey(FCompanyKey, false))
        return;
    FReg->DeleteKey(FApplicationKey);
    // Only subkeys count: values directly in the company key are deleted with it.
    if (!FReg->HasSubKeys())
        FReg->DeleteKey(FCompanyKey);
    FReg->CloseKey();
}

void TAppRegistry::WriteFloat(const QString& Section, const QString& Ident, long double Value)
{
    // Creation fails when a name in the path contains "/", which separates groups in the settings
    // file.
    if (!FReg->OpenKey(ApplicationPath() + Section, true))
        RaiseCreateError(Section);
    FReg->WriteBinaryData(Ident, ExtendedToBytes(Value));
}

long double TAppRegistry::ReadFloat(const QString& Section, const QString& Ident,
                                    long double Default)
{
    // The order matters: after a failed OpenKey the previous key is still current, and ValueExists
    // would search there.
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
    // Declared outside the loop because NextToken leaves it unchanged at the end of the text: "10,
    // 20" gives Left 10, then 20 for Top, Right and Bottom. Fields past the fourth are ignored.
    QString Token;
    for (int* Field : {&Rect.Left, &Rect.Top, &Rect.Right, &Rect.Bottom}) {
        NextToken(Text, Pos, QStringLiteral(","), Token);
        *Field = StrToInt(Token);
    }
    return true;
}

bool TAppRegistry::KeyExists(const QString& AKey)
{
    // On success AKey becomes the current key of the shared registry object; on failure the
    // current key stays.
    return FReg->OpenKey(ApplicationPath() + AKey, false);
}
