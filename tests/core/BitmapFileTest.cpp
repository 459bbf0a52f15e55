/*
 * Checks how a game field is written to and read from BMP files, down to single bytes. Saved
 * fields are compared with raw bytes, with Qt's own reader and with what loading gives back. Files
 * the writer would not make are put together by BmpFile from a layout and separate pixel bytes, so
 * headers and data can disagree on purpose. Tests of refused files start from a game with known
 * contents and check both the message and that the contents survive.
 */
#include "core/GameCore.h"
#include "tests/TestSupport.h"
#include "tests/core/CellPicture.h"
#include "tests/core/FileFixtures.h"

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Reads four bytes at any alignment and does not check the length, so Offset + 4 must lie within
// Bytes. The size assertion in the test below covers the header fields.
quint32 LE32(const QByteArray& Bytes, int Offset)
{
    return qFromLittleEndian<quint32>(Bytes.constData() + Offset);
}

quint16 LE16(const QByteArray& Bytes, int Offset)
{
    return qFromLittleEndian<quint16>(Bytes.constData() + Offset);
}

// A 5 x 2 field holding pending marks and values no state has, in colours of its own.
std::unique_ptr<TGame> MarkedGame()
{
    auto game = MakeGame({"1230.", "....."});
    // Set cell by cell because a picture's digits reach only 9, which leaves no way to write 255.
    game->SetCellState(4, 0, 7);
    game->SetCellState(4, 1, 255);
    // Blue is the high byte of a TColor, so 0x112233 has blue 11, green 22 and red 33 and lands in
    // the file as 11 22 33 00.
    game->SetColors({0x112233, 0x445566, 0x778899, 0xAABBCC});
    return game;
}

} // namespace

TEST(BitmapFile, WritesEightBitsPerPixelWithTheWholeColourTableAndBottomUpRows)
{
    QTemporaryDir dir;
    MarkedGame()->SaveToFile(dir.filePath("p.bmp"));
    const QByteArray bmp = ReadFileBytes(dir.filePath("p.bmp"));
    // 54 bytes are the 14 of the file header and the 40 of the info header; the reads below need
    // them to exist.
    ASSERT_GE(bmp.size(), 54);

    EXPECT_EQ(bmp.left(2), "BM");
    EXPECT_EQ(LE32(bmp, 2), quint32(bmp.size()));
    const quint32 pixels = LE32(bmp, 10);
    EXPECT_EQ(LE32(bmp, 14), 40u);    // BITMAPINFOHEADER
    EXPECT_EQ(LE32(bmp, 18), 5u);     // width
    EXPECT_EQ(LE32(bmp, 22), 2u);     // height, positive: bottom row first
    EXPECT_EQ(LE16(bmp, 26), 1u);     // planes
    EXPECT_EQ(LE16(bmp, 28), 8u);     // bits per pixel
    EXPECT_EQ(LE32(bmp, 30), 0u);     // no compression
    EXPECT_EQ(pixels, 54u + 256 * 4); // all 256 colours stand in the table

    // Entries are blue, green, red, 0: the four state colours, then navy from the standard ones.
    EXPECT_EQ(bmp.mid(54, 20), QByteArray::fromHex("11223300 44556600 77889900 aabbcc00 80000000"));
    // The bottom row first, each row padded to 4 bytes; values are stored as they are.
    EXPECT_EQ(bmp.mid(pixels), QByteArray::fromHex("00000000ff000000 0102030007000000"));
}

TEST(BitmapFile, QtsReaderSeesTheIndexedPictureAsStored)
{
    QTemporaryDir dir;
    MarkedGame()->SaveToFile(dir.filePath("p.bmp"));
    const QImage image(dir.filePath("p.bmp"));
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(image.colorCount(), 256);
    // The same colour as 0x445566 in MarkedGame, where red is the low byte, hence 66, 55, 44 here.
    EXPECT_EQ(image.color(1), qRgb(0x66, 0x55, 0x44));
    // Listed top row first, since QImage turns the file's bottom-up rows round.
    const int expected[2][5] = {{1, 2, 3, 0, 7}, {0, 0, 0, 0, 255}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image.pixelIndex(x, y), expected[y][x]) << x << "," << y;
}

