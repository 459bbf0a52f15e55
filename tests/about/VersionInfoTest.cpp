/*
 * Looks up version strings by their full sub-block path and checks both the returned flag and the
 * text left behind, for paths that exist and for ones with another language, code page or name.
 */
#include "about/VersionInfo.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(VersionInfoTest, TheProgramCarriesItsVersionEntries)
{
    EXPECT_TRUE(HasVersionResource());
    struct Case
    {
        const char* SubBlock;
        bool Found;
        QString Value; // as left by the lookup; "unchanged" when nothing was found
    };
    const Case Cases[] = {
        {"\\StringFileInfo\\040904E4\\FileDescription", true, "Morvane"},
        {"\\StringFileInfo\\040904E4\\FileVersion", true, MORVANE_FILE_VERSION},
        {"\\StringFileInfo\\040904E4\\LegalCopyright", true, "Copyright © 2026 Veltrix"},
        // Names are matched without regard to case.
        {"\\stringfileinfo\\040904e4\\filedescription", true, "Morvane"},
        {"\\STRINGFILEINFO\\040904E4\\LEGALCOPYRIGHT", true, "Copyright © 2026 Veltrix"},
        {"\\StringFileInfo\\040904E4\\Comments", false, "unchanged"},
        {"\\StringFileInfo\\040704E4\\FileDescription", false, "unchanged"},
        {"\\StringFileInfo\\040904B0\\FileDescription", false, "unchanged"},
        {"FileDescription", false, "unchanged"},
        {"", false, "unchanged"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.SubBlock);
        // Set afresh for each case, so that a failed lookup which cleared its output would show.
        QString Value = "unchanged";
        EXPECT_EQ(VersionValue(C.SubBlock, Value), C.Found);
        EXPECT_EQ(Value.toStdString(), C.Value.toStdString());
    }
}

TEST(VersionInfoTest, TheFileVersionHasFourParts)
{
    QString Version;
    // An assertion, because splitting an empty text still gives one part, and the count below
    // would then hide the real cause.
    ASSERT_TRUE(VersionValue("\\StringFileInfo\\040904E4\\FileVersion", Version));
    EXPECT_EQ(Version.split('.').size(), 4) << Version.toStdString();
}
