/*
 * These tests drive TAppRegistry through its life: construct it, choose the hive and the two key
 * parts, then call Loaded or Restore, after which Registry() hands out a TRegIniFile standing at
 * the joined company and application key. Results are checked from three sides: through the
 * instance itself, through a separate TRegIniFile probe, and through the settings file read after
 * the instance is destroyed. The ExtendedFormat tests cover the conversion between long double and
 * the ten-byte layout that the float tests then find in the store. The last tests cover
 * rectangles, which are stored as text and parsed field by field.
 */
#include "settings/RegFns.h"

#include "SettingsFixture.h"
#include "tests/TestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

namespace {

// An application registry set up the way the main window sets up its own.
std::unique_ptr<TAppRegistry> MorvaneRegistry()
{
    // The hive and both key parts are set before Loaded because, once loaded, a key setter opens
    // its new path at once. In this order no half-built path such as the new company with the
    // default application is ever created.
    auto App = std::make_unique<TAppRegistry>(nullptr);
    App->SetInitialRoot(rkCurrentUser);
    App->SetCompanyKey("\\Software\\Veltrix\\");
    App->SetApplicationKey("Morvane\\");
    App->Loaded();
    return App;
}

QByteArray Bytes(std::initializer_list<int> Values)
{
    // The values come in as int so that bytes above 0x7F, such as 0x80, can stand in a braced list
    // without a narrowing error. The cast then keeps the low eight bits.
    QByteArray Result;
    for (const int Value : Values)
        Result.append(char(Value));
    return Result;
}

} // namespace

using AppRegistryTest = SettingsTest;

TEST_F(AppRegistryTest, FirstInstanceIsTheDefaultUntilItGoes)
{
    // The default instance is state shared by the whole process, so this precondition holds only
    // if earlier tests destroyed their instances.
    ASSERT_EQ(TAppRegistry::DefaultRegistry(), nullptr);
    auto First = std::make_unique<TAppRegistry>(nullptr);
    EXPECT_EQ(TAppRegistry::DefaultRegistry(), First.get());
    auto Second = std::make_unique<TAppRegistry>(nullptr);
    EXPECT_EQ(TAppRegistry::DefaultRegistry(), First.get());
    // Destroying an instance that is not the default must leave the default pointer alone.
    Second.reset();
    EXPECT_EQ(TAppRegistry::DefaultRegistry(), First.get());
    First.reset();
    EXPECT_EQ(TAppRegistry::DefaultRegistry(), nullptr);
    // Once the slot is empty again, the next instance constructed takes it, so the default is not
    // a one-time choice.
    auto Third = std::make_unique<TAppRegistry>(nullptr);
    EXPECT_EQ(TAppRegistry::DefaultRegistry(), Third.get());
}

TEST_F(AppRegistryTest, NewInstanceHasTheDefaultKeys)
{
    TAppRegistry App(nullptr);
    EXPECT_EQ(App.InitialRoot(), rkCurrentUser);
    EXPECT_EQ(App.CompanyKey(), "Software\\");
    EXPECT_EQ(App.ApplicationKey(), "Application\\");
}

TEST_F(AppRegistryTest, KeySettersNormaliseThePath)
{
    // Each input goes through both setters, which differ only at the front: the company key gains
    // a leading backslash and the application key loses it. Both end in one backslash, except that
    // an application key with nothing left stays empty.
    struct Case
    {
        QString input;
        QString company;
        QString application;
    };
    // Spaces and control characters are cut from both ends, but the no-break space 0xA0 is kept,
    // which QString::trimmed would remove. In the third input the hex escape ends only because M
    // is not a hex digit; a name starting with A to F would be swallowed by it.
    for (const Case& c :
         {Case{"Software\\Veltrix", "\\Software\\Veltrix\\", "Software\\Veltrix\\"},
          {"  \\Software\\Veltrix\\  ", "\\Software\\Veltrix\\", "Software\\Veltrix\\"},
          {"\t\x01Morvane\n", "\\Morvane\\", "Morvane\\"},
          {"\\Morvane", "\\Morvane\\", "Morvane\\"},
          {"Morvane", "\\Morvane\\", "Morvane\\"},
          {QString(QChar(0xA0)) + "X", "\\" + QString(QChar(0xA0)) + "X\\",
           QString(QChar(0xA0)) + "X\\"},
          {"", "\\", ""},
          {" \\ ", "\\", ""}}) {
        SCOPED_TRACE(c.input.toStdString());
        // A fresh instance per case keeps an earlier key from influencing the next one, since
        // setters ignore a key that differs from the current one only in case.
        TAppRegistry App(nullptr);
        App.SetCompanyKey(c.input);
        App.SetApplicationKey(c.input);
        EXPECT_EQ(App.CompanyKey(), c.company);
        EXPECT_EQ(App.ApplicationKey(), c.application);
    }
}

