// Fuzz target: the ".bmp" reader, through TGame::LoadFromFile. A file that loads must survive a
// save and a second load unchanged: same size, the same state value in every cell and the same
// colour table.

#include "core/GameCore.h"
#include "fuzz/FuzzSupport.h"

#include <QtEndian>
#include <cstdlib>
#include <cstring>

namespace {

void ExpectSame(const TGame& Loaded, const TGame& Again)
{
    const TPaletteBitmap& Before = Loaded.Bitmap();
    const TPaletteBitmap& After = Again.Bitmap();
    fuzz::Expect(After.Width() == Before.Width() && After.Height() == Before.Height(),
                 "the saved bitmap reloads with another size");
    fuzz::Expect(After.ColorTable() == Before.ColorTable(),
                 "the saved bitmap reloads with another colour table");
    const TRasterView before = Before.ReadView();
    const TRasterView after = After.ReadView();
    for (int y = 0; y < Before.Height(); ++y)
        fuzz::Expect(std::memcmp(after.Row(y), before.Row(y), size_t(Before.Width())) == 0,
                     "a saved row reloads with other states");
}

#ifdef MORVANE_LIBFUZZER
// Above this many cells a picture takes the fuzzer seconds to load, save and load again, which
// tells nothing new: how far sizes may go is settled by the checks on the headers, which the
// fuzzer reaches through smaller sizes. The replay of the corpus in CTest takes every input,
// huge ones included.
constexpr qint64 LargestPictureCells = qint64(1) << 22;

// The cells the headers announce, as far as the input holds them (0 when it does not).
qint64 AnnouncedCells(const uint8_t* Data, size_t Size)
{
    if (Size < 26)
        return 0;
    if (qFromLittleEndian<quint32>(Data + 14) == 12) // the oldest header: 16-bit sizes
        return qint64(qFromLittleEndian<quint16>(Data + 18)) *
               qFromLittleEndian<quint16>(Data + 20);
    return std::abs(qint64(qFromLittleEndian<qint32>(Data + 18))) *
           std::abs(qint64(qFromLittleEndian<qint32>(Data + 22)));
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
#ifdef MORVANE_LIBFUZZER
    if (AnnouncedCells(Data, Size) > LargestPictureCells)
        return 0;
#endif
    fuzz::CheckPatternRoundTrip(QStringLiteral(".bmp"), Data, Size, ExpectSame);
    return 0;
}
