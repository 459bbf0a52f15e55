#pragma once
// GIF files read back by two independent decoders, giflib's and Qt's, into plain values that
// tests compare.

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <vector>

// One image of the file as giflib reads it.
struct TGiflibFrame
{
    GifImageDesc Desc{};
    bool HasLocalTable = false;
    std::vector<QRgb> Colors;
    std::vector<uint8_t> Pixels; // colour indices, row by row from the top
    std::vector<int> Extensions; // function codes of the blocks before the image
    GraphicsControlBlock Control{};
};

struct TGiflibFilm
{
    QByteArray Signature;
    int Width = 0;
    int Height = 0;
    bool HasGlobalTable = false;
    std::vector<TGiflibFrame> Frames;
    std::vector<int> TrailingExtensions; // blocks after the last image
};

inline std::vector<int> ExtensionCodes(int Count, const ExtensionBlock* Blocks)
{
    std::vector<int> codes;
    for (int i = 0; i < Count; ++i)
        if (Blocks[i].Function != CONTINUE_EXT_FUNC_CODE)
            codes.push_back(Blocks[i].Function);
    return codes;
}

inline TGiflibFrame GiflibFrame(GifFileType* Gif, int Index)
{
    const SavedImage& image = Gif->SavedImages[Index];
    TGiflibFrame frame;
    frame.Desc = image.ImageDesc;
    frame.HasLocalTable = image.ImageDesc.ColorMap != nullptr;
    if (frame.HasLocalTable)
        for (int i = 0; i < image.ImageDesc.ColorMap->ColorCount; ++i) {
            const GifColorType& c = image.ImageDesc.ColorMap->Colors[i];
            frame.Colors.push_back(qRgb(c.Red, c.Green, c.Blue));
        }
    const size_t pixelCount = size_t(image.ImageDesc.Width) * size_t(image.ImageDesc.Height);
    frame.Pixels.assign(image.RasterBits, image.RasterBits + pixelCount);
    frame.Extensions = ExtensionCodes(image.ExtensionBlockCount, image.ExtensionBlocks);
    frame.Control.DelayTime = -1;
    DGifSavedExtensionToGCB(Gif, Index, &frame.Control);
    return frame;
}

inline TGiflibFilm DecodeWithGiflib(const QString& FileName)
{
    TGiflibFilm film;
    QFile file(FileName);
    if (file.open(QIODevice::ReadOnly))
        film.Signature = file.read(6);
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(FileName).constData(), &error);
    if (!gif) {
        ADD_FAILURE() << "giflib cannot open the film: " << GifErrorString(error);
        return film;
    }
    if (DGifSlurp(gif) != GIF_OK)
        ADD_FAILURE() << "giflib cannot decode the film: " << GifErrorString(gif->Error);
    film.Width = gif->SWidth;
    film.Height = gif->SHeight;
    film.HasGlobalTable = gif->SColorMap != nullptr;
    for (int i = 0; i < gif->ImageCount; ++i)
        film.Frames.push_back(GiflibFrame(gif, i));
    film.TrailingExtensions = ExtensionCodes(gif->ExtensionBlockCount, gif->ExtensionBlocks);
    DGifCloseFile(gif, &error);
    return film;
}

// The film as Qt's GIF reader plays it.
struct TQtFilm
{
    QSize Size;
    int ImageCount = 0;
    int LoopCount = 0;
    std::vector<QImage> Images;
    std::vector<int> Delays; // milliseconds
};

inline TQtFilm DecodeWithQt(const QString& FileName)
{
    TQtFilm film;
    QImageReader reader(FileName, "gif");
    film.Size = reader.size();
    film.ImageCount = reader.imageCount();
    film.LoopCount = reader.loopCount();
    while (reader.canRead()) {
        const QImage image = reader.read();
        if (image.isNull()) {
            ADD_FAILURE() << "Qt cannot decode the film: " << reader.errorString().toStdString();
            break;
        }
        film.Images.push_back(image);
        film.Delays.push_back(reader.nextImageDelay());
    }
    return film;
}
