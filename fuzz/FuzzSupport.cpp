/*
 * Carries an input from memory to a file, loads it into a game, saves that game, loads the copy
 * and hands both games to the target's own comparison. Input and copy keep fixed names in one
 * scratch folder, so a later run with the same extension overwrites them. A failed setup step or a
 * broken expectation ends in abort.
 */
#include "fuzz/FuzzSupport.h"

#include "core/GameCore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

QString ScratchFolder()
{
    // Every input goes through a file, so a folder in memory keeps the fuzzers fast.
    static const std::unique_ptr<QTemporaryDir> Folder = [] {
        const QString Base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        auto Made = std::make_unique<QTemporaryDir>(Base + QStringLiteral("/morvane-fuzz-XXXXXX"));
        if (!Made->isValid())
            Fail("cannot create the scratch folder");
        return Made;
    }();
    return Folder->path();
}

QString WriteScratchFile(const QString& Name, const uint8_t* Data, size_t Size)
{
    const QString Path = ScratchFolder() + u'/' + Name;
    QFile File(Path);
    // A short write counts as a failure too; File closes on return, so its buffered bytes are
    // flushed before the caller opens the path.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        File.write(reinterpret_cast<const char*>(Data), qint64(Size)) != qint64(Size))
        Fail("cannot write the input to the scratch folder");
    return Path;
}

void EnsureGuiApplication()
{
    // Static because QGuiApplication keeps referring to argc and argv for as long as it lives.
    static int Argc = 1;
    static char Name[] = "morvane-fuzz";
    static char* Argv[] = {Name, nullptr};
    if (QGuiApplication::instance())
        return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until the process ends: Qt must not tear down between inputs.
    static QGuiApplication* App = new QGuiApplication(Argc, Argv);
    (void)App;
}

void CheckPatternRoundTrip(const QString& Extension, const uint8_t* Data, size_t Size,
                           void (*Compare)(const TGame& Loaded, const TGame& Reloaded))
{
    TGame Loaded;
    // Only this first load may be refused: an exception from the save or the second load leaves
    // the function uncaught.
    try {
        Loaded.LoadFromFile(WriteScratchFile(QStringLiteral("input") + Extension, Data, Size));
    } catch (const std::exception&) {
        return;
    }
    Expect(Loaded.Width() > 0 && Loaded.Height() > 0, "a loaded field is empty");
    const QString CopyPath = ScratchFolder() + QStringLiteral("/copy") + Extension;
    Loaded.SaveToFile(CopyPath);
    TGame Reloaded;
    Reloaded.LoadFromFile(CopyPath);
    Compare(Loaded, Reloaded);
}

void Fail(const char* What)
{
    std::fprintf(stderr, "fuzz target: %s\n", What);
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz
