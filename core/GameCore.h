#pragma once
// The cell field of Conway's Life (B3/S23) and its generation in two passes, with the region
// operations, the pattern files and the clipboard exchange that work on it.

#include "core/Exception.h"
#include "core/LifeEngine.h"
#include "core/PalBmp.h"
#include "core/Types.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qwindowdefs.h>

// Fixes the name of the clipboard format under which regions of cells travel ("CF_CELLS").
// Called once from main before any window exists; calling it again changes nothing. Until it has
// run, CopyToClipboard and CopyFromClipboard do nothing.
void RegisterClipboardFormat();
// The registered format name, empty before RegisterClipboardFormat has run.
QString CellsClipboardFormat();

// The generation runs on TLifeEngine. Pass1 only notes that the marks are due; they are written
// the moment anybody reaches the field (any cell access, region operation, file, clipboard or
// pixel access through Bitmap()) or asks for ActiveCells, so that a Pass2 that follows unobserved
// computes the whole generation in one sweep. Likewise the cells of a generation the engine
// computed as bits are written only when somebody reaches the field. Pixel pointers taken from
// Bitmap() serve until the next pass; take them again afterwards.
class TGame : private TPixelAccessObserver
{
public:
    TGame();
    ~TGame();
    TGame(const TGame&) = delete;
    TGame& operator=(const TGame&) = delete;

    // Writing a size: a width or height of 0 or less becomes 3; another size than the current
    // one clears the game (cells, name, comments, pending pass).
    TSize Size() const { return FCells->Size(); }
    void SetSize(const TSize& Value);
    int Width() const { return FCells->Width(); }
    int Height() const { return FCells->Height(); }
    TRect Rect() const { return {0, 0, Width(), Height()}; }

    bool Pending() const { return FPending; }
    // For putting back a saved field whose cells hold the marks of a first pass already: whether
    // a second pass is due.
    void SetPending(bool Value);
    const TCellColors& Colors() const { return FColors; }
    void SetColors(const TCellColors& Value);
    TPaletteBitmap& Bitmap() const { return *FCells; }
    bool Wrapping() const { return FWrapping; }
    void SetWrapping(bool Value) { FWrapping = Value; }
    int ActiveCells() const;
    // The live cells: states 1 and 2 (before a committed pass; after one, the 1s). The passes
    // keep it from the counts they make anyway, and single-cell writes and Clear keep it too; the
    // field is counted only after it was written by anything else, once.
    int Population() const;
    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    QStringList& Comments() { return FComments; }
    const QStringList& Comments() const { return FComments; }
    void SetComments(const QStringList& Value) { FComments = Value; }

    // The state of the cell in column Col, row Row; 255 outside the field. Writing outside the
    // field does nothing.
    TCellState GetCellState(int Col, int Row) const;
    void SetCellState(int Col, int Row, TCellState Value);

    // Empties the game: no name, no comments, every cell dead, nothing pending.
    void Clear();
    // For the pattern readers: every cell dead at Size (as SetSize corrects it), no name and no
    // comments, whether or not the size changes. A pending pass stays pending, as the window's
    // Open leaves it; its marks went with the cells.
    void Reset(const TSize& Value);
    // For the pattern readers: Cells, made whole beforehand, becomes the field (size and states)
    // with the game's colours, no name and no comments; Cells is left without pixels. A pending
    // pass stays pending, as with Reset.
    void Reset(TPaletteBitmap&& Cells);
    // Marks the cells that die (2) and that are born (3); raises "Pending" while a pass is pending.
    void Pass1();
    // Commits the marks; raises "Not pending" unless a pass is pending.
    void Pass2();

    // Region operations. None changes Pending, ActiveCells, Colors or Wrapping; cells that would
    // land outside the field are dropped.
    std::unique_ptr<TPaletteBitmap> CreateCompatibleBitmap(int AWidth, int AHeight) const;
    std::unique_ptr<TPaletteBitmap> CreateCopy(const TRect& ARect) const;
    void Copy(const TPaletteBitmap& Src, TPoint pt);
    void Insert(const TGame& Source, TPoint pt);
    void Assign(const TGame& Source);
    void Clear(const TRect& ARect);
    void AddBitmap(const QImage& Bmp, int x, int y, bool Centered);
    void Paste(int x, int y, const QImage& Bmp);
    void MoveRect(const TRect& Src, TPoint Dst, bool Clear);
    TRect Transform(const TRect& ARect, TTransformation Transformation);

    // Pattern files, through the table of formats (core/PatternFormats.h). The extension chooses
    // the format: ".cells" (also when there is none), ".bmp" or ".rle", in any case; any other
    // raises "Unknown file type." before the file is touched. An ".rle" file with a bounded grid also sets Wrapping (core/RleFile.h).
    // Loading replaces the pattern; a ".cells" file without its header raises "Invalid file.".
    // Saving replaces the file only once every byte is written. File errors carry the system's
    // message.
    void LoadFromFile(const QString& Filename);
    void SaveToFile(const QString& Filename) const;

    // Clipboard exchange of a region under the format "CF_CELLS": w and h as little-endian 32-bit
    // integers, then w x h states row by row from the top. The window handle is not needed on
    // this platform. Copying replaces everything on the clipboard; Src must lie inside the field
    // (not checked), and a region whose block would exceed 2^31 - 1 bytes is not copied. Pasting
    // puts the block's top-left cell at (Dst.Left, Dst.Top), clips it to the field and returns the
    // cells written in Dst; a target at or beyond the right or bottom edge changes nothing.
    // Neither reports a failure; a block shorter than the cells it announces is ignored.
    void CopyToClipboard(WId hWnd, const TRect& Src) const;
    void CopyFromClipboard(WId hWnd, TRect& Dst);

private:
    std::unique_ptr<TPaletteBitmap> FCells;
    bool FPending = false;
    TCellColors FColors{};
    bool FWrapping = false;
    mutable int FActiveCells = 0;
    QString FName;
    QStringList FComments;

    std::unique_ptr<TLifeEngine> FEngine;
    // Pass1 ran but its marks are not written yet (nobody has looked at the field since).
    mutable bool FMarksDeferred = false;
    // The wrapping in force when that Pass1 ran.
    bool FMarksWrapping = false;
    // The field's count of write accesses right after the engine's last pass, or after a write
    // the engine was told of: any other value means somebody else may have written to the field
    // since.
    mutable uint64_t FEngineWrites = 0;
    // The live count carried through single-cell writes (a pen stroke) on a field the engine
    // does not know, valid while the field's count of write accesses is FCountedWrites: a stroke
    // on a huge field is not followed by a count of the whole field at every repaint.
    uint64_t FCountedWrites = ~uint64_t(0);
    int FCountedPopulation = 0;

    void PixelsAccessed() override;
    void WriteDeferredMarks() const;
    // The cells the engine computed but left unwritten, written now that somebody looks.
    void WriteOwedCells() const;
    // The field for a pass of the engine, which first forgets what it knew about the field if
    // anybody else could have written to it; EngineDone records the pass's own accesses.
    TRasterView EngineField() const;
    void EngineDone() const;
    // Every cell was just set to 0: the engine knows the field without a look at it.
    void EngineFieldCleared();
    // The live count when it is known without looking at the field.
    std::optional<int> PopulationWithoutCounting() const;
    static bool IsLive(TCellState State) { return State == csAlive || State == csDying; }
};
