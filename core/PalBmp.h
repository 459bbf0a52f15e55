#pragma once
// An indexed bitmap of 8 bits per pixel with a 256-entry colour table and direct access to its
// bottom-up pixel rows. The cell field and every block of cells travel in one.

#include "core/Raster.h"
#include "core/Types.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Pixel memory comes from calloc already zeroed, and value-initialising an element leaves it as
// it is: a new bitmap is all 0 without a pass over it, and the pages of a large one are touched
// only when they are written. (Only ever grown by construction or copying, never by resize.)
// Memory that is written whole at once may come from malloc instead (Zeroed false): calloc must
// clear memory the C library had kept from an earlier field, a pass as long as the writing.
template <typename T>
struct TZeroedAllocator
{
    using value_type = T;
    // Either way the memory goes back through free: any allocator may release any other's.
    using propagate_on_container_swap = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    bool Zeroed = true;

    TZeroedAllocator() = default;
    explicit TZeroedAllocator(bool AZeroed) noexcept : Zeroed(AZeroed) {}
    template <typename U>
    TZeroedAllocator(const TZeroedAllocator<U>& Other) noexcept : Zeroed(Other.Zeroed)
    {
    }

    T* allocate(size_t Count)
    {
        if (Count > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        if (void* memory = Zeroed ? std::calloc(Count, sizeof(T)) : std::malloc(Count * sizeof(T)))
            return static_cast<T*>(memory);
        throw std::bad_alloc();
    }
    void deallocate(T* Memory, size_t) noexcept { std::free(Memory); }
    template <typename U>
    void construct(U*) noexcept
    {
    }
    template <typename U, typename... TArgs>
    void construct(U* At, TArgs&&... Args)
    {
        ::new (static_cast<void*>(At)) U(std::forward<TArgs>(Args)...);
    }
    // Copies of a bitmap's pixels are zeroed memory again.
    TZeroedAllocator select_on_container_copy_construction() const { return {}; }
    template <typename U>
    bool operator==(const TZeroedAllocator<U>&) const noexcept
    {
        return true;
    }
};

// Told once, just before the next access to a bitmap's pixels, that the access is about to
// happen: an owner that keeps work on the pixels pending finishes it there.
class TPixelAccessObserver
{
public:
    virtual void PixelsAccessed() = 0;

protected:
    ~TPixelAccessObserver() = default;
};

class TPaletteBitmap
{
public:
    TPaletteBitmap();
    virtual ~TPaletteBitmap() = default;
    TPaletteBitmap(const TPaletteBitmap&) = delete;
    TPaletteBitmap& operator=(const TPaletteBitmap&) = delete;

    // Unchecked resize: callers pass positive sizes. Keeps the colour table; the pixel values
    // afterwards are all 0.
    virtual void SetSize(int AWidth, int AHeight);

    // As SetSize, but the pixel values afterwards are whatever the memory held: for a caller that
    // writes every byte of every row (BytesPerLine() of them) before any other use.
    void SetSizeUnset(int AWidth, int AHeight);