TEST(BitmapFile, RoundTripKeepsSizeValuesAndColourTableButNotNameOrComments)
{
    QTemporaryDir dir;
    auto saved = MarkedGame();
    saved->Pass1();
    saved->SaveToFile(dir.filePath("p.bmp"));

    TGame loaded;
    // Set before loading, because a bitmap brings neither name nor comments and must leave these
    // in place.
    loaded.SetName("keep");
    loaded.Comments() << "c";
    loaded.LoadFromFile(dir.filePath("p.bmp"));
    EXPECT_EQ(loaded.Size(), saved->Size());
    EXPECT_EQ(PictureOf(loaded), PictureOf(*saved));
    EXPECT_EQ(loaded.Bitmap().ColorTable(), saved->Bitmap().ColorTable());
    EXPECT_EQ(loaded.Name(), "keep");
    EXPECT_EQ(loaded.Comments(), QStringList{"c"});
    EXPECT_FALSE(loaded.Pending());
}

TEST(BitmapFile, FieldLargerThanTheReadersDefaultLimitReopens)
{
    QTemporaryDir dir;
    TGame saved;
    saved.SetSize({1500, 1000});
    // The last cell of the last row shows that the whole field came back, not only its size.
    saved.SetCellState(1499, 999, 1);
    saved.SaveToFile(dir.filePath("p.bmp"));

    // The limit holds for the whole process, so it is put back below. The load is checked with an
    // EXPECT, which lets the test run on to that line even if loading throws.
    const int defaultLimit = QImageReader::allocationLimit();
    // At one byte per cell the field takes 1,500,000 bytes, more than the 1,048,576 allowed here.
    QImageReader::setAllocationLimit(1); // megabytes: the field stands for one beyond the default
    TGame loaded;
    EXPECT_NO_THROW(loaded.LoadFromFile(dir.filePath("p.bmp")));
    QImageReader::setAllocationLimit(defaultLimit);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(loaded.Size(), (TSize{1500, 1000}));
    EXPECT_EQ(loaded.GetCellState(1499, 999), 1);
}

namespace {

QImage FewColoursPicture(QImage::Format Format)
{
    // Painted in full colour and converted at the end. A Mono picture uses only white and black,
    // so the conversion loses nothing: cell (2, 1) has 2 * 1 + 2 = 4, which picks black of three
    // colours but white of two.
    QImage picture(7, 3, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(200, 10, 30)};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, colours[(x * y + x) % (Format == QImage::Format_Mono ? 2 : 3)]);
    return picture.convertToFormat(Format);
}

QRgb ColourOfCell(const TGame& Game, int x, int y)
{
    // The colour table has red in the high byte and no alpha, while QImage::pixel returns opaque
    // colours; setting the top byte makes the two comparable.
    return Game.Bitmap().ColorTable()[Game.GetCellState(x, y)] | 0xFF000000u;
}

} // namespace

TEST(BitmapFile, OtherDepthsBecomeIndicesOfTheirOwnColours)
{
    for (QImage::Format format : {QImage::Format_Mono, QImage::Format_RGB32}) {
        QTemporaryDir dir;
        const QImage picture = FewColoursPicture(format);
        ASSERT_TRUE(picture.save(dir.filePath("p.bmp"), "BMP"));
        TGame game;
        game.LoadFromFile(dir.filePath("p.bmp"));
        ASSERT_EQ(game.Size(), (TSize{7, 3})) << format;
        // Compares colours instead of states, as the index each colour gets is up to the reader.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(ColourOfCell(game, x, y), picture.pixel(x, y))
                    << format << " at " << x << "," << y;
    }
}

