// The clipboard block of a region, exchanged within one process on the offscreen platform.

#include "core/GameCore.h"
#include "tests/core/CellPicture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>
#include <string>

using namespace std::string_literals;

namespace {

// Needs a living QGuiApplication, which main constructs before any test runs.
QClipboard& Clipboard()
{
    return *QGuiApplication::clipboard();
}

// QMimeData::data gives an empty array for a format that is not there, so a missing block reads
// the same as an empty one.
QByteArray ClipboardBlock()
{
    return Clipboard().mimeData()->data(CellsClipboardFormat());
}

// The length comes from the string, so zero bytes inside Bytes reach the clipboard too.
void PutBlockOnClipboard(const std::string& Bytes)
{
    auto* data = new QMimeData;
    data->setData(CellsClipboardFormat(), QByteArray::fromStdString(Bytes));
    // The clipboard takes ownership of data, so it is not deleted here.
    Clipboard().setMimeData(data);
}

} // namespace

TEST(Clipboard, CopyReplacesEverythingWithTheBlockOfTheRegion)
{
    struct TCase
    {
        TRect region;
        QByteArray block;
    };
    // Right and bottom are exclusive: {1, 0, 4, 2} is 4 - 1 = 3 cells wide and 2 high, each number
    // stored as four bytes, lowest first. The last region has width 0 and still yields a block, of
    // the header alone.
    const TCase cases[] = {
        // Width and height, then the cells row by row from the top; pending marks as they are.
        {{1, 0, 4, 2}, QByteArray::fromHex("03000000 02000000 010203 020100")},
        {{0, 2, 4, 3}, QByteArray::fromHex("04000000 01000000 07000001")},
        {{2, 1, 2, 2}, QByteArray::fromHex("00000000 01000000")},
    };
    auto game = MakeGame({"0123", "3210", "7..1"});
    for (const TCase& c : cases) {
        // Set anew for each case, so that a format left over from before the copy would show up in
        // formats().
        Clipboard().setText("before");
        game->CopyToClipboard(0, c.region);
        EXPECT_EQ(Clipboard().mimeData()->formats(), QStringList{"CF_CELLS"});
        EXPECT_EQ(ClipboardBlock(), c.block) << c.block.toHex().toStdString();
    }
}

TEST(Clipboard, RegionWhoseBlockWouldExceedTheLargestBlockIsNotCopied)
{
    TGame game;
    Clipboard().setText("before");
    // 46341 x 46341 cells and the 8 header bytes are more than 2^31 - 1 bytes.
    game.CopyToClipboard(0, {0, 0, 46341, 46341});
    // A refused copy leaves the earlier content in place instead of clearing the clipboard.
    EXPECT_EQ(Clipboard().text(), "before");
}

TEST(Clipboard, PasteClipsOnAllFourSidesAndReturnsTheCellsWritten)
{
    struct TCase
    {
        TRect dst;
        // The target rectangle cut to the field. With Left -2 and Top -1 the 5 x 5 block spans -2
        // to 3 and -1 to 4, so its first two columns and first row are dropped. Wholly outside on
        // the left, at -7, the right edge stays -7 + 5 = -2, less than the clipped left edge 0.
        TRect written;
        TCellPicture field;
    };
    const TCellPicture untouched = {"999999", "999999", "999999", "999999"};
    const TCase cases[] = {
        {{1, 1, 0, 0}, {1, 1, 6, 4}, {"999999", "91234.", "92345.", "934567"}},
        {{4, 0, 0, 0}, {4, 0, 6, 4}, {"999912", "999923", "999934", "999945"}},
        {{-2, -1, 0, 0}, {0, 0, 3, 4}, {"45.999", "567999", "678999", "78.999"}},
        {{-5, 0, 0, 0}, {0, 0, 0, 4}, untouched},
        {{-7, 1, 0, 0}, {0, 1, -2, 4}, untouched},
        {{2, -5, 0, 0}, {2, 0, 6, 0}, untouched},
        // A top-left cell beyond the right or bottom edge: nothing happens, Dst stays.
        {{6, 0, 7, 7}, {6, 0, 7, 7}, untouched},
        {{0, 4, 7, 7}, {0, 4, 7, 7}, untouched},
    };
    auto source = MakeGame({"1234.", "2345.", "34567", "45678", "5678."});
    source->CopyToClipboard(0, source->Rect());
    for (const TCase& c : cases) {
        auto game = MakeGame(untouched);
        // Only the top-left corner is input; the paste overwrites the rectangle, hence a copy of
        // the case's own.
        TRect dst = c.dst;
        game->CopyFromClipboard(0, dst);
        EXPECT_EQ(dst, c.written) << c.dst.Left << "," << c.dst.Top;
        EXPECT_EQ(PictureOf(*game), c.field) << c.dst.Left << "," << c.dst.Top;
    }
}