    // Checked resize (the Size property): nothing happens for the current size; a width or height
    // below 1 raises "Invalid size.".
    void SetSize(const TSize& Value);
    TSize Size() const { return {FWidth, FHeight}; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    // Refreshes the cached layout from the pixel memory the bitmap holds.
    void UpdateBufferInfo();

    // Takes over another bitmap's size, pixels and whole colour table.
    void Assign(const TPaletteBitmap& Source);
    // Takes over another bitmap's size, pixels and whole colour table without copying the pixels;
    // Source is left without pixels.
    void Assign(TPaletteBitmap&& Source);
    // Takes over an indexed picture (Format_Indexed8) whole: size, pixels and colour table.
    void Assign(const QImage& Indexed);

    int ColorCount() const { return FColorCount; }
    TColorArray Colors() const;
    // Writes entries 0 to n - 1; n must be 1 to 256 ("Invalid number of colors (up to 256).").
    void SetColors(const TColorArray& Value);
    TColor GetColor(int Index) const;
    void SetColor(int Index, TColor Color);
    // The whole table, each entry 0x00RRGGBB (blue in the lowest byte), as a BMP file holds it.
    const std::array<uint32_t, 256>& ColorTable() const { return FTable; }
    void SetColorTable(const std::array<uint32_t, 256>& Table) { FTable = Table; }

    // Checked pixel access: -1 outside the bitmap on reading, nothing happens on writing.
    int GetBuffer(int x, int y) const;
    void SetBuffer(int x, int y, int Value);
    // Unchecked pixel access: (x, y) must lie inside the bitmap.
    int GetRaw(int x, int y) const
    {
        BeforeRead();
        return *Address(x, y);
    }
    void SetRaw(int x, int y, int Value)
    {
        BeforeWrite();
        *Address(x, y) = static_cast<uint8_t>(Value);
    }
    uint8_t* GetAddress(int x, int y) const
    {
        BeforeWrite();
        return Address(x, y);
    }

    uint8_t* Memory() const
    {
        BeforeWrite();
        return FBuffer;
    }
    // Pixel memory for reading only (drawing, filming): handing it out is no write access, so it
    // costs the game's engine no fresh look at the whole field.
    const uint8_t* ReadAddress(int x, int y) const
    {
        BeforeRead();
        return Address(x, y);
    }
    TRasterView ReadView() const
    {
        BeforeRead();
        return {FBuffer, FBytesPerLine, FWidth, FHeight};
    }
    qsizetype MemorySize() const { return static_cast<qsizetype>(FBytesPerLine) * FHeight; }
    int BytesPerLine() const { return FBytesPerLine; }
    TRasterView View() const
    {
        BeforeWrite();
        return {FBuffer, FBytesPerLine, FWidth, FHeight};
    }

    // Calls Observer->PixelsAccessed() once, before the next access to the pixels through any
    // member of this bitmap, reading or writing; nullptr cancels a pending call.
    void NotifyBeforeNextAccess(TPixelAccessObserver* Observer) { FObserver = Observer; }
    // Grows with every access through which the pixels may have been written: every write,
    // resize or assignment and every handing out of pixel memory (Memory, GetAddress, View,
    // ImageView). Pointers handed out stay usable for writing only until the bitmap's owner
    // next works on the pixels itself (the game: its next pass).
    uint64_t WriteAccesses() const { return FWriteAccesses; }

    // The pixels as an indexed QImage sharing this bitmap's memory, upside down (bottom row
    // first), with the colour table at full alpha. Valid until the bitmap is resized.
    QImage ImageView();

private:
    // The pixel memory and its description: what the cached fields below are read from.
    std::vector<uint8_t, TZeroedAllocator<uint8_t>> FPixels;
    int FImageWidth = 0;
    int FImageHeight = 0;
    std::array<uint32_t, 256> FTable{};

    uint8_t* FBuffer = nullptr;
    int FBytesPerLine = 0;
    int FWidth = 0;
    int FHeight = 0;
    int FColorCount = 16;

    mutable TPixelAccessObserver* FObserver = nullptr;
    mutable uint64_t FWriteAccesses = 0;

    void AllocatePixels(int AWidth, int AHeight, bool Zeroed = true);
    uint8_t* Address(int x, int y) const
    {
        return FBuffer + static_cast<qsizetype>(FHeight - y - 1) * FBytesPerLine + x;
    }
    void BeforeRead() const
    {
        if (FObserver) [[unlikely]]
            NotifyObserver();
    }
    void BeforeWrite() const
    {
        BeforeRead();
        ++FWriteAccesses;
    }
    void NotifyObserver() const;
};

// Bytes per stored row of an 8-bit bitmap of the given width: rounded up to a multiple of 4.
inline int BytesPerLineFor(int Width)
{
    return ((Width + 3) / 4) * 4;
}
