#include "core/GameCore.h"

#include "core/LifeEngine.h"
#include "core/Progress.h"
#include "core/Raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr TCellColors DefaultGameColors = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};

bool IsEmptyRect(const TRect& R)
{
    return R.Right <= R.Left || R.Bottom <= R.Top;
}

} // namespace

TGame::TGame()
    : FCells(std::make_unique<TPaletteBitmap>()), FEngine(std::make_unique<TLifeEngine>())
{
    SetSize({100, 100});
    SetColors(DefaultGameColors);
}

TGame::~TGame() = default;

void TGame::SetSize(const TSize& Value)
{
    const int w = Value.cx <= 0 ? 3 : Value.cx;
    const int h = Value.cy <= 0 ? 3 : Value.cy;
    if (w == Width() && h == Height())
        return;
    // The new pixel memory is all 0 already: only the rest of the game is cleared.
    FCells->SetSize(w, h);
    EngineFieldCleared();
    SetColors(FColors);
    FName.clear();
    FComments.clear();
    FPending = false;
}

void TGame::Reset(const TSize& Value)
{
    const bool pending = FPending;
    const TSize before = Size();
    SetSize(Value);
    if (Size() == before)
        Clear();
    FPending = pending;
}

void TGame::Reset(TPaletteBitmap&& Cells)
{
    FCells->Assign(std::move(Cells));
    SetColors(FColors);
    FName.clear();
    FComments.clear();
}

void TGame::SetColors(const TCellColors& Value)
{
    FColors = Value;
    FCells->SetColors(TColorArray(Value.begin(), Value.end()));
}

TCellState TGame::GetCellState(int Col, int Row) const
{
    return static_cast<TCellState>(FCells->GetBuffer(Col, Row));
}

void TGame::SetCellState(int Col, int Row, TCellState Value)
{
    if (Col < 0 || Row < 0 || Col >= Width() || Row >= Height())
        return;
    // The read writes deferred marks first, so that the engine knows them too.
    const TCellState old = GetCellState(Col, Row);
    if (FCells->WriteAccesses() == FEngineWrites && FEngine->PopulationKnown()) {
        // The engine keeps what it knows, the live count with it: no look at the whole field at
        // the next pass.
        FCells->SetBuffer(Col, Row, Value);
        FEngine->NoteCellWritten(FCells->ReadView(), Col, Row, old, uint8_t(Value));
        EngineDone();
        return;
    }
    // Without a known count (the field written otherwise since) nothing is carried: a write
    // costs what it did.
    const std::optional<int> before = PopulationWithoutCounting();
    FCells->SetBuffer(Col, Row, Value);
    if (!before)
        return;
    FCountedPopulation = *before + int(IsLive(Value)) - int(IsLive(old));
    FCountedWrites = FCells->WriteAccesses();
}

void TGame::Clear()
{
    FName.clear();
    FComments.clear();
    Clear(Rect());
    FPending = false;
    EngineFieldCleared();
}

void TGame::SetPending(bool Value)
{
    WriteDeferredMarks();
    // The marks of a first pass left for the next generation to commit: to the engine they are
    // now marks that no pass made, which it counts by a look at the field.
    if (FPending && !Value)
        FEngine->Forget();
    FPending = Value;
}

int TGame::ActiveCells() const
{
    WriteDeferredMarks();
    return FActiveCells;
}

std::optional<int> TGame::PopulationWithoutCounting() const
{
    if (FCells->WriteAccesses() == FEngineWrites && FEngine->PopulationKnown())
        return FEngine->KnownPopulation();
    if (FCells->WriteAccesses() == FCountedWrites)
        return FCountedPopulation;
    return std::nullopt;
}

int TGame::Population() const
{
    if (const std::optional<int> known = PopulationWithoutCounting())
        return *known;
    const int population = FEngine->Population(EngineField());
    EngineDone();
    return population;
}

void TGame::Pass1()
{
    if (FPending)
        throw Exception("Pending");
    FPending = true;
    FMarksDeferred = true;
    FMarksWrapping = FWrapping;
    FCells->NotifyBeforeNextAccess(this);
}

void TGame::Pass2()
{
    if (!FPending)
        throw Exception("Not pending");
    // Cells the engine still owes are written at the next look, also when the pass fails.
    struct TOwedCellsWatch
    {
        TGame* Game;
        ~TOwedCellsWatch()
        {
            if (Game->FEngine->OwesCells())
                Game->FCells->NotifyBeforeNextAccess(Game);
        }
    } watch{this};
    if (FMarksDeferred) {
        // Nobody saw the marks: both passes in one sweep.
        FMarksDeferred = false;
        FCells->NotifyBeforeNextAccess(nullptr);
        FActiveCells = FEngine->Advance(EngineField(), FMarksWrapping);
    } else
        FEngine->Commit(EngineField());
    EngineDone();
    FPending = false;
}

