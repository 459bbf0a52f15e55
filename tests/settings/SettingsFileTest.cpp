/*
 * Checks how the bytes of a settings file are split into entries and bad line numbers, and which
 * names and notices are used when a file is damaged. The cleaned text from ReadSettingsText is
 * also given to a real QSettings, so that both agree on the keys. Tests that need files put them
 * in the fixture's temporary folder.
 */
#include "settings/SettingsFile.h"

#include "SettingsFixture.h"

#include <QSettings>

namespace {

using TEntries = QList<TSettingsEntry>;

// An input with the result expected from it: line numbers count from 1, and entries stand in file
// order with the section as the first part of the key.
struct ReaderCase
{
    const char* name;
    QByteArray text;
    QList<int> badLines;
    TEntries entries;
};

// Keys in [General] get no section, while [%General] is a section really called General, and %20
// in a name is a blank. Values stay as written, quotes included, but a comment after them is
// dropped. A line that ends in a backslash is bad by itself; the line after it is still read.
const ReaderCase ReaderCases[] = {
    {"sound file",
     "; written by hand\n\n[Software]\nVeltrix\\Morvane\\Options\\Speed=10\n",
     {},
     {{"Software/Veltrix/Morvane/Options/Speed", "10"}}},
    {"header without its bracket keeps its values",
     "[Oops\nA=1\n[S]\nB=2\n",
     {1},
     {{"Oops/A", "1"}, {"S/B", "2"}}},
    {"line without a value", "[S]\nA=1\njunk\nB=2\n", {3}, {{"S/A", "1"}, {"S/B", "2"}}},
    {"quote left open", "[S]\nA=\"open\nB=2\n", {2}, {{"S/B", "2"}}},
    {"line continued past its end", "[S]\nA=x\\\nB=2\n", {2}, {{"S/B", "2"}}},
    {"empty key", "[S]\n=1\n  = 2\nB=3\n", {2, 3}, {{"S/B", "3"}}},
    {"control character", "[S]\nA=\x01\nB=2\n", {2}, {{"S/B", "2"}}},
    {"byte that is not UTF-8",
     "[S]\nA=\xC3\x28\nB=Gr\xC3\xBC\xC3\x9F"
     "e\n\xFF\nC=3\n",
     {2, 4},
     {{"S/B", "Gr\u00FC\u00DFe"}, {"S/C", "3"}}},
    {"every line ending", "[S]\r\nA=1\rB=2\nC=3", {}, {{"S/A", "1"}, {"S/B", "2"}, {"S/C", "3"}}},
    {"byte order mark", "\xEF\xBB\xBF[S]\nA=1\n", {}, {{"S/A", "1"}}},
    {"general section and escaped names",
     "[General]\nTop=1\n[%General]\nX=2\n[S]\nA%20B=3\n",
     {},
     {{"Top", "1"}, {"General/X", "2"}, {"S/A B", "3"}}},
    {"quoted text and comments",
     "[S]\nA=\"x;y\" ; note\nB = 2 ; note\n",
     {},
     {{"S/A", "\"x;y\""}, {"S/B", "2"}}},
};

} // namespace

class SettingsFileTest : public SettingsTest
{
};

TEST_F(SettingsFileTest, ReaderKeepsEveryReadableLineAndNamesTheOthers)
{
    for (const ReaderCase& c : ReaderCases) {
        SCOPED_TRACE(c.name);
        const TSettingsText Text = ReadSettingsText(c.text);
        EXPECT_TRUE(Text.IsText);
        EXPECT_EQ(Text.BadLines, c.badLines);
        EXPECT_EQ(Text.Entries, c.entries);
        // QSettings reads the clean text without a format error and finds the same values.
        const QString File = ConfigPath() + "/clean.conf";
        QFile::remove(File);
        QFile Out(File);
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
        Out.write(Text.CleanText);
        Out.close();
        QSettings Settings(File, QSettings::IniFormat);
        EXPECT_EQ(Settings.status(), QSettings::NoError);
        QStringList Keys;
        for (const TSettingsEntry& Entry : c.entries)
            Keys.append(Entry.Key);
        // allKeys returns sorted names, while the entries are in file order: Top, General/X
        // becomes General/X, Top.
        Keys.sort();
        EXPECT_EQ(Settings.allKeys(), Keys);
    }
}

TEST(SettingsFile, BytesThatAreNoTextOfSettingsAreRecognised)
{
    const QString Text = "[S]\nA=1\n";
    const QByteArray Utf16(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
    // The explicit length 8 in the last input keeps its closing zero byte, which is enough to make
    // the whole text count as unreadable.
    for (const QByteArray& Bytes :
         {Utf16, QByteArray("\xFF\xFE") + Utf16, QByteArray("\xC3\x28\xFE\n\n\x80 \xFF\n"),
          QByteArray("[S]\nA=1\0", 8)}) {
        const TSettingsText Read = ReadSettingsText(Bytes);
        EXPECT_FALSE(Read.IsText) << Bytes.toHex().toStdString();
        EXPECT_TRUE(Read.Entries.isEmpty());
    }
    EXPECT_TRUE(ReadSettingsText("").IsText);
    EXPECT_TRUE(ReadSettingsText("[S]\nName=Gr\xC3\xBC\xC3\x9F"
                                 "e\n")
                    .IsText);
}

TEST_F(SettingsFileTest, KeptAsideNamesNeverReplaceAnEarlierOne)
{
    const QString File = ConfigPath() + "/x.conf";
    EXPECT_EQ(KeepAsideName(File), File + ".broken");
    QFile(File + ".broken").open(QIODevice::WriteOnly);
    EXPECT_EQ(KeepAsideName(File), File + ".broken.1");
    QFile(File + ".broken.1").open(QIODevice::WriteOnly);
    EXPECT_EQ(KeepAsideName(File), File + ".broken.2");
}

TEST_F(SettingsFileTest, ANoticeOfManyBadLinesNamesTheFirstAndHowManyThereAre)
{
    const QString File = ConfigPath() + "/many.conf";
    QFile Out(File);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write("[S]\nA=1\n" + QByteArray("junk\n").repeated(100000));
    Out.close();
    QString Notice;
    const auto Settings = OpenSettingsFile(File, Notice);
    EXPECT_EQ(Settings->value("S/A").toString(), "1");
    // The first two lines are sound, so the bad ones start at 3. Ten numbers are listed, 3 to 12,
    // and the total stands for the rest, which keeps the notice short.
    EXPECT_TRUE(Notice.startsWith("Line(s) 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, \u2026 (100000 lines "
                                  "in all) of the settings file"))
        << Notice.left(300).toStdString();
    EXPECT_LT(Notice.size(), 400);
}