TEST_F(AppRegistryTest, KeySettersOpenTheApplicationKeyOnlyOnceLoaded)
{
    TAppRegistry App(nullptr);
    App.SetCompanyKey("\\Software\\Veltrix\\"); // still "Application\" below: must not appear
    App.SetApplicationKey("Morvane\\");
    App.Loaded();
    TRegIniFile Probe;
    EXPECT_FALSE(Probe.KeyExists("\\Software"));

    // After Loaded the same setter takes effect immediately and creates the key, with no call to
    // Registry() in between.
    App.SetApplicationKey("Other");
    EXPECT_TRUE(Probe.KeyExists("\\Software\\Veltrix\\Other"));
    App.SetApplicationKey("Morvane");
    // CurrentPath is given without the outer backslashes that the stored key parts carry.
    EXPECT_EQ(App.Registry()->CurrentPath(), "Software\\Veltrix\\Morvane");
}

TEST_F(AppRegistryTest, SameKeyInOtherCaseChangesNothing)
{
    auto App = MorvaneRegistry();
    TRegIniFile* Reg = App->Registry();
    // With the key closed, any opening done by the setters below would show up as a current key.
    // The check has to use the saved Reg, because calling App->Registry() would itself go back to
    // the application key.
    Reg->CloseKey();
    App->SetCompanyKey("\\SOFTWARE\\VELTRIX\\");
    App->SetApplicationKey("\\morvane");
    EXPECT_EQ(App->CompanyKey(), "\\Software\\Veltrix\\");
    EXPECT_EQ(App->ApplicationKey(), "Morvane\\");
    EXPECT_FALSE(Reg->HasCurrentKey()); // no key was opened
}

TEST_F(AppRegistryTest, LoadedSelectsTheHiveAndCreatesNothing)
{
    // Each hive other than the current user's has its own file, named after the application with
    // the hive as suffix.
    const QString UsersFile = ConfigPath() + "/Veltrix/Morvane-Users.conf";
    const auto Make = [] {
        auto App = std::make_unique<TAppRegistry>(nullptr);
        App->SetInitialRoot(rkUsers);
        App->SetCompanyKey("\\Software\\Veltrix\\");
        App->SetApplicationKey("Morvane\\");
        App->Loaded();
        return App;
    };
    // The instance is created and destroyed at once, so the file is examined after everything
    // Loaded could have caused.
    Make().reset();
    EXPECT_TRUE(StoredKeys(UsersFile).isEmpty()) << StoredKeys(UsersFile).join(' ').toStdString();
    // The temporary pointer lives to the end of this statement, so the write goes to a live
    // instance, which is destroyed before the file is read on the next line.
    Make()->Registry()->WriteString("", "Here", "yes");
    EXPECT_EQ(Stored(UsersFile, "Software/Veltrix/Morvane/Here"), QString("yes"));
    // Without a file argument the helper looks at the current user's store, which must not receive
    // anything meant for another hive.
    EXPECT_TRUE(StoredKeys().isEmpty());
}

TEST_F(AppRegistryTest, RegistryStandsAtTheApplicationKeyOnEveryRead)
{
    auto App = MorvaneRegistry();
    TRegIniFile* Reg = App->Registry();
    // Reg is the registry that App shares with its callers, so a caller can move it away. Reading
    // App->Registry() again brings it back, and relative sections such as "Options" then land in
    // the right place.
    Reg->OpenKey("\\Elsewhere", true);
    EXPECT_EQ(App->Registry()->CurrentPath(), "Software\\Veltrix\\Morvane");
    App->Registry()->WriteInteger("Options", "Speed", 10);
    App.reset();
    EXPECT_EQ(Stored("Software/Veltrix/Morvane/Options/Speed"), QString("10"));
}

