#include "core/CellsFile.h"
#include "core/GameCore.h"
#include "core/WorkPool.h"
#include "tests/TestSupport.h"
#include "tests/core/CellPicture.h"
#include "tests/core/FileFixtures.h"

#include <QIODevice>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace std::string_literals;

TEST(CellsFile, WritesEveryByteAsTheFormatHasThem)
{
    struct TCase
    {
        TCellPicture cells;
        QString name;
        QStringList comments;
        std::string bytes;
    };
    const TCase cases[] = {
        // Live are 1 and 3 (born in the pending generation), dead 0 and 2 (dying).
        {{"123", "..."}, "", {}, "!Name: \r\nO.O\r\n...\r\n"},
        {{"7.", "3."},
         "Glider ä",
         {"first", ""},
         "!Name: Glider \xC3\xA4\r\n!first\r\n!\r\nO.\r\nO.\r\n"},
    };
    for (const TCase& c : cases) {
        auto game = MakeGame(c.cells);
        game->SetName(c.name);
        game->SetComments(c.comments);
        EXPECT_EQ(SavedBytes(*game, "p.cells"), QByteArray::fromStdString(c.bytes)) << c.bytes;
    }
}

namespace {

// Text as UTF-16 bytes with its byte-order mark.
std::string Utf16WithMark(std::u16string_view Text, bool BigEndian)
{
    std::string bytes = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : Text) {
        const char high = char(c >> 8);
        const char low = char(c & 0xFF);
        bytes += BigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

} // namespace

TEST(CellsFile, ReadsNameCommentsAndRows)
{
    struct TCase
    {
        std::string bytes;
        QString name;
        QStringList comments;
        TCellPicture cells;
    };
    const TCase cases[] = {
        {"!Name: Blinker\r\n!a comment\r\n.O.\r\n.O.\r\n.O.\r\n",
         "Blinker",
         {"a comment"},
         {".1.", ".1.", ".1."}},
        {"!nAmE:Blinker  \nO", "Blinker", {}, {"1"}},
        {"!NAME:\t Blinker\r\nO", "Blinker", {}, {"1"}},
        // CR LF, lone CR and lone LF all end a line; the last line needs no line end.
        {"!Name: x\rO.O\n.O.\r\nO.O", "x", {}, {"1.1", ".1.", "1.1"}},
        // "!" alone is an empty comment; a blank line ends the comments and is the top row; a
        // "!" after the first row is a row.
        {"!Name: x\n!\n!  two  \n\nO\n!O\n", "x", {"", "two"}, {"..", "1.", ".1"}},
        // The longest row, blanks included, gives the width; shorter rows are dead beyond.
        {"!Name:\nO\nO.O\n.O   \n", "", {}, {"1....", "1.1..", ".1..."}},
        {"!Name:\nOo0*. O\n", "", {}, {"1.....1"}},
        {"!Name: empty\n!c\n", "empty", {"c"}, {"...", "...", "..."}},
        {"!Name:\nO\n\n", "", {}, {"1", "."}},
        {"!Name: a\nO\0O\nOO\n"s, "a", {}, {"1"}},
        // This source file is UTF-8, so are these two fixtures.
        {"!Name: Grüße\nO", "Grüße", {}, {"1"}},
        {"\xEF\xBB\xBF!Name: Grüße\nO", "Grüße", {}, {"1"}},
        {Utf16WithMark(u"!Name: Grüße\r\n!Ω\r\n.O", false), "Grüße", {"Ω"}, {".1"}},
        {Utf16WithMark(u"!Name: Grüße\r\n!Ω\r\n.O", true), "Grüße", {"Ω"}, {".1"}},
    };
    for (const TCase& c : cases) {
        TGame game;
        LoadBytes(game, QByteArray::fromStdString(c.bytes), "p.cells");
        EXPECT_EQ(game.Name(), c.name) << c.bytes;
        EXPECT_EQ(game.Comments(), c.comments) << c.bytes;
        EXPECT_EQ(PictureOf(game), c.cells) << c.bytes;
    }
}

TEST(CellsFile, NameCommentsAndCellsReplaceThoseOfAGameOfTheSameSize)
{
    struct TCase
    {
        QByteArray bytes;
        TCellPicture before;
        TCellPicture after;
    };
    // A file without rows gives a field of 3 x 3 dead cells.
    const TCase cases[] = {
        {"!Name: new\r\n!new\r\nO.O\r\n", {"232"}, {"1.1"}},
        {"!Name: new\r\n!new\r\n", {"1..", "...", "..3"}, {"...", "...", "..."}}};
    for (const TCase& c : cases) {
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath("p.cells"), c.bytes);
        auto game = MakeGame(c.before);
        game->SetName("old");
        game->Comments() << "old";
        game->LoadFromFile(dir.filePath("p.cells"));
        EXPECT_EQ(game->Name(), "new") << c.bytes.constData();
        EXPECT_EQ(game->Comments(), QStringList{"new"}) << c.bytes.constData();
        EXPECT_EQ(PictureOf(*game), c.after) << c.bytes.constData();
    }
}

