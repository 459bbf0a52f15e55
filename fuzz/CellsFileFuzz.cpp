// Fuzz target: the ".cells" reader, through TGame::LoadFromFile. A file that loads must survive
// a save and a second load unchanged: same size, same live cells, and the name and comments as
// UTF-8 can hold them.

#include "core/GameCore.h"
#include "fuzz/FuzzSupport.h"

#include <QStringDecoder>

namespace {

// Text as it reads back from the UTF-8 the writer makes of it. QString::fromUtf8 would drop a
// leading U+FEFF, which the reader rightly keeps inside a line.
QString AsSaved(const QString& Text)
{
    QStringDecoder Decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return Decoder.decode(Text.toUtf8());
}

bool IsLive(TCellState State)
{
    return State != csSpace && State != csDying;
}

void ExpectSame(const TGame& Loaded, const TGame& Again)
{
    fuzz::Expect(Again.Width() == Loaded.Width() && Again.Height() == Loaded.Height(),
                 "the saved pattern reloads with another size");
    fuzz::Expect(Again.Name() == AsSaved(Loaded.Name()), "the saved name reloads changed");
    fuzz::Expect(Again.Comments().size() == Loaded.Comments().size(),
                 "the saved comments reload as another number of comments");
    for (qsizetype i = 0; i < Loaded.Comments().size(); ++i)
        fuzz::Expect(Again.Comments()[i] == AsSaved(Loaded.Comments()[i]),
                     "a saved comment reloads changed");
    for (int y = 0; y < Loaded.Height(); ++y)
        for (int x = 0; x < Loaded.Width(); ++x)
            fuzz::Expect(IsLive(Again.GetCellState(x, y)) == IsLive(Loaded.GetCellState(x, y)),
                         "a saved cell reloads with another state");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    fuzz::CheckPatternRoundTrip(QStringLiteral(".cells"), Data, Size, ExpectSame);
    return 0;
}