TEST_F(AppRegistryTest, BadRootKeyValueFromLoadedAndRestore)
{
    TAppRegistry App(nullptr);
    // The setter accepts a value outside the enumeration without complaint; the error comes only
    // when the hive is actually selected, and a failed Loaded does not keep Restore from reporting
    // it too.
    App.SetInitialRoot(TRootKey(9));
    EXPECT_TRUE(RaisesMessage([&] { App.Loaded(); }, "Bad root key value"));
    EXPECT_TRUE(RaisesMessage([&] { App.Restore(); }, "Bad root key value"));
}

TEST_F(AppRegistryTest, RestoreOpensTheApplicationKeyInTheChosenHive)
{
    {
        // Restore is called without Loaded and must do the whole job itself: select the hive and
        // open the key. The block ends the instance before its file is read.
        TAppRegistry App(nullptr);
        App.SetInitialRoot(rkLocalMachine);
        App.SetCompanyKey("Software\\Veltrix");
        App.SetApplicationKey("Morvane");
        App.Restore();
        EXPECT_EQ(App.Registry()->CurrentPath(), "Software\\Veltrix\\Morvane");
        App.Registry()->WriteString("", "Here", "yes");
    }
    EXPECT_EQ(Stored(ConfigPath() + "/Veltrix/Morvane-LocalMachine.conf",
                     "Software/Veltrix/Morvane/Here"),
              QString("yes"));
    EXPECT_TRUE(StoredKeys().isEmpty());
}

TEST_F(AppRegistryTest, RemoveApplicationKeyTakesEverythingBelowIt)
{
    auto App = MorvaneRegistry();
    // Writing into a subsection gives the key a child, so the removal has to handle a key that is
    // not empty.
    App->Registry()->WriteInteger("Options", "Speed", 1);
    App->RemoveApplicationKey();
    TRegIniFile Probe;
    EXPECT_FALSE(Probe.KeyExists("\\Software\\Veltrix\\Morvane"));
    EXPECT_TRUE(Probe.KeyExists("\\Software\\Veltrix"));
}

TEST_F(AppRegistryTest, RemoveCompanyKeyOnlyWhenNoOtherApplicationIsLeft)
{
    auto App = MorvaneRegistry();
    App->Registry()->WriteInteger("Options", "Speed", 1);
    TRegIniFile Probe;
    // A second application under the same company is what must hold back the removal of the
    // company key. The application's own key goes either way.
    ASSERT_TRUE(Probe.OpenKey("\\Software\\Veltrix\\Sibling", true));

    App->RemoveCompanyKey();
    EXPECT_FALSE(Probe.KeyExists("\\Software\\Veltrix\\Morvane"));
    EXPECT_TRUE(Probe.KeyExists("\\Software\\Veltrix\\Sibling"));

    ASSERT_TRUE(Probe.DeleteKey("\\Software\\Veltrix\\Sibling"));
    // Called for its effect and not its result: it puts the registry back at the application key,
    // which the first removal deleted.
    App->Registry();
    App->RemoveCompanyKey();
    EXPECT_FALSE(Probe.KeyExists("\\Software\\Veltrix"));
    // The removal ends at the company key and leaves its parent in place.
    EXPECT_TRUE(Probe.KeyExists("\\Software"));
}

TEST_F(AppRegistryTest, KeyExistsLooksBelowTheApplicationKeyAndStandsThere)
{
    auto App = MorvaneRegistry();
    TRegIniFile* Reg = App->Registry();
    Reg->WriteInteger("Options", "Speed", 1);
    // A failed lookup leaves the registry at the application key, while a successful one leaves it
    // inside the key it found. Callers that go on using the registry have to reckon with that
    // move.
    EXPECT_FALSE(App->KeyExists("Missing"));
    EXPECT_EQ(Reg->CurrentPath(), "Software\\Veltrix\\Morvane");
    EXPECT_TRUE(App->KeyExists("Options"));
    EXPECT_EQ(Reg->CurrentPath(), "Software\\Veltrix\\Morvane\\Options");
}

