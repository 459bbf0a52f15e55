// Fuzz target: pasting a "CF_CELLS" block with TGame::CopyFromClipboard. The input's first four
// bytes choose the field (1 to 32 cells each way) and the target cell (-128 to 127 each way); the
// rest is the block put on the clipboard. Every field cell must then hold what the block puts
// there, and 0 where it puts nothing; a block too short for the cells it announces, or a target
// beyond the field, changes nothing.

#include "core/GameCore.h"
#include "fuzz/FuzzSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtEndian>

namespace {

constexpr size_t SetupSize = 4;

struct TBlock
{
    const uint8_t* Cells = nullptr;
    qint64 Width = 0;
    qint64 Height = 0;
    bool Complete = false; // holds every cell it announces
};

TBlock ParseBlock(const uint8_t* Data, size_t Size)
{
    TBlock Block;
    if (Size < 8)
        return Block;
    Block.Width = qFromLittleEndian<qint32>(Data);
    Block.Height = qFromLittleEndian<qint32>(Data + 4);
    Block.Cells = Data + 8;
    Block.Complete =
        Block.Width >= 0 && Block.Height >= 0 && qint64(Size) - 8 >= Block.Width * Block.Height;
    return Block;
}

// The state the paste must leave in field cell (x, y) when the block lands at Target.
uint8_t ExpectedState(const TBlock& Block, TPoint Target, int x, int y)
{
    const qint64 Column = qint64(x) - Target.X;
    const qint64 Row = qint64(y) - Target.Y;
    if (Column < 0 || Row < 0 || Column >= Block.Width || Row >= Block.Height)
        return csSpace;
    return Block.Cells[Row * Block.Width + Column];
}

void PutOnClipboard(const uint8_t* Data, size_t Size)
{
    auto* Mime = new QMimeData;
    Mime->setData(CellsClipboardFormat(),
                  QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    QGuiApplication::clipboard()->setMimeData(Mime);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnsureGuiApplication();
    RegisterClipboardFormat();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < SetupSize)
        return 0;
    TGame Game;
    Game.SetSize({1 + Data[0] % 32, 1 + Data[1] % 32});
    const TPoint Target{static_cast<int8_t>(Data[2]), static_cast<int8_t>(Data[3])};
    const TBlock Block = ParseBlock(Data + SetupSize, Size - SetupSize);
    PutOnClipboard(Data + SetupSize, Size - SetupSize);

    const TRect Untouched{Target.X, Target.Y, -7, -7};
    TRect Dst = Untouched;
    Game.CopyFromClipboard(0, Dst);

    const bool Lands = Block.Complete && Target.X < Game.Width() && Target.Y < Game.Height();
    if (!Lands)
        fuzz::Expect(Dst == Untouched, "a paste that writes nothing changed the target");
    else
        fuzz::Expect(Dst.Left >= 0 && Dst.Top >= 0 && Dst.Right <= Game.Width() &&
                         Dst.Bottom <= Game.Height(),
                     "the pasted rectangle reaches beyond the field");
    for (int y = 0; y < Game.Height(); ++y)
        for (int x = 0; x < Game.Width(); ++x)
            fuzz::Expect(Game.GetCellState(x, y) ==
                             (Lands ? ExpectedState(Block, Target, x, y) : TCellState(csSpace)),
                         "a field cell holds another state than the block put there");
    return 0;
}