TEST(BitmapFile, TrueColourIsDitheredByThresholdSoEqualColoursGiveEqualStates)
{
    // A gradient of far more than 256 colours, then a band of one colour that no palette of
    // 256 entries for such a picture is likely to hold exactly.
    QImage picture(64, 48, QImage::Format_RGB32);
    // Every pixel here differs in red or green, which gives 64 * 32 = 2048 colours and forces a
    // reduction to 256.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 8, (x + y) * 2));
    for (int y = 32; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(100, 37, 201));
    QTemporaryDir dir;
    ASSERT_TRUE(picture.save(dir.filePath("p.bmp"), "BMP"));

    TGame game;
    game.LoadFromFile(dir.filePath("p.bmp"));
    // The band's first cell stands for all of it. Dithering that passes errors on to neighbouring
    // pixels would carry them down from the gradient and speckle the band with several states.
    const TCellState band = game.GetCellState(0, 32);
    for (int y = 32; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(game.GetCellState(x, y), band) << x << "," << y;
}

TEST(BitmapFile, UnreadableBitmapRaisesTheReadersMessageAndLeavesTheGame)
{
    QTemporaryDir dir;
    MarkedGame()->SaveToFile(dir.filePath("good.bmp"));
    const QByteArray good = ReadFileBytes(dir.filePath("good.bmp"));
    const QByteArray cases[] = {"", "BM", "!Name: x\r\nO\r\n"};
    for (const QByteArray& bytes : cases) {
        const QString path = dir.filePath("p.bmp");
        WriteFileBytes(path, bytes);
        // Qt's reader is run on the same file to get the expected message, so the test does not
        // depend on Qt's wording. The read has to come before errorString is asked for.
        QImageReader reader(path, "bmp");
        ASSERT_TRUE(reader.read().isNull());

        auto game = MakeGame({"1.", ".3"});
        game->SetName("keep");
        game->Comments() << "c";
        EXPECT_TRUE(RaisesMessage([&] { game->LoadFromFile(path); }, reader.errorString()))
            << bytes.toHex().toStdString();
        EXPECT_EQ(PictureOf(*game), (TCellPicture{"1.", ".3"}));
        EXPECT_EQ(game->Name(), "keep");
        EXPECT_EQ(game->Comments(), QStringList{"c"});
        // A new game supplies the default colours to compare with, since this one never had its
        // own set.
        EXPECT_EQ(game->Bitmap().Colors(), MakeGame({"."})->Bitmap().Colors());
    }
}

namespace {

// What the headers announce, whether or not the pixel bytes agree. Compression 1 is run-length
// coding with 8 bits per pixel and 2 with 4 bits; ColorsUsed 0 stands for a full table.
struct TBmpLayout
{
    int Width;
    int Height; // negative: rows top-down
    int BitsPerPixel;
    quint32 Compression = 0;
    quint32 ColorsUsed = 0;
};

// Low byte first: 0x1234 in two bytes becomes 34 12. Bytes must not exceed 4, as shifting a 32-bit
// value by 32 is undefined.
void AppendLE(QByteArray& Out, quint32 Value, int Bytes)
{
    for (int i = 0; i < Bytes; ++i)
        Out.append(char(Value >> (8 * i)));
}

// A BMP file with a BITMAPINFOHEADER, the colour table the layout announces (entry i holds blue
// i, green 2i, red 3i) and then Pixels as they are, however many the headers announce.
QByteArray BmpFile(const TBmpLayout& L, const QByteArray& Pixels)
{
    // 24 bits give no table, 8 bits with ColorsUsed 7 give 7 entries, and 4 bits with ColorsUsed 0
    // give 16.
    const int entries = L.BitsPerPixel > 8 ? 0
                        : L.ColorsUsed     ? int(L.ColorsUsed)
                                           : 1 << L.BitsPerPixel;
    const quint32 offset = 14 + 40 + 4 * entries;
    QByteArray out("BM");
    AppendLE(out, offset + Pixels.size(), 4);
    AppendLE(out, 0, 4);
    AppendLE(out, offset, 4);
    // A negative height passes through quint32 as two's complement, so -3 is written as
    // 0xFFFFFFFD, which a reader takes back as -3.
    for (quint32 v : {40u, quint32(L.Width), quint32(L.Height)})
        AppendLE(out, v, 4);
    AppendLE(out, 1, 2);
    AppendLE(out, L.BitsPerPixel, 2);
    // The second value is the size of the bytes really given, not the size the layout calls for.
    for (quint32 v : {L.Compression, quint32(Pixels.size()), 0u, 0u, L.ColorsUsed, 0u})
        AppendLE(out, v, 4);
    // Entry 6 is stored as 06 0C 12 00. The mask keeps the fourth byte 0 once red outgrows a byte:
    // entry 86 would have red 258 and gets 2.
    for (int i = 0; i < entries; ++i)
        AppendLE(out, quint32(i | (2 * i) << 8 | (3 * i) << 16) & 0xFFFFFF, 4);
    return out + Pixels;
}

std::unique_ptr<TGame> KeptGame()
{
    auto game = MakeGame({"1.", ".3"});
    game->SetName("keep");
    return game;
}

} // namespace

TEST(BitmapFile, FileShorterThanItsHeadersAnnounceIsRefusedAndChangesNothing)
{
    struct TCase
    {
        const char* what;
        QByteArray bytes;
    };
    // Each size is too small for its layout: 64 x 64 cells need 4096 bytes at 8 bits, 12288 at 24,
    // 512 at 1 and 2048 at 4, and get 100. The top-down file needs 12 bytes and has 8. The two
    // largest sizes multiply to more than a signed 64-bit count holds, so a plain product would
    // overflow instead of exceeding the file size.
    const TCase cases[] = {
        {"64 x 64, 100 bytes of pixels", BmpFile({64, 64, 8}, QByteArray(100, 1))},
        {"16384 x 16384 in 1142 bytes", BmpFile({16384, 16384, 8}, QByteArray(64, 1))},
        {"top-down, one row short", BmpFile({4, -3, 8}, QByteArray(8, 1))},
        {"colour table cut off", BmpFile({4, 1, 8}, QByteArray(4, 1)).left(54 + 100)},
        {"sizes beyond 64 bits together", BmpFile({0x7FFFFFFF, 0x7FFFFFFF, 32}, QByteArray(8, 1))},
        {"true colour", BmpFile({64, 64, 24}, QByteArray(100, 1))},
        {"1 bit", BmpFile({64, 64, 1}, QByteArray(100, 1))},
        {"4 bits", BmpFile({64, 64, 4}, QByteArray(100, 1))},
    };
    for (const TCase& c : cases) {
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath("p.bmp"), c.bytes);
        auto game = KeptGame();
        EXPECT_TRUE(
            RaisesMessage([&] { game->LoadFromFile(dir.filePath("p.bmp")); }, "Truncated file."))
            << c.what;
        EXPECT_EQ(PictureOf(*game), (TCellPicture{"1.", ".3"})) << c.what;
        EXPECT_EQ(game->Bitmap().ColorTable(), KeptGame()->Bitmap().ColorTable()) << c.what;
    }
}