TEST(ExtendedFormat, KnownValuesHaveTheX87Bytes)
{
    // The layout is little-endian: eight significand bytes with an explicit leading one bit, then
    // two bytes holding the sign and an exponent biased by 16383. For example, -2.5 is -1.25 *
    // 2^1, so the significand starts with 0xA0 and the last two bytes are 0x4000 plus the sign
    // bit, 0xC000, stored as 00 C0.
    const long double Inf = std::numeric_limits<long double>::infinity();
    struct Case
    {
        long double value;
        QByteArray bytes;
    };
    for (const Case& c : {
             Case{1.0L, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})},
             {-2.5L, Bytes({0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0})},
             {0.75L, Bytes({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFE, 0x3F})},
             {1024.0L + 1.0L / 1024, Bytes({0, 0, 0, 0, 0, 0x08, 0x00, 0x80, 0x09, 0x40})},
             {0.0L, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
             {-0.0L, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80})},
             {Inf, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F})},
             {-Inf, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF})},
         }) {
        SCOPED_TRACE(double(c.value));
        EXPECT_EQ(ExtendedToBytes(c.value).toHex(' '), c.bytes.toHex(' '));
        const long double Back = BytesToExtended(c.bytes);
        EXPECT_EQ(Back, c.value);
        // Comparing values cannot tell -0.0 from 0.0, so the sign is checked separately.
        EXPECT_EQ(std::signbit(Back), std::signbit(c.value));
    }
}

TEST(ExtendedFormat, ExtremesOfTheX87Range)
{
    // Where long double is no wider than double, these powers of two would underflow to zero or
    // overflow. Wider formats than x87 may run the test, as they hold all of these values.
    if constexpr (std::numeric_limits<long double>::max_exponent < 16384)
        GTEST_SKIP() << "long double cannot hold the x87 range here";
    // With a zero exponent field the scale is fixed at 2^-16382 and the leading bit is clear, so
    // the lowest of the 64 bits is worth 2^(-16382 - 63) = 2^-16445.
    const QByteArray SmallestDenormal = Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const QByteArray LargestDenormal =
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0});
    const QByteArray SmallestNormal = Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00});
    const QByteArray Largest = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F});
    const long double TwoToMinus16382 = std::ldexp(1.0L, -16382);
    EXPECT_EQ(BytesToExtended(SmallestDenormal), std::ldexp(1.0L, -16445));
    EXPECT_EQ(BytesToExtended(SmallestNormal), TwoToMinus16382);
    EXPECT_EQ(BytesToExtended(LargestDenormal),
              TwoToMinus16382 - std::ldexp(1.0L, -16445)); // exact with 64 significant bits
    for (const QByteArray& Pattern : {SmallestDenormal, LargestDenormal, SmallestNormal, Largest})
        EXPECT_EQ(ExtendedToBytes(BytesToExtended(Pattern)).toHex(' '), Pattern.toHex(' '));
    // The largest value is (1 - 2^-64) * 2^16384. Both sides are halved because 2^16384 itself is
    // out of range.
    EXPECT_EQ(BytesToExtended(Largest) * 0.5L, std::ldexp(1.0L - std::ldexp(1.0L, -64), 16383));
}

TEST(ExtendedFormat, NotANumberStaysNotANumber)
{
    // This local variable hides the helper function of the same name, hence the ::Bytes further
    // down.
    const QByteArray Bytes = ExtendedToBytes(std::numeric_limits<long double>::quiet_NaN());
    EXPECT_EQ(uint8_t(Bytes[8]), 0xFF);
    // The sign bit is masked out because a NaN may carry either sign.
    EXPECT_EQ(uint8_t(Bytes[9]) & 0x7F, 0x7F);
    EXPECT_TRUE(std::isnan(BytesToExtended(Bytes)));
    // This pattern differs from infinity in the lowest significand bit alone, so the reader must
    // look at the whole significand and not just the exponent.
    EXPECT_TRUE(std::isnan(BytesToExtended(::Bytes({1, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}))));
}

