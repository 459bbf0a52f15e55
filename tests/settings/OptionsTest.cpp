/*
 * Checks a game options record: its defaults, colour comparison and option set, and how it is
 * written to and read from the registry. The fixture opens the application key, and saving and
 * loading name their sections relative to it. Values are stored as text, those of the text tool in
 * a fixed Tools section. The loading tests save a record or plant values by hand, load into a
 * record with known contents and mostly compare it whole, so that a field changed by mistake shows
 * up too.
 */
#include "settings/Options.h"

#include "SettingsFixture.h"
#include "settings/RegFns.h"
#include "tests/TestSupport.h"

namespace {

const QString OptionsKey = "Software/Veltrix/Morvane/Options/";
const QString ToolsKey = "Software/Veltrix/Morvane/Tools/";

// A record in which every stored field differs from its default.
TGameOptions Changed()
{
    TGameOptions O = TGameOptions::Defaults();
    O.Name = "Glider";
    O.Comments = "line 1\nline 2";
    O.Size = TSize{320, 240};
    // The slots are Space, Alive, Dying and Born. 0x80000005 has its top bit set and becomes
    // -2147483643 as an int32_t, so a negative colour is covered as well.
    O.Colors = TCellColors{0x000000, 0xFF0000, 0x123456, int32_t(0x80000005)};
    O.RasterColor = 0x808080;
    O.CellSize = 3;
    O.IsRaster = false;
    O.IsPitch = true;
    O.Speed = 7;
    O.IsWrapping = true;
    O.StopOnDead = false;
    O.ShowPass1 = true;
    O.GifDelay = 5;
    O.GifSize = 2;
    O.Text = "Hello, world";
    O.TextCentered = true;
    return O;
}

} // namespace

class OptionsTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        FReg = std::make_unique<TRegIniFile>();
        // Creates the application key if needed and leaves it current, so that the section names
        // used below resolve under it.
        ASSERT_TRUE(FReg->OpenKey("\\Software\\Veltrix\\Morvane", true));
    }

    // Writes the values of a settings file by hand, below the application key.
    void Store(const QString& Section, const QString& Ident, const QString& Text)
    {
        FReg->WriteString(Section, Ident, Text);
    }

    std::unique_ptr<TRegIniFile> FReg;
};

TEST(GameOptions, DefaultsHoldEveryField)
{
    const TGameOptions D = TGameOptions::Defaults();
    EXPECT_EQ(D.Name, "");
    EXPECT_EQ(D.Comments, "");
    EXPECT_EQ(D.Size, (TSize{100, 100}));
    EXPECT_EQ(D.Colors, (TCellColors{0xFFFFFF, 0xFF0000, 0x0000FF, 0x00FF00}));
    EXPECT_EQ(D.RasterColor, 0xC0C0C0);
    EXPECT_EQ(D.CellSize, 8);
    EXPECT_TRUE(D.IsRaster);
    EXPECT_FALSE(D.IsPitch);
    EXPECT_EQ(D.Speed, 50);
    EXPECT_FALSE(D.IsWrapping);
    EXPECT_TRUE(D.StopOnDead);
    EXPECT_FALSE(D.ShowPass1);
    EXPECT_EQ(D.GifDelay, 20);
    EXPECT_EQ(D.GifSize, 4);
    EXPECT_EQ(D.Text, "Veltrix");
    EXPECT_FALSE(D.TextCentered);
}

TEST(GameOptions, CompareColorsNeedsAllFourEqualInPlace)
{
    const TGameOptions D = TGameOptions::Defaults();
    TCellColors Swapped = D.Colors;
    // The swap keeps the same four values in other places, and SystemBit differs in the top bit of
    // one colour; both must count as different.
    std::swap(Swapped[csDying], Swapped[csBorn]);
    TCellColors SystemBit = D.Colors;
    SystemBit[csSpace] |= int32_t(0x80000000);
    EXPECT_TRUE(D.CompareColors(D.Colors));
    EXPECT_FALSE(D.CompareColors(Swapped));
    EXPECT_FALSE(D.CompareColors(SystemBit));
    for (int State = 0; State < 4; ++State) {
        TCellColors One = D.Colors;
        One[State] ^= 1;
        EXPECT_FALSE(D.CompareColors(One)) << State;
    }
}

