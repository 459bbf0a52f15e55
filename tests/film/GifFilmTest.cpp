#include "ui/GifFilm.h"

#include "core/GameCore.h"
#include "tests/TestSupport.h"
#include "tests/core/CellPicture.h"
#include "tests/film/GifDecoders.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>

namespace {

QRgb ToRgb(TColor Color)
{
    return qRgb(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

bool Contains(const TRect& R, int Col, int Row)
{
    return Col >= R.Left && Col < R.Right && Row >= R.Top && Row < R.Bottom;
}

// What one frame must show, read through the game's own accessors when the frame is taken.
struct TExpectedFrame
{
    TRect Region;
    int Scale = 1;
    std::vector<int> States;   // by cell, row by row; cells outside the field are state 0
    std::vector<QRgb> Palette; // the field's 256 colours
    int Delay = 0;             // in hundredths, as the file must hold it

    int StateAtPixel(int x, int y) const
    {
        return States[size_t(y / Scale) * Region.Width() + x / Scale];
    }
};

TExpectedFrame ExpectedFrame(const TGame& Game, const TRect& Region, int Scale, int Delay)
{
    TExpectedFrame frame{Region, Scale, {}, {}, Delay};
    for (int r = Region.Top; r < Region.Bottom; ++r)
        for (int c = Region.Left; c < Region.Right; ++c)
            frame.States.push_back(Contains(Game.Rect(), c, r) ? Game.GetCellState(c, r) : 0);
    for (int i = 0; i < 256; ++i)
        frame.Palette.push_back(ToRgb(Game.Bitmap().GetColor(i)));
    return frame;
}

// A film of one region and what each of its frames must show.
struct TRecording
{
    TRect Region;
    int Scale;
    TGifFilm Film;
    std::vector<TExpectedFrame> Frames;

    TRecording(const TRect& ARegion, int AScale)
        : Region(ARegion), Scale(AScale), Film(ARegion.Width() * AScale, ARegion.Height() * AScale)
    {
    }

    void Add(const TGame& Game, int Delay = 20) { Add(Game, Delay, Delay); }
    void Add(const TGame& Game, int Delay, int WrittenDelay)
    {
        Film.AddFrame(Game, Region, Scale, Delay);
        Frames.push_back(ExpectedFrame(Game, Region, Scale, WrittenDelay));
    }
};

// The file holds a GIF89a screen of the film's size and nothing but its frames: each covers the
// whole screen, has its own colour table and exactly one graphic control block before it.
void ExpectLayout(const TGiflibFilm& Film, const TRecording& Recording)
{
    EXPECT_EQ(Film.Signature, "GIF89a");
    EXPECT_EQ(Film.Width, Recording.Film.ScreenWidth());
    EXPECT_EQ(Film.Height, Recording.Film.ScreenHeight());
    EXPECT_FALSE(Film.HasGlobalTable);
    EXPECT_TRUE(Film.TrailingExtensions.empty());
    ASSERT_EQ(Film.Frames.size(), Recording.Frames.size());
    for (const TGiflibFrame& frame : Film.Frames) {
        EXPECT_EQ(frame.Desc.Left, 0);
        EXPECT_EQ(frame.Desc.Top, 0);
        EXPECT_EQ(frame.Desc.Width, Film.Width);
        EXPECT_EQ(frame.Desc.Height, Film.Height);
        EXPECT_FALSE(frame.Desc.Interlace);
        EXPECT_TRUE(frame.HasLocalTable);
        EXPECT_EQ(frame.Extensions, std::vector<int>{GRAPHICS_EXT_FUNC_CODE});
        EXPECT_EQ(frame.Control.DisposalMode, DISPOSAL_UNSPECIFIED);
        EXPECT_EQ(frame.Control.TransparentColor, NO_TRANSPARENT_COLOR);
        EXPECT_FALSE(frame.Control.UserInputFlag);
    }
}

// Each pixel holds the state of its cell, and the frame's table gives that state the colour the
// field had for it.
void ExpectGiflibFrame(const TGiflibFrame& Frame, const TExpectedFrame& Expected)
{
    EXPECT_EQ(Frame.Control.DelayTime, Expected.Delay);
    for (size_t i = 0; i < Frame.Colors.size(); ++i)
        ASSERT_EQ(Frame.Colors[i], Expected.Palette[i]) << "table entry " << i;
    for (int y = 0; y < Frame.Desc.Height; ++y)
        for (int x = 0; x < Frame.Desc.Width; ++x) {
            const int state = Expected.StateAtPixel(x, y);
            ASSERT_EQ(Frame.Pixels[size_t(y) * Frame.Desc.Width + x], state)
                << "pixel " << x << "," << y;
            ASSERT_LT(size_t(state), Frame.Colors.size()) << "pixel " << x << "," << y;
        }
}

void ExpectQtImage(const QImage& Image, const TExpectedFrame& Expected)
{
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            ASSERT_EQ(Image.pixel(x, y), Expected.Palette[Expected.StateAtPixel(x, y)])
                << "pixel " << x << "," << y;
}

// Writes the recording's film and reads it back with both decoders. Returns giflib's reading.
TGiflibFilm ExpectFilmReadsBack(const TRecording& Recording)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath("film.gif");
    Recording.Film.SaveToFile(fileName);

    const TGiflibFilm decoded = DecodeWithGiflib(fileName);
    ExpectLayout(decoded, Recording);
    for (size_t i = 0; i < decoded.Frames.size() && i < Recording.Frames.size(); ++i) {
        SCOPED_TRACE("giflib, frame " + std::to_string(i));
        ExpectGiflibFrame(decoded.Frames[i], Recording.Frames[i]);
    }

    const TQtFilm played = DecodeWithQt(fileName);
    const QSize screen(Recording.Film.ScreenWidth(), Recording.Film.ScreenHeight());
    EXPECT_EQ(played.Size, screen);
    EXPECT_EQ(played.Images.size(), Recording.Frames.size());
    for (size_t i = 0; i < played.Images.size() && i < Recording.Frames.size(); ++i) {
        SCOPED_TRACE("Qt, frame " + std::to_string(i));
        EXPECT_EQ(played.Images[i].size(), screen);
        // Qt, like web browsers, plays the shortest delays (below 2 hundredths) as 100 ms.
        if (Recording.Frames[i].Delay >= 2) {
            EXPECT_EQ(played.Delays[i], Recording.Frames[i].Delay * 10);
        }
        ExpectQtImage(played.Images[i], Recording.Frames[i]);
    }
    return decoded;
}

} // namespace

TEST(GifFilm, ScreenSizeErrorSaysWhenTheFilmWouldNotFitAGif)
{
    struct Case
    {
        int Columns, Rows, Scale;
        QString Message;
    };
    const Case cases[] = {
        {100, 100, 4, ""},
        {16383, 1, 4, ""},
        {1, 65535, 1, ""},
        {16384, 10, 4,
         "The film would be 65536 x 40 pixels; a GIF image holds at most 65535 pixels in each "
         "direction."},
        {3, 13108, 5,
         "The film would be 15 x 65540 pixels; a GIF image holds at most 65535 pixels in each "
         "direction."},
        {2000000000, 2000000000, 1000,
         "The film would be 2000000000000 x 2000000000000 pixels; a GIF image holds at most "
         "65535 pixels in each direction."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TGifFilm::ScreenSizeError(c.Columns, c.Rows, c.Scale), c.Message)
            << c.Columns << " x " << c.Rows << " at " << c.Scale;
}

TEST(GifFilm, RefusesAScreenAGifCannotHold)
{
    struct Case
    {
        int Width, Height;
        QString Message;
    };
    const Case cases[] = {
        {0, 10, "Invalid size."},
        {10, -1, "Invalid size."},
        {65536, 1,
         "The film would be 65536 x 1 pixels; a GIF image holds at most 65535 pixels in each "
         "direction."},
        {1, 70000,
         "The film would be 1 x 70000 pixels; a GIF image holds at most 65535 pixels in each "
         "direction."},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(RaisesMessage([&] { TGifFilm film(c.Width, c.Height); }, c.Message))
            << c.Width << " x " << c.Height;
}

TEST(GifFilm, FramesShowTheRegionCellByCellInOrder)
{
    struct Case
    {
        const char* Name;
        TSize Field;
        TCellPicture Cells;
        TPoint At;
        TRect Region;
        int Scale;
        TSize Screen;
    };
    const TCellPicture glider = {".1.", "..1", "111"};
    const Case cases[] = {
        {"whole 100 x 100 field at 4",
         {100, 100},
         glider,
         {50, 50},
         {0, 0, 100, 100},
         4,
         {400, 400}},
        {"10 x 5 selection at 3", {20, 12}, glider, {4, 4}, {2, 3, 12, 8}, 3, {30, 15}},
        {"one cell at 1", {5, 5}, {"1"}, {2, 2}, {2, 2, 3, 3}, 1, {1, 1}},
        {"region past every edge",
         {4, 3},
         {"1111", "1111", "1111"},
         {0, 0},
         {-2, -1, 6, 5},
         2,
         {16, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGame game;
        game.SetSize(c.Field);
        DrawPicture(game, c.Cells, c.At.X, c.At.Y);
        TRecording recording(c.Region, c.Scale);
        recording.Add(game);
        game.Pass1(); // dying and born cells
        recording.Add(game);
        game.Pass2();
        recording.Add(game);
        EXPECT_EQ(recording.Film.FrameCount(), 3);
        EXPECT_EQ(recording.Film.ScreenWidth(), c.Screen.cx);
        EXPECT_EQ(recording.Film.ScreenHeight(), c.Screen.cy);
        ExpectFilmReadsBack(recording);
    }
}

TEST(GifFilm, EachFrameKeepsItsDelayUpToTheFormatsLimit)
{
    struct Case
    {
        int Given, Written;
    };
    const Case cases[] = {{20, 20},       {1, 1},         {2, 2},          {250, 250},
                          {65535, 65535}, {65536, 65535}, {1000000, 65535}};
    auto game = MakeGame({"..", ".1"});
    TRecording recording(game->Rect(), 2);
    for (const Case& c : cases)
        recording.Add(*game, c.Given, c.Written);
    ExpectFilmReadsBack(recording);
}

TEST(GifFilm, EachFrameKeepsTheColoursOfTheMomentItWasTaken)
{
    const TCellColors colourSets[] = {
        {0xFFFFFF, 0x000000, 0x808080, 0x00FFFF},
        {0x102030, 0x405060, 0x708090, 0xA0B0C0},
        {0x000000, 0xFFFFFF, 0x0000FF, 0xFF0000},
    };
    auto game = MakeGame({"0123", "3210"});
    TRecording recording(game->Rect(), 3);
    for (const TCellColors& colours : colourSets) {
        game->SetColors(colours);
        recording.Add(*game);
    }
    ExpectFilmReadsBack(recording);
}

TEST(GifFilm, StatesAboveThreeShowInTheFieldsPaletteColours)
{
    struct Case
    {
        int Highest;
        int TableSize;
    };
    const Case cases[] = {{3, 4}, {4, 8}, {7, 8}, {8, 16}, {100, 128}, {255, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE("highest state " + std::to_string(c.Highest));
        auto game = MakeGame({"0123", "...."});
        for (int i = 4; i < 256; ++i)
            game->Bitmap().SetColor(i, 0x010000 * i + 0x000100 * (255 - i) + 0x37);
        game->SetCellState(1, 1, TCellState(c.Highest));
        game->SetCellState(3, 1, TCellState(c.Highest / 2));
        TRecording recording(game->Rect(), 2);
        recording.Add(*game);
        const TGiflibFilm decoded = ExpectFilmReadsBack(recording);
        ASSERT_EQ(decoded.Frames.size(), 1u);
        EXPECT_EQ(decoded.Frames[0].Colors.size(), size_t(c.TableSize));
    }
}

TEST(GifFilm, CellsOfTheRegionOutsideAShrunkFieldShowStateZero)
{
    auto game = MakeGame({"111111", "111111", "111111", "111111"});
    TRecording recording(game->Rect(), 2);
    recording.Add(*game);
    game->SetSize({3, 2});
    DrawPicture(*game, {"111", "111"});
    recording.Add(*game);
    ExpectFilmReadsBack(recording);
}

namespace {

// Lowers the largest file this process may write while the guard lives. Writes past the limit
// then fail with "File too large" instead of stopping the process with SIGXFSZ; root is bound
// by it as well.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t Bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FSaved);
        rlimit lowered = FSaved;
        lowered.rlim_cur = Bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
        FSavedHandler = signal(SIGXFSZ, SIG_IGN);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FSaved);
        signal(SIGXFSZ, FSavedHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FSaved{};
    sighandler_t FSavedHandler = nullptr;
};

QByteArray ReadAll(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(GifFilm, AFailedWriteRaisesTheReasonAndLeavesWhatWasThere)
{
    struct Case
    {
        const char* Name;
        QString Target;         // relative to a fresh folder
        QString ExistingFile;   // made with some text before the write, if not empty
        QString ExistingFolder; // made before the write, if not empty
        bool LimitFileSize;
        QString Reason;
    };
    const Case cases[] = {
        {"folder that does not exist", "missing/film.gif", "", "", false,
         "No such file or directory"},
        {"folder that is a regular file", "notes.txt/film.gif", "notes.txt", "", false,
         "Not a directory"},
        {"name of a folder", "film.gif", "", "film.gif", false, "directory"},
        {"file system refuses to grow the file", "film.gif", "film.gif", "", true,
         "File too large"},
    };
    auto game = MakeGame({".1..", "..1.", "111.", "...."});
    TRecording recording(game->Rect(), 8);
    recording.Add(*game);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const QString target = dir.filePath(c.Target);
        if (!c.ExistingFolder.isEmpty()) {
            ASSERT_TRUE(QDir(dir.path()).mkpath(c.ExistingFolder));
        }
        if (!c.ExistingFile.isEmpty()) {
            QFile file(dir.filePath(c.ExistingFile));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the previous film");
        }
        const QStringList entriesBefore =
            QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        QString message;
        try {
            std::optional<TFileSizeLimit> limit;
            if (c.LimitFileSize)
                limit.emplace(rlim_t(recording.Film.StoredBytes() / 2));
            recording.Film.SaveToFile(target);
        } catch (const Exception& e) {
            message = e.Message();
        }
        const QString prefix = "The film could not be written to \"" + target + "\": ";
        EXPECT_TRUE(message.startsWith(prefix)) << message.toStdString();
        EXPECT_TRUE(message.contains(c.Reason)) << message.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  entriesBefore);
        if (!c.ExistingFile.isEmpty()) {
            EXPECT_EQ(ReadAll(dir.filePath(c.ExistingFile)), "the previous film");
        }
    }
}

TEST(GifFilm, SavingReplacesAFileOfThatName)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("film.gif");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the previous film");
    old.close();
    auto game = MakeGame({"1.", ".1"});
    TRecording recording(game->Rect(), 1);
    recording.Add(*game);
    recording.Film.SaveToFile(target);
    EXPECT_EQ(DecodeWithGiflib(target).Frames.size(), 1u);
}

TEST(GifFilm, KeepsItsFramesCompressed)
{
    TGame game;
    game.SetSize({500, 500});
    DrawPicture(game, {".1.", "..1", "111"}, 10, 10);
    const int scale = 4;
    const int frames = 40;
    TGifFilm film(game.Width() * scale, game.Height() * scale);
    for (int i = 0; i < frames; ++i) {
        film.AddFrame(game, game.Rect(), scale, 20);
        game.Pass1();
        game.Pass2();
    }
    EXPECT_EQ(film.FrameCount(), frames);
    const qint64 rawBytes = qint64(frames) * film.ScreenWidth() * film.ScreenHeight();
    EXPECT_LT(film.StoredBytes() * 100, rawBytes)
        << film.StoredBytes() << " bytes kept for " << rawBytes << " bytes of pixels";
}