// Where long double is the x87 format itself, its memory must match the portable conversion.
TEST(ExtendedFormat, MatchesTheMemoryOfAnX87LongDouble)
{
    // The test copies raw memory, so it needs exactly this format: a wider long double has other
    // bytes, and one of eight bytes would be read past its end.
    if constexpr (std::numeric_limits<long double>::digits != 64 ||
                  std::numeric_limits<long double>::max_exponent != 16384)
        GTEST_SKIP() << "long double is not the x87 format here";
    std::mt19937_64 Random(20260101);
    // The range runs past the smallest denormal, 2^-16445, so normal values, denormals and zeros
    // are all covered. The upper end stays finite because the fraction is below 1.
    std::uniform_int_distribution<int> Exponent(-16460, 16383);
    for (int I = 0; I < 20000; ++I) {
        // A 64-bit integer fits the 64-bit significand exactly, so scaling it into the range from
        // 0 up to 1 loses nothing.
        const long double Fraction = std::ldexp(static_cast<long double>(Random()), -64);
        const long double Value = (I % 2 ? -1 : 1) * std::ldexp(Fraction, Exponent(Random));
        QByteArray Memory(10, '\0');
        // Only ten bytes carry the value; the rest of a long double is padding with unspecified
        // content.
        std::memcpy(Memory.data(), &Value, 10);
        ASSERT_EQ(ExtendedToBytes(Value).toHex(' '), Memory.toHex(' ')) << double(Value);
        ASSERT_EQ(BytesToExtended(Memory), Value);
    }
}

TEST_F(AppRegistryTest, FloatIsStoredAsTenBytesBelowTheApplicationKey)
{
    {
        auto App = MorvaneRegistry();
        App->WriteFloat("Film", "Ratio", -2.5L);
        // The float went into the section "Film", so the same name directly in the application key
        // is still absent and gives the default.
        EXPECT_EQ(App->Registry()->ReadInteger("", "Ratio", 0), 0); // a different key
        App->WriteFloat("Film", "Pi", 3.14159265358979323846264L);
    }
    EXPECT_EQ(Stored("Software/Veltrix/Morvane/Film/Ratio"),
              QVariant(Bytes({0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0})));
    // A new instance reads the values back, so they must have come through the store.
    auto App = MorvaneRegistry();
    EXPECT_EQ(App->ReadFloat("Film", "Ratio", 7), -2.5L);
    EXPECT_EQ(App->ReadFloat("Film", "Pi", 7), 3.14159265358979323846264L);
    EXPECT_EQ(App->ReadFloat("Film", "Missing", 7), 7);
}

TEST_F(AppRegistryTest, ReadFloatOfAMissingSectionGivesTheDefaultAndCreatesNothing)
{
    {
        auto App = MorvaneRegistry();
        EXPECT_EQ(App->ReadFloat("Nowhere", "Value", 1.5L), 1.5L);
    }
    // Looking up a value in a section that does not exist must not create that section as a side
    // effect.
    EXPECT_TRUE(StoredKeys().isEmpty()) << StoredKeys().join(' ').toStdString();
}

TEST_F(AppRegistryTest, ReadFloatRefusesTextAndOtherSizes)
{
    auto App = MorvaneRegistry();
    TRegIniFile* Reg = App->Registry();
    Reg->WriteString("Film", "Text", "1.5");
    // WriteBinaryData takes only a value name and writes to the current key, so the registry must
    // stand in "Film" first. Otherwise ReadFloat would find no "Short" there and return the
    // default instead of raising.
    ASSERT_TRUE(Reg->OpenKey("Film", false));
    Reg->WriteBinaryData("Short", Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF}));
    EXPECT_TRUE(
        RaisesMessage([&] { App->ReadFloat("Film", "Text", 0); }, "Invalid data type for 'Text'"));
    EXPECT_TRUE(RaisesMessage([&] { App->ReadFloat("Film", "Short", 0); },
                              "Invalid data type for 'Short'"));
}