TEST(GameOptions, OptionSetHoldsMemberNAtBitN)
{
    using O = TGameOptions;
    // Relies on consecutive enumerators from goSize to goDescription. A member with the value 3
    // must give Bits() equal to 8, and FromBits(8) must give the same set back.
    for (int N = O::goSize; N <= O::goDescription; ++N) {
        const O::TOptions Single{O::TOption(N)};
        EXPECT_EQ(Single.Bits(), 1u << N);
        EXPECT_TRUE(Single.contains(O::TOption(N)));
        EXPECT_EQ(O::TOptions::FromBits(1u << N), Single);
    }
    O::TOptions Set;
    EXPECT_TRUE(Set.empty());
    Set.include(O::goSize).include(O::goText);
    EXPECT_FALSE(Set.empty());
    EXPECT_TRUE(Set.contains(O::goSize));
    EXPECT_FALSE(Set.contains(O::goColors));
    EXPECT_EQ(Set, (O::TOptions{O::goText, O::goSize}));
    EXPECT_EQ(Set | O::goColors, (O::TOptions{O::goSize, O::goColors, O::goText}));
    EXPECT_EQ(Set | O::TOptions{O::goGif}, (O::TOptions{O::goSize, O::goText, O::goGif}));
    // goSpeed is not in the set, so excluding it has to change nothing.
    Set.exclude(O::goSize).exclude(O::goSpeed);
    EXPECT_EQ(Set, O::TOptions{O::goText});
    EXPECT_NE(Set, O::TOptions{});
}

TEST_F(OptionsTest, LoadFromAnEmptyRegistryKeepsTheDefaults)
{
    TGameOptions O = TGameOptions::Defaults();
    O.LoadFromRegistry("Options", FReg.get());
    EXPECT_EQ(O, TGameOptions::Defaults());
    EXPECT_FALSE(FReg->KeyExists("Options")); // loading creates nothing
}

TEST_F(OptionsTest, SaveWritesEveryValueAsTextUnderItsName)
{
    Changed().SaveToRegistry("Options", FReg.get());
    // Flushed first, because Stored() looks the values up by their full path and not through FReg.
    ASSERT_TRUE(FReg->Flush());
    struct Case
    {
        QString key;
        const char* text;
    };
    // Booleans are expected as 1 and 0 and colours as signed decimal numbers, so 0xFF0000 becomes
    // 16711680. Text and TextCentered go to Tools although the save names Options.
    for (const Case& c : {Case{OptionsKey + "SizeX", "320"},
                          {OptionsKey + "SizeY", "240"},
                          {OptionsKey + "SpaceColor", "0"},
                          {OptionsKey + "AliveColor", "16711680"},
                          {OptionsKey + "NewColor", "-2147483643"}, // Born, a system colour
                          {OptionsKey + "OldColor", "1193046"},     // Dying
                          {OptionsKey + "CellSize", "3"},
                          {OptionsKey + "IsRaster", "0"},
                          {OptionsKey + "RasterColor", "8421504"},
                          {OptionsKey + "IsPitch", "1"},
                          {OptionsKey + "Speed", "7"},
                          {OptionsKey + "IsWrapping", "1"},
                          {OptionsKey + "StopOnDead", "0"},
                          {OptionsKey + "ShowPass1", "1"},
                          {OptionsKey + "GifDelay", "5"},
                          {OptionsKey + "GifSize", "2"},
                          {ToolsKey + "Text", "Hello, world"},
                          {ToolsKey + "TextCentered", "1"}}) {
        const QVariant Value = Stored(c.key);
        // The type is checked too, since a value stored as a number would give the same
        // toString().
        EXPECT_EQ(Value.typeId(), QMetaType::QString) << c.key.toStdString();
        EXPECT_EQ(Value.toString(), QString(c.text)) << c.key.toStdString();
    }
}

TEST_F(OptionsTest, NameAndCommentsAreNeverStored)
{
    Changed().SaveToRegistry("Options", FReg.get());
    ASSERT_TRUE(FReg->Flush());
    for (const QString& Key : StoredKeys()) {
        EXPECT_FALSE(Key.endsWith("/Name")) << Key.toStdString();
        EXPECT_FALSE(Key.endsWith("/Comments")) << Key.toStdString();
    }
    TGameOptions Loaded = Changed();
    Loaded.Name = "kept";
    Loaded.Comments = "kept too";
    // Planted by hand to show that loading ignores these two names even when they exist.
    Store("Options", "Name", "stored");
    Store("Options", "Comments", "stored");
    Loaded.LoadFromRegistry("Options", FReg.get());
    EXPECT_EQ(Loaded.Name, "kept");
    EXPECT_EQ(Loaded.Comments, "kept too");
}