void TGame::PixelsAccessed()
{
    WriteDeferredMarks();
    WriteOwedCells();
}

void TGame::WriteOwedCells() const
{
    if (!FEngine->OwesCells())
        return;
    FCells->NotifyBeforeNextAccess(nullptr);
    FEngine->WriteOwedCells(EngineField());
    EngineDone();
}

void TGame::WriteDeferredMarks() const
{
    if (!FMarksDeferred)
        return;
    FMarksDeferred = false;
    FCells->NotifyBeforeNextAccess(nullptr);
    FActiveCells = FEngine->Mark(EngineField(), FMarksWrapping);
    EngineDone();
}

TRasterView TGame::EngineField() const
{
    if (FCells->WriteAccesses() != FEngineWrites)
        FEngine->Forget();
    return FCells->View();
}

void TGame::EngineDone() const
{
    FEngineWrites = FCells->WriteAccesses();
}

void TGame::EngineFieldCleared()
{
    FEngine->NoteFieldCleared(FCells->ReadView());
    EngineDone();
}

std::unique_ptr<TPaletteBitmap> TGame::CreateCompatibleBitmap(int AWidth, int AHeight) const
{
    auto bitmap = std::make_unique<TPaletteBitmap>();
    bitmap->SetColors(FCells->Colors());
    bitmap->SetSize(AWidth, AHeight);
    return bitmap;
}

std::unique_ptr<TPaletteBitmap> TGame::CreateCopy(const TRect& ARect) const
{
    auto bitmap = CreateCompatibleBitmap(ARect.Width(), ARect.Height());
    Raster::CopyRect(bitmap->View(), {0, 0}, FCells->View(), ARect);
    return bitmap;
}

void TGame::Copy(const TPaletteBitmap& Src, TPoint pt)
{
    const TRasterView source = Src.View();
    Raster::CopyRect(FCells->View(), pt, source, source.Bounds());
}

void TGame::Insert(const TGame& Source, TPoint pt)
{
    Copy(*Source.FCells, pt);
}

void TGame::Assign(const TGame& Source)
{
    if (&Source == this)
        return;
    FCells->SetSize(Source.Width(), Source.Height());
    std::memcpy(FCells->Memory(), Source.FCells->Memory(), Source.FCells->MemorySize());
    FName = Source.FName;
    FComments = Source.FComments;
}

void TGame::Clear(const TRect& ARect)
{
    Raster::FillRect(FCells->View(), ARect, csSpace);
}

void TGame::AddBitmap(const QImage& Bmp, int x, int y, bool Centered)
{
    if (Centered) {
        x -= Bmp.width() / 2;
        y -= Bmp.height() / 2;
    }
    // The field's table holds the state colours and, from entry 4 to 15, the standard colours.
    Raster::CopyTrueColor(FCells->View(), {x, y}, Bmp, FCells->ColorTable().data(),
                          FCells->ColorCount(), std::max(FCells->ColorCount(), 16));
}

void TGame::Paste(int x, int y, const QImage& Bmp)
{
    AddBitmap(Bmp, x, y, false);
}

void TGame::MoveRect(const TRect& Src, TPoint Dst, bool Clear)
{
    std::unique_ptr<TPaletteBitmap> block;
    {
        const TProgressPart copying(0, 0.4);
        block = CreateCopy(Src);
    }
    if (Clear) {
        const TProgressPart clearing(0.4, 0.6);
        this->Clear(Src);
    }
    const TProgressPart placing(0.6, 1);
    Copy(*block, Dst);
}

TRect TGame::Transform(const TRect& ARect, TTransformation Transformation)
{
    if (IsEmptyRect(ARect))
        return ARect;
    // Only the part of the block inside the field can be turned.
    const TRect block = Raster::Intersect(ARect, Rect());
    if (IsEmptyRect(block))
        return ARect;
    const int w = block.Width();
    const int h = block.Height();
    const bool quarterTurn = Transformation == trLeft || Transformation == trRight;
    const std::unique_ptr<TPaletteBitmap> turned =
        quarterTurn ? CreateCompatibleBitmap(h, w) : CreateCompatibleBitmap(w, h);
    {
        const TProgressPart turning(0, 0.6);
        Raster::Transform(turned->View(), FCells->View(), block, Transformation);
    }
    {
        const TProgressPart clearing(0.6, 0.7);
        Clear(block);
    }
    const TProgressPart placing(0.7, 1);
    Copy(*turned, {block.Left, block.Top});
    return {block.Left, block.Top, block.Left + turned->Width(), block.Top + turned->Height()};
}
