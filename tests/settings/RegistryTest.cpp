/*
 * Drives TRegIniFile against settings files in a temporary folder and checks both what its readers
 * return and what ends up on disk. Most tests open a key with OpenKey, write or read relative to
 * it, and let the object go out of scope before Stored looks at a copy of the file. Tests that
 * look at the disk while the object is still alive call Flush first. Later tests feed it damaged
 * files, block writing, or fork processes that share one file. The last test covers NextToken,
 * which splits a string from a position counted from 1.
 */
#include "settings/RegFns.h"

#include "SettingsFixture.h"
#include "tests/TestSupport.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using RegistryTest = SettingsTest;

TEST_F(RegistryTest, EveryHiveIsItsOwnFileInTheConfigFolder)
{
    struct Case
    {
        TRootKey root;
        const char* file;
    };
    for (const Case c : {Case{rkClassesRoot, "Morvane-ClassesRoot.conf"},
                         {rkCurrentUser, "Morvane.conf"},
                         {rkLocalMachine, "Morvane-LocalMachine.conf"},
                         {rkUsers, "Morvane-Users.conf"},
                         {rkCurrentConfig, "Morvane-CurrentConfig.conf"}}) {
        {
            // The inner block ends the object's life before the file is checked. No Flush is
            // called here, so this also proves that destruction writes the values out.
            TRegIniFile Reg;
            Reg.SetRootKey(c.root);
            ASSERT_TRUE(Reg.OpenKey("\\Software\\Veltrix", true));
            // An empty section means the open key itself, so the value lands at
            // Software/Veltrix/Hive without a further level. Its text is the name of the expected
            // file, which makes a hive that went to the wrong file easy to spot.
            Reg.WriteString("", "Hive", c.file);
        }
        const QString File = ConfigPath() + "/Veltrix/" + c.file;
        EXPECT_EQ(Stored(File, "Software/Veltrix/Hive"), QString(c.file)) << c.file;
    }
}

