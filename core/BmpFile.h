#pragma once
// The field bitmap as a Windows BMP file.

#include <QByteArray>

class QIODevice;
class TPaletteBitmap;

// Reads a BMP picture from the start of Source (a file or a buffer, which must allow seeking and
// know its size) into Field: size, pixel values and colour table. 8-bit uncompressed pictures,
// which this program writes, are read here at any size a field can have; other kinds go through
// Qt's reader and are brought to 8 bits with threshold dithering. Every size the headers announce
// is checked against the bytes Source really holds before memory is set aside: a picture shorter
// than announced raises "Truncated file.". Field changes only once the picture is read whole.
void ReadBmpFile(QIODevice& Source, TPaletteBitmap& Field);

// BITMAPFILEHEADER, BITMAPINFOHEADER and the whole colour table of an 8-bit uncompressed BMP
// file whose pixel rows are Bmp's memory as it stands: bottom-up, each padded to 4 bytes.
QByteArray BmpFileHeaders(const TPaletteBitmap& Bmp);
