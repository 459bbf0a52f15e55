#pragma once
// What the fuzz targets share: a scratch folder for the files they read, the application object
// the clipboard needs, and the way a target reports a broken promise.

#include <QString>
#include <cstddef>
#include <cstdint>

class TGame;

namespace fuzz {

// A folder of this process's own (in memory when /dev/shm exists), removed when the process ends.
QString ScratchFolder();

// Writes Size bytes of Data to the file Name in the scratch folder, replacing it; returns its path.
QString WriteScratchFile(const QString& Name, const uint8_t* Data, size_t Size);

// A GUI application object on the offscreen platform (unless QT_QPA_PLATFORM says otherwise),
// created on the first call and kept for the life of the process.
void EnsureGuiApplication();

// Ends the process with What on stderr: the input made the code break a promise it makes to its
// callers. libFuzzer keeps the input as a crash; the corpus replay fails.
[[noreturn]] void Fail(const char* What);

// Fails with What unless Condition holds.
inline void Expect(bool Condition, const char* What)
{
    if (!Condition)
        Fail(What);
}

// Loads the input as a pattern file named with Extension (".cells", ".bmp"); a refused file is a
// correct answer. A file that loads must give a field, and must survive a save and a second load:
// Compare(Loaded, Reloaded) checks that it did.
void CheckPatternRoundTrip(const QString& Extension, const uint8_t* Data, size_t Size,
                           void (*Compare)(const TGame& Loaded, const TGame& Reloaded));

} // namespace fuzz