TEST(BitmapFile, EightBitFilesOfOtherWritersReadAsTheyAreLaidOut)
{
    // Rows of 3 cells padded to 4 bytes; the first row in the file is the top one when the
    // height is negative, the bottom one otherwise. A short colour table leaves the rest 0.
    const QByteArray pixels = QByteArray::fromHex("010203ff 04050600");
    for (const int height : {2, -2}) {
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath("p.bmp"), BmpFile({3, height, 8, 0, 7}, pixels));
        TGame game;
        game.LoadFromFile(dir.filePath("p.bmp"));
        EXPECT_EQ(PictureOf(game),
                  height < 0 ? (TCellPicture{"123", "456"}) : (TCellPicture{"456", "123"}))
            << height;
        // With ColorsUsed 7 the last entry is 6: blue 6, green 12, red 18, which reads as
        // 0x120C06. Entry 7 lies past the file's table.
        const auto& table = game.Bitmap().ColorTable();
        EXPECT_EQ(table[6], 0x120C06u) << height;
        EXPECT_EQ(table[7], 0u) << height;
    }
}

TEST(BitmapFile, RunLengthEncodedPictureThatEndsEarlyLeavesTheRestDead)
{
    // A run of three 5s in the bottom row, then the end of the picture.
    const QByteArray rle = QByteArray::fromHex("0305 0001");
    // Memory given back to the heap, full of non-zero bytes, for the picture to come from.
    {
        // Each block has 64 * 64 bytes, as many as the field has cells, to make it likely that the
        // allocator hands one of them back. Cells left unwritten would then read 0xAB.
        std::vector<std::vector<char>> dirty(16, std::vector<char>(64 * 64, char(0xAB)));
    }
    QTemporaryDir dir;
    WriteFileBytes(dir.filePath("p.bmp"), BmpFile({64, 64, 8, 1}, rle));
    TGame game;
    game.LoadFromFile(dir.filePath("p.bmp"));
    ASSERT_EQ(game.Size(), (TSize{64, 64}));
    // The file starts with the bottom row, so the run lands in row 63, columns 0 to 2.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(game.GetCellState(x, y), y == 63 && x < 3 ? 5 : 0) << x << "," << y;
}

