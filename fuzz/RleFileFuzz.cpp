// Fuzz target: the ".rle" reader, through the table of formats, from bytes in memory. A refused
// input leaves the game exactly as it was; an input that loads, saved as RLE and read again,
// gives the same field: size, edges, name, comments and live cells. Every input is read on one
// thread and, cut into parts however short it is, on three: both give the same field or the
// same message.

#include "core/GameCore.h"
#include "core/PatternFormats.h"
#include "core/RleFile.h"
#include "core/WorkPool.h"
#include "fuzz/FuzzSupport.h"

#include <QBuffer>
#include <QStringDecoder>

namespace {

// Fields larger than this are loaded but not saved and read again, which would only slow the
// fuzzer down; inputs with a number above MaxNumber (a size, a count, a position) are passed
// over, as they make fields of gigabytes out of a few bytes.
constexpr qint64 MaxRoundTripCells = 4'000'000;
constexpr qint64 MaxNumber = 100'000;
// Patterns larger than this are refused like those larger than the field they are pasted into,
// once the memory check has passed them: fields of up to 2 GB, which the memory check allows,
// cost the fuzzer a second each for nothing new.
constexpr TSize Largest{2000, 2000};

bool HasLargeNumber(const uint8_t* Data, size_t Size)
{
    qint64 number = 0;
    for (size_t i = 0; i < Size; ++i) {
        if (Data[i] >= '0' && Data[i] <= '9') {
            number = number * 10 + (Data[i] - '0');
            if (number > MaxNumber)
                return true;
        } else
            number = 0;
    }
    return false;
}

const TPatternFormat& RleFormat()
{
    return PatternFormatOf(QStringLiteral("p.rle"));
}

void Read(TGame& Game, QByteArray Bytes, const TPatternPlacement& Placement = {})
{
    QBuffer source(&Bytes);
    source.open(QIODevice::ReadOnly);
    RleFormat().Read(source, Game, Placement);
}

QByteArray Written(const TGame& Game)
{
    QByteArray bytes;
    RleFormat().Write(Game, [&bytes](QByteArrayView Part) { bytes.append(Part); });
    return bytes;
}

bool IsLive(int State)
{
    return State == csAlive || State == csBorn;
}

bool SameLiveCells(const TGame& A, const TGame& B)
{
    if (A.Size() != B.Size())
        return false;
    for (int y = 0; y < A.Height(); ++y)
        for (int x = 0; x < A.Width(); ++x)
            if (IsLive(A.GetCellState(x, y)) != IsLive(B.GetCellState(x, y)))
                return false;
    return true;
}

// Text as it reads back from the UTF-8 the writer makes of it.
QString AsSaved(const QString& Text)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(Text.toUtf8());
}

// The field, name and comments a read gives, or its message.
QString Outcome(const QByteArray& Input, int Threads)
{
    TWorkPool::SetThreads(Threads);
    TGame game;
    try {
        Read(game, Input, {std::nullopt, Largest});
    } catch (const std::exception& e) {
        return QStringLiteral("refused: ") + QString::fromUtf8(e.what());
    }
    QString text =
        QStringLiteral("%1x%2 %3 ").arg(game.Width()).arg(game.Height()).arg(game.Wrapping());
    text += game.Name() + u'|' + game.Comments().join(u'|') + u'|';
    for (int y = 0; y < game.Height(); ++y)
        for (int x = 0; x < game.Width(); ++x)
            text += IsLive(game.GetCellState(x, y)) ? u'1' : u'.';
    return text;
}

void MakeStart(TGame& Game)
{
    Game.SetSize({7, 5});
    Game.SetWrapping(true);
    Game.SetCellState(1, 1, csAlive);
    Game.SetCellState(3, 2, csBorn);
    Game.SetName(QStringLiteral("start"));
    Game.SetComments({QStringLiteral("kept")});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (HasLargeNumber(Data, Size))
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(Data), qsizetype(Size));
    SetRleMinimumPartsBytes(1);
    fuzz::Expect(Outcome(input, 1) == Outcome(input, 3),
                 "an input read on three threads gives another field or message than on one");
    TWorkPool::SetThreads(3);
    TGame loaded;
    MakeStart(loaded);
    try {
        Read(loaded, input, {std::nullopt, Largest});
    } catch (const std::exception&) {
        TGame start;
        MakeStart(start);
        fuzz::Expect(SameLiveCells(loaded, start) && loaded.Wrapping() &&
                         loaded.GetCellState(3, 2) == csBorn && loaded.Name() == start.Name() &&
                         loaded.Comments() == start.Comments(),
                     "a refused input changed the game");
        return 0;
    }
    fuzz::Expect(loaded.Width() > 0 && loaded.Height() > 0, "a loaded field is empty");
    if (qint64(loaded.Width()) * loaded.Height() > MaxRoundTripCells)
        return 0;

    TGame again;
    again.SetWrapping(!loaded.Wrapping());
    Read(again, Written(loaded));
    fuzz::Expect(SameLiveCells(loaded, again), "a saved field reads back with other cells");
    fuzz::Expect(again.Wrapping() == loaded.Wrapping(), "a saved field reads back other edges");
    fuzz::Expect(again.Name() == AsSaved(loaded.Name()), "a saved name reads back changed");
    fuzz::Expect(again.Comments().size() == loaded.Comments().size(),
                 "saved comments read back as another number of comments");
    for (qsizetype i = 0; i < loaded.Comments().size(); ++i)
        fuzz::Expect(again.Comments()[i] == AsSaved(loaded.Comments()[i]),
                     "a saved comment reads back changed");

    // On a plane it fits in, a pattern without a grid is centred and keeps its cells.
    TGame onPlane;
    Read(onPlane, input, {TSize{64, 48}, Largest});
    fuzz::Expect(onPlane.Width() >= 64 || onPlane.Size() == loaded.Size(),
                 "a pattern on a plane got another size than the plane's or its own");
    return 0;
}