TEST_F(OptionsTest, SavedRecordLoadsBackWholeButForTheDescription)
{
    const TGameOptions Saved = Changed();
    Saved.SaveToRegistry("Options", FReg.get());
    // Starting from the defaults exposes a field the load misses: Speed, for example, would stay
    // 50 instead of becoming 7.
    TGameOptions Loaded = TGameOptions::Defaults();
    Loaded.LoadFromRegistry("Options", FReg.get());
    Loaded.Name = Saved.Name;
    Loaded.Comments = Saved.Comments;
    EXPECT_EQ(Loaded, Saved);
}

TEST_F(OptionsTest, TextToolValuesLiveInToolsWhateverTheKey)
{
    const TGameOptions Saved = Changed();
    Saved.SaveToRegistry("Elsewhere", FReg.get());
    ASSERT_TRUE(FReg->Flush());
    EXPECT_EQ(Stored(ToolsKey + "Text"), QString("Hello, world"));
    EXPECT_EQ(Stored("Software/Veltrix/Morvane/Elsewhere/Speed"), QString("7"));
    EXPECT_FALSE(StoredKeys().contains("Software/Veltrix/Morvane/Elsewhere/Text"));

    // A Text value under the caller's key must not replace the one from Tools.
    Store("Elsewhere", "Text", "not here");
    TGameOptions Loaded = TGameOptions::Defaults();
    Loaded.LoadFromRegistry("Elsewhere", FReg.get());
    EXPECT_EQ(Loaded.Text, "Hello, world");
    EXPECT_TRUE(Loaded.TextCentered);
}

TEST_F(OptionsTest, UnreadableValuesKeepTheCurrentField)
{
    Store("Options", "SpaceColor", "abc");
    Store("Options", "IsRaster", "2");
    Store("Options", "IsPitch", "x");
    Store("Options", "IsWrapping", "0");
    Store("Options", "StopOnDead", "");
    Store("Options", "SizeX", "0");
    Store("Options", "Speed", "99");
    Store("Tools", "Text", "");
    // Starting from Changed() tells a kept value from a default: IsPitch stays true and StopOnDead
    // false, where the defaults are the opposite.
    TGameOptions O = Changed();
    O.LoadFromRegistry("Options", FReg.get());
    TGameOptions Expected = Changed();
    // "2" is a number other than zero and reads as true, whereas "abc", "x" and the empty
    // StopOnDead leave their fields alone.
    Expected.IsRaster = true;
    Expected.IsWrapping = false;
    Expected.Size.cx = 0; // not range-checked
    Expected.Speed = 99;
    Expected.Text = ""; // an existing empty text is a text
    EXPECT_EQ(O, Expected);
}

TEST_F(OptionsTest, BinaryValueStopsTheLoadWhereItStands)
{
    // Born (NewColor) is read before Dying (OldColor); what follows keeps its old value.
    Store("Options", "AliveColor", "1");
    Store("Options", "NewColor", "3");
    Store("Options", "CellSize", "30");
    // WriteBinaryData() takes no section and writes into the current key, so Options is opened for
    // it. Afterwards the application key must be current again for the load to find Options.
    ASSERT_TRUE(FReg->OpenKey("Options", false));
    FReg->WriteBinaryData("OldColor", QByteArray("\x02", 1));
    ASSERT_TRUE(FReg->OpenKey("\\Software\\Veltrix\\Morvane", false));

    TGameOptions O = TGameOptions::Defaults();
    EXPECT_TRUE(RaisesMessage([&] { O.LoadFromRegistry("Options", FReg.get()); },
                              "Invalid data type for 'OldColor'"));
    TGameOptions Expected = TGameOptions::Defaults();
    // Values read before the exception stay in the record; nothing is rolled back. CellSize comes
    // later in the load and keeps its 8 despite the stored 30.
    Expected.Colors[csAlive] = 1;
    Expected.Colors[csBorn] = 3;
    EXPECT_EQ(O, Expected);
}