TEST_F(AppRegistryTest, RectIsStoredAsText)
{
    {
        auto App = MorvaneRegistry();
        App->WriteRect("View", "Selection", TRect{1, 2, 3, 4});
        App->WriteRect("View", "Negative", TRect{-1, -20, 300, -4000});
    }
    EXPECT_EQ(Stored("Software/Veltrix/Morvane/View/Selection"), QString("1, 2, 3, 4"));
    EXPECT_EQ(Stored("Software/Veltrix/Morvane/View/Negative"), QString("-1, -20, 300, -4000"));
}

TEST_F(AppRegistryTest, ReadRectTakesFourFieldsInOrder)
{
    // The file is written before the registry is created, so its values are there when it is
    // opened. The unquoted entry matters because QSettings parses bare commas as a string list,
    // which ReadRect must accept just like text.
    WriteUserFile("[Software]\n"
                  "Veltrix\\Morvane\\View\\Tight=\"10,20,30,40\"\n"
                  "Veltrix\\Morvane\\View\\Spaced=\"10, 20, 30, 40\"\n"
                  "Veltrix\\Morvane\\View\\Unquoted=10, 20, 30, 40\n"
                  "Veltrix\\Morvane\\View\\Negative=\"-1, -2, -3, -4\"\n"
                  "Veltrix\\Morvane\\View\\Short=\"1, 2\"\n");
    auto App = MorvaneRegistry();
    struct Case
    {
        const char* ident;
        TRect rect;
    };
    // When fields run out, the last one is repeated: "1, 2" gives 1, 2, 2, 2.
    for (const Case c : {Case{"Tight", {10, 20, 30, 40}},
                         {"Spaced", {10, 20, 30, 40}},
                         {"Unquoted", {10, 20, 30, 40}},
                         {"Negative", {-1, -2, -3, -4}},
                         {"Short", {1, 2, 2, 2}}}) {
        SCOPED_TRACE(c.ident);
        // The nines appear in no expected result, so a field that ReadRect failed to set would be
        // noticed.
        TRect Rect{9, 9, 9, 9};
        EXPECT_TRUE(App->ReadRect("View", c.ident, Rect));
        EXPECT_EQ(Rect, c.rect);
    }
}

TEST_F(AppRegistryTest, ReadRectOfNothingStoredLeavesTheRect)
{
    auto App = MorvaneRegistry();
    // With this value stored, the first pair tests a missing name in an existing section and the
    // second an existing name in a missing section.
    App->WriteRect("View", "Other", TRect{1, 2, 3, 4});
    for (const auto& [Section, Ident] : {std::pair{"View", "Missing"}, {"Missing", "Other"}}) {
        TRect Rect{5, 6, 7, 8};
        EXPECT_FALSE(App->ReadRect(Section, Ident, Rect));
        EXPECT_EQ(Rect, (TRect{5, 6, 7, 8}));
    }
}

TEST_F(AppRegistryTest, ReadRectFailsAtTheFirstFieldThatIsNoInteger)
{
    auto App = MorvaneRegistry();
    // Fields are assigned as they are parsed, so an error in the third leaves the first two
    // already changed: 5, 6, 7, 8 becomes 1, 2, 7, 8. Callers that need the old rectangle after an
    // error must keep a copy.
    App->Registry()->WriteString("View", "Bad", "1, 2, x, 4");
    // An empty string counts as stored, so it raises an error instead of returning false like a
    // missing value.
    App->Registry()->WriteString("View", "Empty", "");
    // A blank before a number is accepted, but one after it is not, so "1 " fails at the first
    // field.
    App->Registry()->WriteString("View", "Trailing", "1 , 2, 3, 4");
    TRect Rect{5, 6, 7, 8};
    EXPECT_TRUE(RaisesMessage([&] { App->ReadRect("View", "Bad", Rect); },
                              "' x' is not a valid integer value"));
    EXPECT_EQ(Rect, (TRect{1, 2, 7, 8}));
    Rect = TRect{5, 6, 7, 8};
    EXPECT_TRUE(RaisesMessage([&] { App->ReadRect("View", "Empty", Rect); },
                              "'' is not a valid integer value"));
    EXPECT_EQ(Rect, (TRect{5, 6, 7, 8}));
    EXPECT_TRUE(RaisesMessage([&] { App->ReadRect("View", "Trailing", Rect); },
                              "'1 ' is not a valid integer value"));
}