TEST(BitmapFile, RunLengthEncodedPictureTooLargeForAFieldIsRefusedBeforeItIsMade)
{
    // Four bytes of run-length data announcing 589824 x 131072 cells (77 GB).
    QTemporaryDir dir;
    // Run-length data has no size that follows from the width and height, so a short file alone
    // proves nothing here and the announced size itself must be refused.
    WriteFileBytes(dir.filePath("p.bmp"),
                   BmpFile({589824, 131072, 8, 1}, QByteArray::fromHex("0305 0001")));
    auto game = KeptGame();
    // The rest of the message names the largest square, which depends on the memory free now.
    QString message;
    // Caught by hand because only the start of the message is fixed. If nothing is thrown, message
    // stays empty and the check below fails.
    try {
        game->LoadFromFile(dir.filePath("p.bmp"));
    } catch (const Exception& e) {
        message = e.Message();
    }
    EXPECT_TRUE(message.startsWith("A field of 589824 x 131072 cells "
                                   "is larger than any field this program makes") ||
                message.startsWith("A field of 589824 x 131072 cells "
                                   "does not fit in the memory of this machine"))
        << message.toStdString();
    EXPECT_EQ(PictureOf(*game), (TCellPicture{"1.", ".3"}));
}

TEST(BitmapFile, FieldsBeyondQtsLargestPictureReadBack)
{
    // One cell past 16384 in each direction, so that width and height are both tested.
    for (const TSize size : {TSize{16385, 3}, TSize{3, 16385}}) {
        QTemporaryDir dir;
        TGame saved;
        saved.SetSize(size);
        // Opposite corners get different values, which would expose swapped axes or rows read in
        // the wrong order.
        saved.SetCellState(size.cx - 1, size.cy - 1, 3);
        saved.SetCellState(0, 0, 200);
        saved.SaveToFile(dir.filePath("p.bmp"));
        TGame loaded;
        loaded.LoadFromFile(dir.filePath("p.bmp"));
        EXPECT_EQ(loaded.Size(), size);
        EXPECT_EQ(loaded.GetCellState(size.cx - 1, size.cy - 1), 3);
        EXPECT_EQ(loaded.GetCellState(0, 0), 200);
        EXPECT_EQ(loaded.Bitmap().MemorySize(), saved.Bitmap().MemorySize());
    }
}

