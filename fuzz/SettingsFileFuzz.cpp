// Fuzz target: the settings file reader. The input is the current user's INI file; the program's
// settings are read from it as at start-up (TGameOptions::LoadFromRegistry through TRegIniFile).
// Whatever the file held, the registry must then keep what is written to it: the text tool's text
// as read, written back and flushed, reads back the same from a fresh registry object, read as the
// program reads it (with its default, since a text still at the default is not written).
//
// Qt caches a parsed INI file by name and checks the file's time and size for changes, so each
// input gets a settings folder of its own.

#include "fuzz/FuzzSupport.h"
#include "settings/Options.h"
#include "settings/RegFns.h"

#include <QDir>

namespace {

const QString ApplicationKey = QStringLiteral("\\Software\\Veltrix\\Morvane");
const QString ToolsSection = QStringLiteral("Tools");
const QString TextIdent = QStringLiteral("Text");

// Points XDG_CONFIG_HOME at a new folder and puts the input there as the user's settings file.
QString UseSettingsFile(const uint8_t* Data, size_t Size)
{
    static quint64 Inputs = 0;
    const QString Folder = fuzz::ScratchFolder() + QStringLiteral("/input%1").arg(++Inputs);
    if (!QDir().mkpath(Folder + QStringLiteral("/Veltrix")))
        fuzz::Fail("cannot create the settings folder");
    qputenv("XDG_CONFIG_HOME", Folder.toLocal8Bit());
    fuzz::WriteScratchFile(QStringLiteral("input%1/Veltrix/Morvane.conf").arg(Inputs), Data, Size);
    return Folder;
}

// Reads the settings as the main window does; a value of the wrong type may raise.
TGameOptions ReadSettings(TRegIniFile& Reg)
{
    TGameOptions Options;
    try {
        if (Reg.OpenKey(ApplicationKey, false))
            Options.LoadFromRegistry(QStringLiteral("Options"), &Reg);
    } catch (const std::exception&) {
    }
    return Options;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString Folder = UseSettingsFile(Data, Size);
    QString Written;
    {
        TRegIniFile Reg;
        Written = ReadSettings(Reg).Text;
        try {
            fuzz::Expect(Reg.OpenKey(ApplicationKey, true), "the application key cannot be made");
            Reg.WriteString(ToolsSection, TextIdent, Written);
        } catch (const std::exception& Error) {
            fuzz::Fail(Error.what());
        }
        fuzz::Expect(Reg.Flush(), "the settings file cannot be written");
    }
    {
        TRegIniFile Reg;
        fuzz::Expect(Reg.OpenKey(ApplicationKey, false), "the application key is gone");
        try {
            // Read as the program reads it: a text left at the default is not written.
            fuzz::Expect(Reg.ReadString(ToolsSection, TextIdent, TGameOptions().Text) == Written,
                         "the text written reads back changed");
        } catch (const std::exception& Error) {
            fuzz::Fail(Error.what());
        }
    }
    QDir(Folder).removeRecursively();
    return 0;
}