TEST(Clipboard, PendingMarksTravelAsTheyAre)
{
    auto game = MakeGame({".....", ".111.", "....."});
    game->Pass1();
    // Nothing has looked at the field since Pass1, so the copy itself must bring the marks about:
    // births (3) above and below the centre, deaths (2) at both ends.
    game->CopyToClipboard(0, {1, 0, 4, 3});
    auto target = MakeGame({"...", "...", "..."});
    TRect dst = {0, 0, 0, 0};
    target->CopyFromClipboard(0, dst);
    EXPECT_EQ(PictureOf(*target), (TCellPicture{".3.", "212", ".3."}));
    // The marks arrive as plain cell values; the source's pending pass does not come with them.
    EXPECT_FALSE(target->Pending());
}

TEST(Clipboard, BlockFromAnotherProgramIsPastedOnlyWhenItHoldsTheCellsItAnnounces)
{
    const TCellPicture untouched = {"99", "99"};
    struct TCase
    {
        std::string block;
        TRect written;
        TCellPicture field;
    };
    // The s suffix keeps the zero bytes, at which a plain literal would end. The refused blocks
    // include one a byte short of the 8-byte header, negative sizes, 2 x 2 with three cells, and
    // 2147483647 x 2, whose product is -2 in a signed 32-bit int.
    const TCase cases[] = {
        {"", {0, 0, 5, 5}, untouched},
        {"\x01\0\0\0\x01\0\0"s, {0, 0, 5, 5}, untouched},
        {"\xFF\xFF\xFF\xFF\x01\0\0\0\x05\x05\x05\x05"s, {0, 0, 5, 5}, untouched},
        {"\x01\0\0\0\xFF\xFF\xFF\xFF\x05\x05\x05\x05"s, {0, 0, 5, 5}, untouched},
        {"\x02\0\0\0\x02\0\0\0\x05\x05\x05"s, {0, 0, 5, 5}, untouched},
        // 65536 x 65536 cells: the count is 0 when taken modulo 2^32.
        {"\0\0\x01\0\0\0\x01\0\x05\x05\x05\x05"s, {0, 0, 5, 5}, untouched},
        {"\xFF\xFF\xFF\x7F\x02\0\0\0\x05\x05\x05\x05"s, {0, 0, 5, 5}, untouched},
        // Bytes beyond the announced cells are not read.
        {"\x01\0\0\0\x02\0\0\0\x05\x06\x07\x08"s, {0, 0, 1, 2}, {"59", "69"}},
        {"\0\0\0\0\0\0\0\0"s, {0, 0, 0, 0}, untouched},
    };
    for (const TCase& c : cases) {
        PutBlockOnClipboard(c.block);
        auto game = MakeGame(untouched);
        // Tells a refusal from an empty paste, which both leave the field alone: refused, this
        // rectangle stays; the valid 0 x 0 block turns it into {0, 0, 0, 0}.
        TRect dst = {0, 0, 5, 5};
        game->CopyFromClipboard(0, dst);
        const std::string hex = QByteArray::fromStdString(c.block).toHex().toStdString();
        EXPECT_EQ(dst, c.written) << hex;
        EXPECT_EQ(PictureOf(*game), c.field) << hex;
    }
}

TEST(Clipboard, PasteWithoutABlockChangesNothing)
{
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // First text that looks like a row of cells, then an image: neither offers the cell format.
    for (int i = 0; i < 2; ++i) {
        if (i == 0)
            Clipboard().setText("1111");
        else
            Clipboard().setImage(picture);
        auto game = MakeGame({"12", "34"});
        TRect dst = {0, 0, 9, 9};
        game->CopyFromClipboard(0, dst);
        EXPECT_EQ(dst, (TRect{0, 0, 9, 9})) << i;
        EXPECT_EQ(PictureOf(*game), (TCellPicture{"12", "34"})) << i;
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The block is checked within this process; two processes meet on a real X server elsewhere.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt chooses its platform plugin during this construction, so the variable has to be set
    // before it.
    QGuiApplication application(argc, argv);
    RegisterClipboardFormat();
    return RUN_ALL_TESTS();
}