TEST(CellsFile, FileWithoutHeaderIsInvalidAndOnlyTheNameIsLost)
{
    const std::string cases[] = {
        "",
        "\xEF\xBB\xBF",
        "\xFF\xFE",
        "\xFE\xFF",
        " !Name: x\r\nO\r\n",
        "O.O\r\n!Name: x\r\n",
        "!Nam: x\r\n",
        "\xEF\xBB\xBF\xEF\xBB\xBF!Name: x\r\n",
    };
    for (const std::string& bytes : cases) {
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath("p.cells"), QByteArray::fromStdString(bytes));
        auto game = MakeGame({"1.", ".3"});
        game->SetName("keep");
        game->Comments() << "c";
        EXPECT_TRUE(
            RaisesMessage([&] { game->LoadFromFile(dir.filePath("p.cells")); }, "Invalid file."))
            << bytes;
        EXPECT_EQ(game->Name(), "") << bytes;
        EXPECT_EQ(game->Comments(), QStringList{"c"}) << bytes;
        EXPECT_EQ(PictureOf(*game), (TCellPicture{"1.", ".3"})) << bytes;
    }
}

TEST(CellsFile, RoundTripKeepsSizeLiveCellsNameAndComments)
{
    QTemporaryDir dir;
    auto saved = MakeGame({"0123", "7..1", "...."});
    saved->SetName("  Gosper gun ");
    saved->SetComments({" one ", "two", "Ωmega"});
    saved->SaveToFile(dir.filePath("p.cells"));

    TGame loaded;
    loaded.LoadFromFile(dir.filePath("p.cells"));
    EXPECT_EQ(PictureOf(loaded), (TCellPicture{".1.1", "1..1", "...."}));
    EXPECT_EQ(loaded.Name(), "Gosper gun");
    EXPECT_EQ(loaded.Comments(), (QStringList{"one", "two", "Ωmega"}));
}

TEST(CellsFile, LinesReadAlikeWhereverTheReadBlocksOfAMegabyteCutThem)
{
    constexpr int Block = 1 << 20;
    const std::string header = "!Name:\n";
    struct TCase
    {
        const char* what;
        std::string bytes;
        TSize size;
        std::vector<TPoint> live;
    };
    const std::string longRow = "O" + std::string(Block + Block / 2, '.') + "O";
    const int beforeReturn = Block - 1 - int(header.size()); // CR ends block one, LF starts two
    const int beforeAccent = Block - 1 - int(header.size()); // "é" starts at the last byte
    const TCase cases[] = {
        {"a row longer than a block",
         header + longRow + "\r\n",
         {int(longRow.size()), 1},
         {{0, 0}, {int(longRow.size()) - 1, 0}}},
        {"CR LF across the blocks",
         header + std::string(beforeReturn - 1, '.') + "O\r\nO\n",
         {beforeReturn, 2},
         {{beforeReturn - 1, 0}, {0, 1}}},
        {"a character across the blocks",
         header + std::string(beforeAccent, '.') + "\xC3\xA9O",
         {beforeAccent + 2, 1},
         {{beforeAccent + 1, 0}}},
    };
    for (const TCase& c : cases) {
        TGame game;
        LoadBytes(game, QByteArray::fromStdString(c.bytes), "p.cells");
        ASSERT_EQ(game.Size(), c.size) << c.what;
        std::vector<TPoint> live;
        for (int y = 0; y < game.Height(); ++y)
            for (int x = 0; x < game.Width(); ++x)
                if (game.GetCellState(x, y) != 0)
                    live.push_back({x, y});
        EXPECT_EQ(live.size(), c.live.size()) << c.what;
        for (const TPoint p : c.live)
            EXPECT_EQ(game.GetCellState(p.X, p.Y), 1) << c.what << " at " << p.X << "," << p.Y;
    }
}

TEST(CellsFile, RowsOfEveryLengthAroundWholeChunksReadCellForCell)
{
    // Rows are read in chunks of 64 cells; a character beyond ASCII anywhere in a row makes the
    // whole row count in characters rather than bytes. Every row starts with a dead cell, so that
    // a cell left over from the row before would show.
    for (const int length : {1, 15, 16, 17, 63, 64, 65, 127, 128, 129, 200}) {
        for (const bool accented : {false, true}) {
            std::string row;
            for (int x = 0; x < length; ++x)
                row += x % 3 == 1 || x % 7 == 3 ? 'O' : '.'; // rows start with a dead cell
            const int width = accented ? length + 2 : length;
            if (accented)
                row += "\xC3\xA9O"; // "é" is one character of two bytes
            TGame game;
            LoadBytes(game,
                      QByteArray::fromStdString("!Name:\r\n" + row + "\r\n" + row + "\n" + row),
                      "p.cells");
            ASSERT_EQ(game.Size(), (TSize{width, 3})) << length << accented;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x) {
                    const bool live = x < length ? x % 3 == 1 || x % 7 == 3 : x == length + 1;
                    ASSERT_EQ(game.GetCellState(x, y), live ? 1 : 0)
                        << "length " << length << (accented ? " accented" : "") << " at " << x;
                }
        }
    }
}

