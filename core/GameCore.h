#pragma once
// The cell field of Conway's Life (B3/S23) and its generation in two passes, with the region
// operations, the pattern files and the clipboard exchange that work on it.

#include "core/Exception.h"
#include "core/PalBmp.h"
#include "core/Types.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

class TGame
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
    const TCellColors& Colors() const { return FColors; }
    void SetColors(const TCellColors& Value);
    TPaletteBitmap& Bitmap() const { return *FCells; }
    bool Wrapping() const { return FWrapping; }
    void SetWrapping(bool Value) { FWrapping = Value; }
    int ActiveCells() const { return FActiveCells; }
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

private:
    std::unique_ptr<TPaletteBitmap> FCells;
    bool FPending = false;
    TCellColors FColors{};
    bool FWrapping = false;
    int FActiveCells = 0;
    QString FName;
    QStringList FComments;
};
