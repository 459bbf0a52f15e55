/*
 * Copies a rectangle of cells into compact storage and writes it back. Take packs live cells as
 * bits and lists cells in further states by index and state; when those grow too many, it starts
 * over with a plain byte copy in FRaw. Put tells the two forms apart by whether FRaw is empty.
 * TFieldSnapshot adds the game's size and pending value, which Restore sets around the cells.
 */
#include "core/FieldSnapshot.h"

#include "core/GameCore.h"
#include "core/Progress.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Eight cells of states 0 and 1 as a byte, cell i at bit i: each cell's bit lands at bit 56 + i
// of the product, and no two partial products share a bit, so nothing carries.
uint8_t PackEight(uint64_t Cells)
{
    // Cells 0 and 2 alive give 0x05. A state of 2 in cell 0 would come out as cell 1 alive, so
    // Take tests the word against AboveAlive first.
    return uint8_t((Cells * 0x0102040810204080ULL) >> 56);
}

uint64_t LoadEight(const uint8_t* Cells)
{
    uint64_t word;
    // An area may start at any column, so the address need not be aligned for a 64-bit read.
    std::memcpy(&word, Cells, sizeof word);
    return word;
}

// The eight cells of one packed byte, cell i in byte i (little-endian words).
const std::array<uint64_t, 256>& UnpackTable()
{
    static const std::array<uint64_t, 256> table = [] {
        std::array<uint64_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                if (b & (1 << i))
                    t[b] |= uint64_t(1) << (8 * i);
        return t;
    }();
    return table;
}

constexpr uint64_t AboveAlive = 0xFEFEFEFEFEFEFEFEULL;

} // namespace

TCellBlock TCellBlock::Take(const TRasterView& Field, const TRect& Area)
{
    TCellBlock b;
    const int w = b.FWidth = std::max(Area.Width(), 0);
    const int h = b.FHeight = std::max(Area.Height(), 0);
    const qsizetype rowBytes = (w + 7) / 8;
    // Past this many cells in other states the lists cost more than the cells themselves.
    const qsizetype otherLimit = qsizetype(w) * h / 8;
    // The mixed and tail paths below only OR bits in, so they rely on these bytes starting at 0.
    b.FAlive.resize(size_t(rowBytes * h));
    TRowProgress progress(h, w, false);
    for (int y = 0; y < h; ++y) {
        progress(y);
        const uint8_t* row = Field.Row(Area.Top + y) + Area.Left;
        uint8_t* bits = b.FAlive.data() + y * rowBytes;
        // The index counts cells without row padding: x 3 of row 2 in a block 10 wide is 23. Both
        // lists must grow together, since Put pairs them by position.
        const auto other = [&](int x) {
            b.FOtherIndex.push_back(uint32_t(qsizetype(y) * w + x));
            b.FOtherState.push_back(row[x]);
        };
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            const uint64_t eight = LoadEight(row + x);
            if (!(eight & AboveAlive)) [[likely]] {
                bits[x / 8] = PackEight(eight);
                continue;
            }
            for (int i = 0; i < 8; ++i)
                if (row[x + i] == csAlive)
                    bits[x / 8] |= uint8_t(1u << i);
                else if (row[x + i] != csSpace)
                    other(x + i);
        }
        // The last w % 8 cells go singly: a load of eight would reach past the area's right edge.
        for (; x < w; ++x)
            if (row[x] == csAlive)
                bits[x / 8] |= uint8_t(1u << (x % 8));
            else if (row[x] != csSpace)
                other(x);
        // Tested once per row. For 80 x 10 cells the limit is 100, so the row that lists the 101st
        // cell switches the block to the raw form, copied again from row 0.
        if (qsizetype(b.FOtherIndex.size()) > otherLimit) {
            b.FAlive = {};
            b.FOtherIndex = {};
            b.FOtherState = {};
            b.FRaw.resize(size_t(qsizetype(w) * h));
            for (int r = 0; r < h; ++r)
                std::memcpy(b.FRaw.data() + qsizetype(r) * w, Field.Row(Area.Top + r) + Area.Left,
                            size_t(w));
            return b;
        }
    }
    // Bytes() counts capacity, so room left over from push_back would be charged to the block.
    b.FOtherIndex.shrink_to_fit();
    b.FOtherState.shrink_to_fit();
    return b;
}

void TCellBlock::Put(const TRasterView& Field, TPoint At) const
{
    const int w = FWidth;
    const auto row = [&](int y) { return Field.Row(At.Y + y) + At.X; };
    // The raw form implies at least one listed cell, so FRaw is never empty in it.
    if (!FRaw.empty()) {
        for (int y = 0; y < FHeight; ++y)
            std::memcpy(row(y), FRaw.data() + qsizetype(y) * w, size_t(w));
        return;
    }
    const qsizetype rowBytes = (w + 7) / 8;
    const std::array<uint64_t, 256>& unpack = UnpackTable();
    TRowProgress progress(FHeight, w, false);
    for (int y = 0; y < FHeight; ++y) {
        progress(y);
        uint8_t* cells = row(y);
        const uint8_t* bits = FAlive.data() + y * rowBytes;
        int x = 0;
        for (; x + 8 <= w; x += 8)
            std::memcpy(cells + x, &unpack[bits[x / 8]], 8);
        for (; x < w; ++x)
            cells[x] = (bits[x / 8] >> (x % 8)) & 1;
    }
    // This must follow the unpacking, which wrote 0 into these cells. Index 23 at width 10 goes
    // back to row 2, column 3.
    for (size_t i = 0; i < FOtherIndex.size(); ++i)
        row(int(FOtherIndex[i] / uint32_t(w)))[FOtherIndex[i] % uint32_t(w)] = FOtherState[i];
}

qsizetype TCellBlock::Bytes() const
{
    return qsizetype(FAlive.capacity() + FOtherIndex.capacity() * sizeof(uint32_t) +
                     FOtherState.capacity() + FRaw.capacity());
}

TFieldSnapshot TFieldSnapshot::Take(const TGame& Game)
{
    TFieldSnapshot s;
    s.FSize = Game.Size();
    s.FPending = Game.Pending();
    s.FCells = TCellBlock::Take(Game.Bitmap().ReadView(), Game.Rect());
    return s;
}

void TFieldSnapshot::Restore(TGame& Game) const
{
    // The size comes first: Put writes the block's full width and height through the view without
    // clipping.
    Game.SetSize(FSize);
    FCells.Put(Game.Bitmap().View(), {0, 0});
    Game.SetPending(FPending);
}