TEST(CellsFile, AFieldWrittenByEveryThreadReadsCellForCellWithItsRowEndsDead)
{
    // Rows of three lengths, the middle ones shorter than the field, and an empty last row: the
    // threads' shares of the field start within runs of rows of equal length. The width leaves
    // one byte at each row's end past the last cell; the field's memory comes uncleared, so any
    // byte not written would show.
    constexpr int Width = 1003;
    constexpr int Rows = 3101;
    const auto length = [](int y) {
        return y < 900 ? Width : y < 2000 ? 1001 : y < 3100 ? Width : 0;
    };
    const auto live = [](int x, int y) { return (x * 7 + y * 3) % 5 == 0; };
    std::string text = "!Name: threads\n";
    for (int y = 0; y < Rows; ++y) {
        for (int x = 0; x < length(y); ++x)
            text += live(x, y) ? 'O' : '.';
        text += '\n';
    }
    const QByteArray bytes = QByteArray::fromStdString(text);
    for (const int threads : {1, 2, 3}) {
        TWorkPool::SetThreads(threads);
        TGame game;
        // A field of the same size first, with every cell alive: its memory is what the reader
        // may get back.
        game.SetSize({Width, Rows});
        std::memset(game.Bitmap().Memory(), 1, size_t(game.Bitmap().MemorySize()));
        game.SetSize({3, 3});
        LoadBytes(game, bytes, "p.cells");
        ASSERT_EQ(game.Size(), (TSize{Width, Rows})) << threads;
        const TPaletteBitmap& cells = game.Bitmap();
        for (int y = 0; y < Rows; ++y) {
            const uint8_t* row = cells.ReadAddress(0, y);
            for (int x = 0; x < cells.BytesPerLine(); ++x)
                ASSERT_EQ(row[x], x < length(y) && live(x, y) ? 1 : 0)
                    << threads << " threads, row " << y << ", byte " << x;
        }
    }
    TWorkPool::SetThreads(0);
}

namespace {

// A ".cells" text made as it is read, never held whole: Prefix, then a row of Width "O"s.
class TLongRowSource : public QIODevice
{
public:
    TLongRowSource(const QByteArray& Prefix, qint64 Width) : FPrefix(Prefix), FWidth(Width)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 Produced() const { return FProduced; }
    qint64 Length() const { return FPrefix.size() + FWidth + 1; }

protected:
    qint64 readData(char* Data, qint64 MaxSize) override
    {
        const qint64 count = std::min(MaxSize, Length() - FProduced);
        for (qint64 i = 0; i < count;) {
            const qint64 at = FProduced + i;
            if (at < FPrefix.size()) {
                const qint64 n = std::min(count - i, FPrefix.size() - at);
                std::memcpy(Data + i, FPrefix.constData() + at, size_t(n));
                i += n;
            } else if (at < FPrefix.size() + FWidth) {
                const qint64 n = std::min(count - i, FPrefix.size() + FWidth - at);
                std::memset(Data + i, 'O', size_t(n));
                i += n;
            } else {
                Data[i++] = '\n';
            }
        }
        FProduced += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray FPrefix;
    qint64 FWidth;
    qint64 FProduced = 0;
};

} // namespace

TEST(CellsFile, ARowWiderThanAnyFieldCouldHoldIsRefusedBeforeItIsReadWhole)
{
    // Below 2^20 rows, a field has room for rows of at most about 2048 cells; the last row is
    // 200 MB long.
    const QByteArray prefix = "!Name: tall\n" + QByteArray("O.O.\n").repeated(1 << 20);
    TLongRowSource source(prefix, qint64(200) << 20);
    auto game = MakeGame({"1.", ".3"});
    QString message;
    try {
        ReadCellsText(source, *game);
    } catch (const Exception& e) {
        message = e.Message();
    }
    // The message names the rows read and the length the last one had reached.
    EXPECT_TRUE(message.startsWith("A field of ") &&
                message.endsWith(" x 1048577 cells") == false &&
                message.contains(" x 1048577 cells "))
        << message.toStdString();
    EXPECT_EQ(PictureOf(*game), (TCellPicture{"1.", ".3"}));
    EXPECT_LT(source.Produced(), prefix.size() + (qint64(8) << 20));
}
