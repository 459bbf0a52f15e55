#include "core/GameCore.h"

#include "core/Raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr TCellColors DefaultGameColors = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};

// The mark the first pass gives a dead (0) or live (1) cell with n live neighbours: a dead cell
// with three is born, a live cell with fewer than two or more than three dies.
constexpr uint8_t NextState[2][9] = {
    {csSpace, csSpace, csSpace, csBorn, csSpace, csSpace, csSpace, csSpace, csSpace},
    {csDying, csDying, csAlive, csAlive, csDying, csDying, csDying, csDying, csDying}};

bool IsEmptyRect(const TRect& R)
{
    return R.Right <= R.Left || R.Bottom <= R.Top;
}

// Live-neighbour flags of one field row with a halo column on each side: 1 where the cell is
// alive (state 1) or dying (state 2), 0 elsewhere. The halo holds the opposite edge's cell when
// the field wraps and 0 at a hard border.
void LoadLiveFlags(const uint8_t* Row, int Width, bool Wrapping, uint8_t* Flags)
{
    for (int x = 0; x < Width; ++x) {
        const uint8_t v = Row[x];
        Flags[x + 1] = (v == csAlive) | (v == csDying);
    }
    Flags[0] = Wrapping ? Flags[Width] : 0;
    Flags[Width + 1] = Wrapping ? Flags[1] : 0;
}

} // namespace

TGame::TGame() : FCells(std::make_unique<TPaletteBitmap>())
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
    FCells->SetSize(w, h);
    SetColors(FColors);
    Clear();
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
    FCells->SetBuffer(Col, Row, Value);
}

void TGame::Clear()
{
    FName.clear();
    FComments.clear();
    Clear(Rect());
    FPending = false;
}

void TGame::Pass1()
{
    if (FPending)
        throw Exception("Pending");
    FActiveCells = 0;
    const int w = Width();
    const int h = Height();
    const TRasterView field = FCells->View();

    // Marks are written into the rows being read: a dying cell still counts as live and a born
    // cell does not, so the flags of a row are the same before and after it is marked.
    std::vector<uint8_t> flags(3 * static_cast<size_t>(w + 2));
    uint8_t* above = flags.data();
    uint8_t* current = above + (w + 2);
    uint8_t* below = current + (w + 2);
    auto loadRow = [&](int y, uint8_t* out) {
        if (FWrapping)
            y = (y + h) % h;
        if (y < 0 || y >= h)
            std::memset(out, 0, w + 2);
        else
            LoadLiveFlags(field.Row(y), w, FWrapping, out);
    };

    std::vector<uint8_t> columnSums(static_cast<size_t>(w + 2));
    loadRow(-1, above);
    loadRow(0, current);
    for (int y = 0; y < h; ++y) {
        loadRow(y + 1, below);
        for (int x = 0; x < w + 2; ++x)
            columnSums[x] = above[x] + current[x] + below[x];
        uint8_t* row = field.Row(y);
        int changed = 0;
        for (int x = 0; x < w; ++x) {
            const int n = columnSums[x] + columnSums[x + 1] + columnSums[x + 2] - current[x + 1];
            const uint8_t c = row[x];
            // Only dead and live cells change; marks and foreign values stay as they are.
            if (c <= csAlive) {
                const uint8_t next = NextState[c][n];
                changed += next != c;
                row[x] = next;
            }
        }
        FActiveCells += changed;
        std::swap(above, current);
        std::swap(current, below);
    }
    FPending = true;
}

void TGame::Pass2()
{
    if (!FPending)
        throw Exception("Not pending");
    const TRasterView field = FCells->View();
    for (int y = 0; y < field.Height; ++y) {
        uint8_t* row = field.Row(y);
        for (int x = 0; x < field.Width; ++x) {
            const uint8_t v = row[x];
            row[x] = v == csDying ? uint8_t(csSpace) : v == csBorn ? uint8_t(csAlive) : v;
        }
    }
    FPending = false;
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
    const std::unique_ptr<TPaletteBitmap> block = CreateCopy(Src);
    if (Clear)
        this->Clear(Src);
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
    Raster::Transform(turned->View(), FCells->View(), block, Transformation);
    Clear(block);
    Copy(*turned, {block.Left, block.Top});
    return {block.Left, block.Top, block.Left + turned->Width(), block.Top + turned->Height()};
}
