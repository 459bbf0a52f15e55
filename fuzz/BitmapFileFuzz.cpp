// Fuzz target: the ".bmp" reader, through TGame::LoadFromFile. A file that loads must survive a
// save and a second load unchanged: same size, the same state value in every cell and the same
// colour table.

#include "core/GameCore.h"
#include "fuzz/FuzzSupport.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    fuzz::CheckPatternRoundTrip(QStringLiteral(".bmp"), Data, Size, ExpectSame);
    return 0;
}
