#pragma once
// The run-length encodings of BMP files (RLE8 and RLE4), decoded by the program itself so that
// every field size it can hold opens and a file cut short is refused.

#include <QtGlobal>
#include <cstdint>

class QIODevice;

// Where decoded pixels go: Rows rows of Width bytes, one per pixel, Stride bytes apart, the
// first row being the bottom one as in the file. The picture starts out all 0; pixels that no
// run reaches stay 0.
struct TRunLengthTarget
{
    uint8_t* Pixels = nullptr;
    qsizetype Stride = 0;
    int Width = 0;
    int Rows = 0;
};

// Decodes the run-length data that Source holds from its current position: RLE8 when
// BitsPerPixel is 8, RLE4 when it is 4. Runs and deltas that reach past the picture's edges are
// clipped. Raises "Truncated file." when the data ends before the end-of-picture mark while
// rows remain.
void DecodeRunLength(QIODevice& Source, int BitsPerPixel, const TRunLengthTarget& Target);