TEST_F(RegistryTest, WithoutXdgConfigHomeTheHiveLivesInDotConfig)
{
    const QByteArray OldHome = qgetenv("HOME");
    // HOME belongs to the whole process, and a failing ASSERT returns from the test early, so a
    // guard restores it on either way out. XDG_CONFIG_HOME is put back by the fixture's TearDown.
    const auto RestoreHome = qScopeGuard([&] { qputenv("HOME", OldHome); });
    // Pointing HOME at the temporary folder keeps the fallback path .config inside it, away from
    // the settings of whoever runs the test.
    qputenv("HOME", ConfigPath().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    {
        TRegIniFile Reg;
        ASSERT_TRUE(Reg.OpenKey("\\Software", true));
        Reg.WriteInteger("", "Probe", 1);
    }
    EXPECT_EQ(Stored(ConfigPath() + "/.config/Veltrix/Morvane.conf", "Software/Probe"),
              QString("1"));
}

TEST_F(RegistryTest, RootOutsideTheHivesIsRejected)
{
    TRegIniFile Reg;
    EXPECT_TRUE(RaisesMessage([&] { Reg.SetRootKey(TRootKey(rkCurrentConfig + 1)); },
                              "Bad root key value"));
    // The rejected root must not be half applied: the object still has the root that it started
    // with.
    EXPECT_EQ(Reg.RootKey(), rkCurrentUser);
}

TEST_F(RegistryTest, OpenKeyResolvesAbsoluteAndRelativePaths)
{
    TRegIniFile Reg;
    ASSERT_TRUE(Reg.OpenKey("Software\\Veltrix", true)); // no key open: starts at the hive
    // CurrentPath carries no leading backslash, whether the key was opened by a relative or an
    // absolute path.
    EXPECT_EQ(Reg.CurrentPath(), "Software\\Veltrix");
    ASSERT_TRUE(Reg.OpenKey("Morvane\\Options", true));
    EXPECT_EQ(Reg.CurrentPath(), "Software\\Veltrix\\Morvane\\Options");
    // A leading backslash starts again at the hive; without it the path would be looked up below
    // Software\Veltrix\Morvane\Options, and this open without create would fail.
    ASSERT_TRUE(Reg.OpenKey("\\Software", false));
    EXPECT_EQ(Reg.CurrentPath(), "Software");
    // Registry names ignore case; the stored spelling is kept.
    ASSERT_TRUE(Reg.OpenKey("\\SOFTWARE\\veltrix", false));
    EXPECT_EQ(Reg.CurrentPath(), "Software\\Veltrix");
}

TEST_F(RegistryTest, FailedOpenKeepsTheCurrentKeyAndCreatesNothing)
{
    TRegIniFile Reg;
    ASSERT_TRUE(Reg.OpenKey("\\Software", true));
    EXPECT_FALSE(Reg.OpenKey("Missing\\Below", false));
    // Creation is allowed here, so it is the slash that makes the call fail. QSettings separates
    // levels with a slash, and a key name holding one would turn into two levels.
    EXPECT_FALSE(Reg.OpenKey("Bad/Name", true));
    EXPECT_EQ(Reg.CurrentPath(), "Software");
    // The open of Missing\Below failed two levels down; its parent must not appear as a
    // by-product.
    EXPECT_FALSE(Reg.KeyExists("\\Software\\Missing"));
    Reg.CloseKey();
    EXPECT_FALSE(Reg.HasCurrentKey());
}

TEST_F(RegistryTest, CreatedKeyExistsWithoutValuesAndShowsNoValue)
{
    {
        TRegIniFile Reg;
        ASSERT_TRUE(Reg.OpenKey("\\Software\\Veltrix\\Empty", true));
    }
    TRegIniFile Reg;
    EXPECT_TRUE(Reg.KeyExists("\\Software\\Veltrix\\Empty"));
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Veltrix\\Empty", false));
    // QSettings keeps no group that has no value in it, yet this key outlived the first object.
    // KeyMarker is a reserved name: ValueExists denies it, a read gives the default and a write
    // throws, so callers cannot mistake it for a value of their own.
    EXPECT_FALSE(Reg.ValueExists(TRegistry::KeyMarker));
    EXPECT_EQ(Reg.ReadString("", TRegistry::KeyMarker, "none"), "none");
    EXPECT_THROW(Reg.WriteString("", TRegistry::KeyMarker, "x"), Exception);
    // HasSubKeys looks below the open key: Empty has nothing there, while Software, opened next,
    // has Veltrix.
    EXPECT_FALSE(Reg.HasSubKeys());
    ASSERT_TRUE(Reg.OpenKey("\\Software", false));
    EXPECT_TRUE(Reg.HasSubKeys());
}

TEST_F(RegistryTest, KeyExistsLeavesTheCurrentKey)
{
    TRegIniFile Reg;
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Veltrix\\Morvane", true));
    ASSERT_TRUE(Reg.OpenKey("\\Software", false));
    EXPECT_TRUE(Reg.KeyExists("Veltrix\\Morvane"));
    EXPECT_TRUE(Reg.KeyExists("\\Software\\Veltrix"));
    // Morvane sits one level further down, below Veltrix. A relative name is matched directly
    // under the open key and is not searched for deeper in the tree.
    EXPECT_FALSE(Reg.KeyExists("Morvane"));
    EXPECT_EQ(Reg.CurrentPath(), "Software");
}

TEST_F(RegistryTest, DeleteKeyRemovesEverythingBelowAndNothingBeside)
{
    {
        TRegIniFile Reg;
        ASSERT_TRUE(Reg.OpenKey("\\Software\\Veltrix", true));
        // This value and the key written next share the path Software/Veltrix/Morvane. Deleting
        // the key has to remove what lies below that path and leave the value stored at the path
        // itself.
        Reg.WriteString("", "Morvane", "a value named like the key");
        // A section may hold several levels; the missing ones are created below the open key.
        Reg.WriteInteger("Morvane\\Options", "Speed", 5);
        Reg.WriteInteger("Morvane\\Options\\Deep", "X", 1);
        Reg.WriteInteger("Other", "Y", 2);
        EXPECT_TRUE(Reg.DeleteKey("Morvane"));
        // The second call finds no key any more, although the value called Morvane is still there.
        // The call after it shows that the hive's root cannot be deleted.
        EXPECT_FALSE(Reg.DeleteKey("Morvane"));
        EXPECT_FALSE(Reg.DeleteKey("\\"));
    }
    const QStringList Keys = StoredKeys();
    EXPECT_FALSE(Keys.contains("Software/Veltrix/Morvane/Options/Speed"));
    EXPECT_FALSE(Keys.contains("Software/Veltrix/Morvane/Options/Deep/X"));
    EXPECT_EQ(Stored("Software/Veltrix/Other/Y"), QString("2"));
    EXPECT_EQ(Stored("Software/Veltrix/Morvane"), QString("a value named like the key"));
    TRegIniFile Reg;
    EXPECT_TRUE(Reg.KeyExists("\\Software\\Veltrix"));
    // What remains at this path is a value, and a value alone must not make KeyExists report a
    // key.
    EXPECT_FALSE(Reg.KeyExists("\\Software\\Veltrix\\Morvane"));
}

TEST_F(RegistryTest, ValuesAreStoredAsText)
{
    {
        TRegIniFile Reg;
        ASSERT_TRUE(Reg.OpenKey("\\Software\\Veltrix\\Morvane", true));
        // The number lies five above the lowest int (-2147483648 + 5), so the sign and all ten
        // digits have to survive the way through text.
        Reg.WriteInteger("Options", "Negative", -2147483643);
        Reg.WriteInteger("Options", "Positive", 16711680);
        Reg.WriteBool("Options", "Yes", true);
        Reg.WriteBool("Options", "No", false);
        Reg.WriteString("Tools", "Text", "Hello, world");
        Reg.WriteString("Tools", "Empty", "");
        EXPECT_EQ(Reg.CurrentPath(), "Software\\Veltrix\\Morvane"); // sections leave it
    }
    struct Case
    {
        const char* key;
        const char* text;
    };
    for (const Case c : {Case{"Options/Negative", "-2147483643"},
                         {"Options/Positive", "16711680"},
                         {"Options/Yes", "1"},
                         {"Options/No", "0"},
                         {"Tools/Text", "Hello, world"},
                         {"Tools/Empty", ""}}) {
        const QVariant Value = Stored(QString("Software/Veltrix/Morvane/") + c.key);
        // The type is checked besides the text because a missing value would also convert to an
        // empty string; for Tools/Empty only the type tells a stored empty text from nothing at
        // all.
        EXPECT_EQ(Value.typeId(), QMetaType::QString) << c.key;
        EXPECT_EQ(Value.toString(), QString(c.text)) << c.key;
    }
}

TEST_F(RegistryTest, AnyTextComesBackUnchanged)
{
    // These texts hold characters with a meaning in an INI file or to QSettings: outer blanks are
    // trimmed, a semicolon starts a comment, a comma makes a list, a leading @ marks an encoded
    // type, and quotes and backslashes belong to the escaping.
    const QStringList Texts = {"  padded  ", "a;b=c#d",     "line 1\nline 2", "@ByteArray(x)",
                               "\"quoted\"", "Grüße, 日本", "back\\slash",    "1,2,3"};
    {
        TRegIniFile Reg;
        ASSERT_TRUE(Reg.OpenKey("\\Software\\Veltrix\\Morvane\\Tools", true));
        for (int I = 0; I < Texts.size(); ++I)
            Reg.WriteString("", QString("Text%1").arg(I), Texts[I]);
    }
    TRegIniFile Reg;
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Veltrix\\Morvane\\Tools", false));
    for (int I = 0; I < Texts.size(); ++I) {
        const QString Name = QString("Text%1").arg(I);
        // The stored text is compared as well as the one read back. Otherwise a needless extra
        // escape on writing that is undone on reading would go unnoticed, while another program
        // would see the wrong text.
        EXPECT_EQ(Stored("Software/Veltrix/Morvane/Tools/" + Name), Texts[I]);
        EXPECT_EQ(Reg.ReadString("", Name, "default"), Texts[I]);
    }
}

TEST_F(RegistryTest, ReadsGiveTheDefaultForWhatIsMissingOrNotDecimal)
{
    // In an INI key a backslash separates levels, so Options\Number under [Software] is the path
    // Software/Options/Number.
    WriteUserFile("[Software]\n"
                  "Options\\Number=12\n"
                  "Options\\Negative=-7\n"
                  "Options\\Letters=abc\n"
                  "Options\\Hex=$1F\n"
                  "Options\\Spaced=1 2\n"
                  "Options\\TooBig=2147483648\n"
                  "Options\\Two=2\n"
                  "Options\\Zero=0\n"
                  "Options\\Empty=\n");
    TRegIniFile Reg;
    ASSERT_TRUE(Reg.OpenKey("\\Software", false));
    struct Case
    {
        const char* section;
        const char* ident;
        int integer; // with default 99
        // Reading with both defaults tells a real result from a fallback. Letters gives false and
        // then true, which is the default both times; Negative gives true both times, because -7
        // is not zero.
        bool boolFromFalse;
        bool boolFromTrue;
        const char* text; // with default "dflt"
    };
    for (const Case c : {Case{"Options", "Number", 12, true, true, "12"},
                         {"Options", "Negative", -7, true, true, "-7"},
                         {"Options", "Letters", 99, false, true, "abc"},
                         {"Options", "Hex", 99, false, true, "$1F"},
                         {"Options", "Spaced", 99, false, true, "1 2"},
                         {"Options", "TooBig", 99, false, true, "2147483648"},
                         {"Options", "Two", 2, true, true, "2"},
                         {"Options", "Zero", 0, false, false, "0"},
                         {"Options", "Empty", 99, false, true, ""},
                         {"Options", "Missing", 99, false, true, "dflt"},
                         {"NoSection", "Number", 99, false, true, "dflt"}}) {
        SCOPED_TRACE(c.ident);
        EXPECT_EQ(Reg.ReadInteger(c.section, c.ident, 99), c.integer);
        EXPECT_EQ(Reg.ReadBool(c.section, c.ident, false), c.boolFromFalse);
        EXPECT_EQ(Reg.ReadBool(c.section, c.ident, true), c.boolFromTrue);
        EXPECT_EQ(Reg.ReadString(c.section, c.ident, "dflt"), QString(c.text));
    }
    EXPECT_FALSE(Reg.KeyExists("NoSection")); // reading creates nothing
}

TEST_F(RegistryTest, BinaryValuesRoundTripAndRefuseTextReads)
{
    // The length is passed explicitly because the first byte is zero, and a plain C string would
    // end there.
    const QByteArray Bytes("\x00\x01\xFE\xFF", 4);
    {
        TRegIniFile Reg;
        ASSERT_TRUE(Reg.OpenKey("\\Software\\Veltrix", true));
        Reg.WriteBinaryData("Blob", Bytes);
        Reg.WriteString("", "Text", "plain");
    }
    EXPECT_EQ(Stored("Software/Veltrix/Blob"), QVariant(Bytes));
    TRegIniFile Reg;
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Veltrix", false));
    EXPECT_EQ(Reg.ReadBinaryData("Blob"), Bytes);
    // A missing value gives empty bytes, whereas a value of the wrong kind raises an error, as the
    // reads below show in both directions.
    EXPECT_EQ(Reg.ReadBinaryData("Missing"), QByteArray());
    const QString BlobError = "Invalid data type for 'Blob'";
    EXPECT_TRUE(RaisesMessage([&] { Reg.ReadString("", "Blob", ""); }, BlobError));
    EXPECT_TRUE(RaisesMessage([&] { Reg.ReadInteger("", "Blob", 0); }, BlobError));
    EXPECT_TRUE(RaisesMessage([&] { Reg.ReadBool("", "Blob", false); }, BlobError));
    EXPECT_TRUE(RaisesMessage([&] { Reg.ReadBinaryData("Text"); }, "Invalid data type for 'Text'"));
}

TEST_F(RegistryTest, ValueNamesIgnoreCaseAndKeepTheirSpelling)
{
    TRegIniFile Reg;
    ASSERT_TRUE(Reg.OpenKey("\\Software", true));
    Reg.WriteString("", "CellSize", "8");
    // The second write finds the value under its other spelling and replaces it: the file ends up
    // with the one entry CellSize=9, not with two entries that differ in case.
    Reg.WriteString("", "CELLSIZE", "9");
    EXPECT_TRUE(Reg.ValueExists("cellsize"));
    EXPECT_EQ(Reg.ReadInteger("", "cellSize", 0), 9);
    // Reg is still alive, and Stored reads a copy of the disk file, so the change has to be
    // flushed before it can be seen there.
    ASSERT_TRUE(Reg.Flush());
    EXPECT_EQ(Stored("Software/CellSize"), QString("9"));
    EXPECT_FALSE(StoredKeys().contains("Software/CELLSIZE"));
}

TEST_F(RegistryTest, WritingWithoutAnOpenKeyFails)
{
    TRegIniFile Reg;
    EXPECT_TRUE(
        RaisesMessage([&] { Reg.WriteString("", "Name", "x"); }, "Failed to set data for 'Name'"));
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Gone", true));
    ASSERT_TRUE(Reg.DeleteKey("\\Software\\Gone"));
    // The key that was open has been deleted under the object. The write must throw and not
    // quietly bring the key back.
    EXPECT_THROW(Reg.WriteInteger("", "Name", 1), Exception);
}

TEST_F(RegistryTest, ABadLineCostsOnlyItselfAndTheFileIsKeptAside)
{
    // Line 3 holds a byte that is not UTF-8.
    const QByteArray Damaged = "[Software]\nVeltrix\\Speed=7\nVeltrix\\Text=G\xFCnther\n[Oops\n"
                               "X=1\nnonsense\n[Software]\nVeltrix\\Size=5\n";
    WriteUserFile(Damaged);
    {
        TRegIniFile Reg;
        // No key is open yet; a section that starts with a backslash is taken from the hive's
        // root.
        EXPECT_EQ(Reg.ReadInteger("\\Software\\Veltrix", "Speed", 3), 7);
        EXPECT_EQ(Reg.ReadInteger("\\Software\\Veltrix", "Size", 3), 5);
        EXPECT_EQ(Reg.ReadInteger("\\Oops", "X", 3), 1);
        const QStringList Notices = Reg.TakeFileNotices();
        ASSERT_EQ(Notices.size(), 1);
        EXPECT_TRUE(Notices[0].contains("3, 4, 6")) << Notices[0].toStdString();
        EXPECT_EQ(Reg.ReadString("\\Software\\Veltrix", "Text", "none"), "none");
        EXPECT_TRUE(Notices[0].contains(UserFile())) << Notices[0].toStdString();
        // Taking the notices empties the list, so the same damage is not reported to the user
        // twice.
        EXPECT_TRUE(Reg.TakeFileNotices().isEmpty());
        ASSERT_TRUE(Reg.OpenKey("\\Software\\Veltrix", true));
        Reg.WriteInteger("", "Speed", 10);
        EXPECT_TRUE(Reg.Flush());
        EXPECT_TRUE(Reg.WriteFailures().isEmpty());
    }
    // The file was rewritten without its bad lines, so QSettings now reads it without a format
    // error.
    EXPECT_EQ(OnDisk(UserFile())->status(), QSettings::NoError);
    EXPECT_EQ(Stored("Software/Veltrix/Speed"), QString("10"));
    EXPECT_EQ(Stored("Software/Veltrix/Size"), QString("5"));
    QFile Kept(UserFile() + ".broken");
    ASSERT_TRUE(Kept.open(QIODevice::ReadOnly));
    // The copy kept aside matches the damaged file byte for byte, including the lines that could
    // not be read, so nothing is lost for a repair by hand.
    EXPECT_EQ(Kept.readAll(), Damaged);
}

TEST_F(RegistryTest, AFileThatIsNoTextOfSettingsIsMovedAsideUnderAFreeName)
{
    QByteArray RandomBytes;
    // 167 is odd, so the formula runs through all 256 byte values before it repeats, zero
    // included: it starts 13, 180, 91. The bytes look random but are the same in each run.
    for (int I = 0; I < 512; ++I)
        RandomBytes += char((I * 167 + 13) % 256);
    const QString Text = "[Software]\nVeltrix\\Speed=7\n";
    // utf16() gives two bytes for each code unit, hence the doubled size.
    const QByteArray Utf16(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
    const QString Broken = UserFile() + ".broken";
    // Each start with a damaged file keeps that file; none replaces the one kept before.
    const QByteArray Files[] = {RandomBytes, "\xFF\xFE" + Utf16,
                                "[Software]\nVeltrix\\Speed=\x01\x00"};
    // In round 0 the plain .broken name is free; round 1 finds it taken and gets .1, and round 2
    // gets .2.
    const QString KeptAs[] = {Broken, Broken + ".1", Broken + ".2"};
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        WriteUserFile(Files[I]);
        {
            TRegIniFile Reg;
            // Nothing is salvaged from such a file: the key is absent even where the bytes spell
            // it out in UTF-16.
            EXPECT_FALSE(Reg.KeyExists("\\Software\\Veltrix"));
            const QStringList Notices = Reg.TakeFileNotices();
            ASSERT_EQ(Notices.size(), 1);
            EXPECT_TRUE(Notices[0].contains(KeptAs[I])) << Notices[0].toStdString();
            ASSERT_TRUE(Reg.OpenKey("\\Software\\Veltrix", true));
            Reg.WriteInteger("", "Speed", 10);
        }
        EXPECT_EQ(Stored("Software/Veltrix/Speed"), QString("10"));
        // All copies kept so far are read again, not just the newest, to show that a later round
        // left the earlier ones alone.
        for (int J = 0; J <= I; ++J) {
            QFile Kept(KeptAs[J]);
            ASSERT_TRUE(Kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(Kept.readAll(), Files[J]);
        }
    }
}

TEST_F(RegistryTest, FolderThatCannotBeWrittenDoesNotFail)
{
    // A plain file where the settings folder belongs: nothing can be created below it.
    QFile Blocker(ConfigPath() + "/Veltrix");
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    // Held by pointer so that the destructor can be run inside EXPECT_NO_THROW at the end. An
    // exception that left a destructor would normally end the program.
    auto Reg = std::make_unique<TRegIniFile>();
    ASSERT_TRUE(Reg->OpenKey("\\Software\\Veltrix\\Morvane", true));
    Reg->WriteInteger("Options", "Speed", 10);
    // The value is still served from memory, so the program can go on working with settings that
    // it cannot save.
    EXPECT_EQ(Reg->ReadInteger("Options", "Speed", 0), 10);
    EXPECT_FALSE(Reg->Flush());
    ASSERT_EQ(Reg->WriteFailures().size(), 1);
    const QString Failure = Reg->WriteFailures()[0];
    EXPECT_TRUE(Failure.contains(UserFile())) << Failure.toStdString();
    // The message must name the obstacle itself, here the file Veltrix, and not just the settings
    // file that could not be written.
    EXPECT_TRUE(Failure.contains(ConfigPath() + "/Veltrix is a file, not a folder"))
        << Failure.toStdString();
    EXPECT_NO_THROW(Reg.reset());
    EXPECT_TRUE(QFileInfo(ConfigPath() + "/Veltrix").isFile());
}

// Two processes that write the same values at the same moment: the file stays valid and holds
// every value of one of them.
TEST_F(RegistryTest, TwoWritersClosingTogetherLeaveOneConsistentFile)
{
    constexpr int ValueCount = 200;
    // Runs in a child process. The writer's number is part of each value, for example 2-7 for
    // Value7 of writer 2, so a mixture of both writers can be recognised in the file.
    const auto WriteAll = [](int Writer) {
        TRegIniFile Reg;
        Reg.OpenKey("\\Software\\Veltrix\\Morvane\\Options", true);
        for (int I = 0; I < ValueCount; ++I)
            Reg.WriteString("", QString("Value%1").arg(I), QString("%1-%2").arg(Writer).arg(I));
        return Reg.Flush();
    };
    for (int Round = 0; Round < 10; ++Round) {
        // The pipe is a starting gate. Nothing is ever written to it: both children block in read
        // until the last write end is closed, and the end of file then releases them together.
        int Go[2];
        ASSERT_EQ(pipe(Go), 0);
        pid_t Children[2];
        for (int Writer = 0; Writer < 2; ++Writer) {
            Children[Writer] = fork();
            ASSERT_GE(Children[Writer], 0);
            if (Children[Writer] == 0) {
                // The child inherited the write end as well. While any copy of it stays open, read
                // sees no end of file, and the child would wait for itself.
                close(Go[1]);
                char Byte;
                const bool Started = read(Go[0], &Byte, 1) == 0; // released when the pipe closes
                // _exit leaves without returning to the test framework, whose clean-up would
                // delete the temporary folder that the parent still uses.
                _exit(Started && WriteAll(Writer + 1) ? 0 : 1);
            }
        }
        close(Go[0]);
        close(Go[1]);
        for (const pid_t Child : Children) {
            int Status = 0;
            ASSERT_EQ(waitpid(Child, &Status, 0), Child);
            EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
        }
        const auto Disk = OnDisk(UserFile());
        ASSERT_EQ(Disk->status(), QSettings::NoError);
        // Value0 tells whose version won: from 1-0 the part before the dash is 1, and the loop
        // below then expects that same number in all 200 values.
        const QString First = Disk->value("Software/Veltrix/Morvane/Options/Value0").toString();
        const QString Writer = First.section('-', 0, 0);
        ASSERT_TRUE(Writer == "1" || Writer == "2") << First.toStdString();
        for (int I = 0; I < ValueCount; ++I)
            ASSERT_EQ(Disk->value(QString("Software/Veltrix/Morvane/Options/Value%1").arg(I)),
                      QString("%1-%2").arg(Writer).arg(I))
                << "round " << Round;
        // The next round starts without a file again, so old values cannot hide a failed write.
        QFile::remove(UserFile());
    }
}

TEST_F(RegistryTest, EveryWriteThatFailsIsReportedEvenAfterALineThatCannotBeRead)
{
    struct TCase
    {
        const char* what;
        QByteArray file;
    };
    const TCase Cases[] = {
        {"sound file", "[Software]\nVeltrix\\Speed=7\n"},
        // Nor can the file be rewritten without the line: QSettings meets it.
        {"file with a line that cannot be read", "[Software]\nVeltrix\\Speed=7\n[Oops\n"},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.what);
        WriteUserFile(c.file);
        {
            // Files of more than a few bytes cannot be written, whoever runs the test.
            const auto OldSignal = std::signal(SIGXFSZ, SIG_IGN);
            rlimit Old{};
            getrlimit(RLIMIT_FSIZE, &Old);
            // The limit and the signal handling apply to the whole process and must be back in
            // place before other tests write files. Without SIG_IGN, going over the limit would
            // kill the process; with it the write just fails.
            const auto Restore = qScopeGuard([&] {
                setrlimit(RLIMIT_FSIZE, &Old);
                std::signal(SIGXFSZ, OldSignal);
            });
            rlimit Limited = Old;
            // Just the soft limit is lowered. The hard one stays as it was, so the old value can
            // be restored without special rights.
            Limited.rlim_cur = 8;
            setrlimit(RLIMIT_FSIZE, &Limited);
            TRegIniFile Reg;
            ASSERT_TRUE(Reg.OpenKey("\\Software\\Veltrix", false));
            Reg.WriteInteger("", "Speed", 10);
            EXPECT_FALSE(Reg.Flush());
            ASSERT_EQ(Reg.WriteFailures().size(), 1);
            EXPECT_TRUE(Reg.WriteFailures()[0].contains(UserFile()))
                << Reg.WriteFailures()[0].toStdString();
        }
        QFile File(UserFile());
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        // A failed write must leave the file as it was, with its unreadable line still in it, and
        // not cut short at the limit.
        EXPECT_EQ(File.readAll(), c.file);
        QFile::remove(UserFile() + ".broken");
    }
}

// Two copies of the program started with the same file: each writes at exit every value it
// holds, but only what it changed reaches the file.
TEST_F(RegistryTest, TwoCopiesEachKeepTheirOwnChanges)
{
    WriteUserFile("[Software]\nVeltrix\\Options\\IsRaster=1\nVeltrix\\Options\\CellSize=8\n");
    struct TCopy
    {
        const char* changed;
        int value;
        pid_t pid = 0;
        // Each copy has two pipes: through ready the child tells the parent that it has read its
        // values, through go the parent tells it to write and exit.
        int ready[2] = {-1, -1};
        int go[2] = {-1, -1};
    };
    // The copies exit in this order; the first changes a value that the file does not hold.
    TCopy Copies[] = {{"Speed", 3}, {"IsRaster", 0}, {"CellSize", 16}};
    const char* const Names[] = {"IsRaster", "CellSize", "Speed"};
    // The file holds the first two values but no Speed, so all three copies start with the default
    // 5 for it.
    const int Defaults[] = {1, 8, 5};
    for (TCopy& Copy : Copies) {
        ASSERT_EQ(pipe(Copy.ready), 0);
        ASSERT_EQ(pipe(Copy.go), 0);
        Copy.pid = fork();
        ASSERT_GE(Copy.pid, 0);
        if (Copy.pid == 0) {
            int Values[3];
            TRegIniFile Reg;
            Reg.OpenKey("\\Software\\Veltrix", true);
            for (int I = 0; I < 3; ++I)
                Values[I] = Reg.ReadInteger("Options", Names[I], Defaults[I]);
            char Byte = 0;
            const bool Released =
                write(Copy.ready[1], &Byte, 1) == 1 && read(Copy.go[0], &Byte, 1) == 1;
            // Each copy writes all three values, changed or not. The second one still holds
            // Speed=5 from its default and writes that after the first has stored 3; such a write
            // must count as no change and leave the 3 in the file.
            for (int I = 0; I < 3; ++I)
                Reg.WriteInteger("Options", Names[I],
                                 QString(Names[I]) == Copy.changed ? Copy.value : Values[I]);
            // _exit skips the destructor of Reg, so Flush is what brings the values to disk here.
            _exit(Released && Reg.Flush() ? 0 : 1);
        }
        char Byte;
        ASSERT_EQ(read(Copy.ready[0], &Byte, 1), 1); // every copy has read the file first
    }
    for (TCopy& Copy : Copies) {
        char Byte = 0;
        ASSERT_EQ(write(Copy.go[1], &Byte, 1), 1);
        // Waiting for the exit before the next copy is released makes the writes happen strictly
        // one after the other, in the order of the array.
        int Status = 0;
        ASSERT_EQ(waitpid(Copy.pid, &Status, 0), Copy.pid);
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Copy.changed;
        for (int* End : {Copy.ready, Copy.go}) {
            close(End[0]);
            close(End[1]);
        }
    }
    EXPECT_EQ(Stored("Software/Veltrix/Options/IsRaster"), QString("0"));
    EXPECT_EQ(Stored("Software/Veltrix/Options/CellSize"), QString("16"));
    EXPECT_EQ(Stored("Software/Veltrix/Options/Speed"), QString("3"));
}

TEST(NextToken, SplitsAtDelimitersUntilPastTheEnd)
{
    struct Case
    {
        const char* text;
        const char* delimiters;
        QStringList tokens;
    };
    // A trailing delimiter is followed by one more empty token, and an empty text still gives one.
    // The delimiters are a set of single characters, blanks around a token are kept, and without
    // delimiters the whole text is one token.
    for (const Case& c : {Case{"1,2,3", ",", {"1", "2", "3"}},
                          {"", ",", {""}},
                          {"a,,b", ",", {"a", "", "b"}},
                          {"1,", ",", {"1", ""}},
                          {"a;b,c", ";,", {"a", "b", "c"}},
                          {" 10, 20", ",", {" 10", " 20"}},
                          {"abc", "", {"abc"}}}) {
        SCOPED_TRACE(c.text);
        QStringList Tokens;
        // Positions count from 1, and NextToken moves Pos forward itself; the caller just passes
        // the same variable again until the result is false.
        int Pos = 1;
        QString Token;
        while (NextToken(c.text, Pos, c.delimiters, Token))
            Tokens.append(Token);
        EXPECT_EQ(Tokens, c.tokens);
        // Once past the end, neither the position nor the token changes.
        const int EndPos = Pos;
        Token = "kept";
        EXPECT_FALSE(NextToken(c.text, Pos, c.delimiters, Token));
        EXPECT_EQ(Pos, EndPos);
        EXPECT_EQ(Token, "kept");
    }
}