TEST(BitmapFile, RunLengthEncodedPicturesAreDecodedAsLaidOut)
{
    struct TCase
    {
        const char* what;
        TBmpLayout layout;
        const char* data; // in hexadecimal
        TCellPicture picture;
    };
    // Data comes as pairs of count and value; a zero count introduces a command: 00 ends the row,
    // 01 the picture, 02 moves right and up, and 3 or more announces that many literal pixels. In
    // the first case two 1s and one 2 make the bottom row "112.", whose last cell is never
    // written, and four 3s fill the row above. In the delta case the move is 2 right and 1 up, so
    // the single 1 lands in the top row.
    const TCase cases[] = {
        {"runs, end of row, end of picture",
         {4, 2, 8, 1},
         "0201 0102 0000 0403 0001",
         {"3333", "112."}},
        {"absolute pixels padded to a word", {4, 1, 8, 1}, "0003 010203 00 0001", {"123."}},
        {"a delta leaves the cells it skips dead",
         {4, 2, 8, 1},
         "0002 0201 0101 0001",
         {"..1.", "...."}},
        {"a run past the row's end is clipped", {3, 1, 8, 1}, "0502 0001", {"222"}},
        {"rows that end without the end of picture", {2, 1, 8, 1}, "0201 0000", {"11"}},
        {"four bits: runs alternate two pixels", {4, 1, 4, 2}, "0412 0001", {"1212"}},
        {"four bits: absolute pixels", {4, 1, 4, 2}, "0003 1230 0001", {"123."}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        // fromHex skips the spaces, which only group the data for reading.
        WriteFileBytes(dir.filePath("p.bmp"), BmpFile(c.layout, QByteArray::fromHex(c.data)));
        TGame game;
        game.LoadFromFile(dir.filePath("p.bmp"));
        EXPECT_EQ(PictureOf(game), c.picture);
    }
}

TEST(BitmapFile, RunLengthEncodedPictureCutShortOrMislabelledIsRefusedAndChangesNothing)
{
    struct TCase
    {
        const char* what;
        TBmpLayout layout;
        const char* data;
        const char* message;
    };
    // A missing end mark is accepted once all rows are done, as in the test above, but here the
    // top row was never reached. The last two cases have their end mark and fail because of the
    // header: compression 1 needs 8 bits per pixel, and run-length rows cannot be top-down.
    const TCase cases[] = {
        {"top row missing", {4, 2, 8, 1}, "0201 0102 0000", "Truncated file."},
        {"cut inside a run", {4, 2, 8, 1}, "02", "Truncated file."},
        {"cut inside absolute pixels", {4, 2, 8, 1}, "0005 0102", "Truncated file."},
        {"cut inside a delta", {4, 2, 8, 1}, "0002 02", "Truncated file."},
        {"no data at all", {4, 2, 8, 1}, "", "Truncated file."},
        {"eight-bit runs in a four-bit picture", {4, 2, 4, 1}, "0001", "Invalid file."},
        {"rows top-down", {4, -2, 8, 1}, "0001", "Invalid file."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath("p.bmp"), BmpFile(c.layout, QByteArray::fromHex(c.data)));
        // A new game for each case, so that damage done by one refused file cannot hide in the
        // next.
        auto game = KeptGame();
        EXPECT_TRUE(RaisesMessage([&] { game->LoadFromFile(dir.filePath("p.bmp")); }, c.message));
        EXPECT_EQ(PictureOf(*game), (TCellPicture{"1.", ".3"}));
    }
}

TEST(BitmapFile, RunLengthEncodedFieldsBeyondQtsLargestPictureOpen)
{
    for (const TSize size : {TSize{16385, 2}, TSize{2, 16385}}) {
        QTemporaryDir dir;
        // Two 1s and then the end of the picture: the run fills the bottom row of the narrow field
        // but only the start of the wide one.
        WriteFileBytes(dir.filePath("p.bmp"),
                       BmpFile({size.cx, size.cy, 8, 1}, QByteArray::fromHex("0201 0001")));
        TGame game;
        game.LoadFromFile(dir.filePath("p.bmp"));
        EXPECT_EQ(game.Size(), size);
        // The run's second cell is in the bottom row, and the top right corner, which the data
        // never reaches, must be dead.
        EXPECT_EQ(game.GetCellState(1, size.cy - 1), 1);
        EXPECT_EQ(game.GetCellState(size.cx - 1, 0), 0);
    }
}
