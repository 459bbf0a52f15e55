/*
 * Tests saving and loading pattern files: the extension picks the format, errors carry the
 * system's message and the path, and a failed save leaves the former file's content in place.
 * Write failures are produced for real by lowering the process's file size limit, through a class
 * that restores it on destruction. Two situations are covered: a folder that takes new files, and
 * a read-only folder where the file has to be rewritten in place. The latter runs in a child
 * process, because it may give up root for good.
 */
#include "core/GameCore.h"
#include "tests/TestSupport.h"
#include "tests/core/CellPicture.h"
#include "tests/core/FileFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

enum TExpected { Cells, Bitmap, Rle, Unknown };

} // namespace

TEST(PatternFile, ExtensionChoosesTheFormatAndTheNameIsUsedUnchanged)
{
    struct TCase
    {
        QString name;
        TExpected format;
    };
    // A dot in a folder name is not an extension, so "dir.v2/p" counts as having none and is saved
    // as cells, whereas "p." has an empty extension and is refused. The backslash is an ordinary
    // character of the name here.
    const TCase cases[] = {
        {"p.cells", Cells},       {"p.CeLLs", Cells},   {"p", Cells},
        {"dir.v2/p", Cells},      {".cells", Cells},    {"p.bmp", Bitmap},
        {"p.BMP", Bitmap},        {"p.", Unknown},      {"p.txt", Unknown},
        {"p.cells.bak", Unknown}, {"p.bmp:1", Unknown}, {"p.cells\\q", Unknown},
        {"p.rle", Rle},           {"p.RlE", Rle},       {"p.rle.txt", Unknown},
    };
    for (const TCase& c : cases) {
        // A fresh folder per case lets the listing below show exactly what this save created.
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("dir.v2");
        const QString path = dir.filePath(c.name);
        auto game = MakeGame({"1.", ".1"});
        game->SetName("diagonal");
        if (c.format == Unknown) {
            EXPECT_TRUE(RaisesMessage([&] { game->SaveToFile(path); }, "Unknown file type."))
                << c.name.toStdString();
            EXPECT_FALSE(QFile::exists(path)) << c.name.toStdString();
            continue;
        }
        game->SaveToFile(path);
        // Hidden files are listed so that ".cells" is found and a leftover temporary file with a
        // leading dot would show.
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(path).fileName()})
            << c.name.toStdString();
        const char* start = c.format == Cells ? "!Name: diagonal"
                            : c.format == Rle ? "#N diagonal"
                                              : "BM";
        EXPECT_TRUE(ReadFileBytes(path).startsWith(start)) << c.name.toStdString();
        TGame loaded;
        loaded.LoadFromFile(path);
        EXPECT_EQ(PictureOf(loaded), (TCellPicture{"1.", ".1"})) << c.name.toStdString();
    }
}

TEST(PatternFile, UnknownTypeIsNotRead)
{
    QTemporaryDir dir;
    // The content would be readable as a cells file, so the refusal must come from the extension.
    WriteFileBytes(dir.filePath("p.txt"), "!Name: text\r\nO\r\n");
    TGame game;
    game.SetName("keep");
    EXPECT_TRUE(
        RaisesMessage([&] { game.LoadFromFile(dir.filePath("p.txt")); }, "Unknown file type."));
    EXPECT_EQ(game.Name(), "keep");
    EXPECT_EQ(game.Size(), (TSize{100, 100}));
}

namespace {

// What the system says when Path is opened as given.
QString OpenError(const QString& Path, QIODevice::OpenMode Mode)
{
    // Repeating the same open gets the system's own text, so no wording is fixed in the tests.
    QFile file(Path);
    EXPECT_FALSE(file.open(Mode));
    return file.errorString();
}

} // namespace

TEST(PatternFile, FileErrorsCarryTheSystemsMessageAndTheFileName)
{
    QTemporaryDir dir;
    WriteFileBytes(dir.filePath("file"), "not a folder");
    const QString missing[] = {dir.filePath("missing.cells"), dir.filePath("missing.bmp")};
    for (const QString& path : missing) {
        TGame game;
        game.SetName("keep");
        try {
            game.LoadFromFile(path);
            ADD_FAILURE() << "loaded " << path.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(OpenError(path, QIODevice::ReadOnly)))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
        }
        EXPECT_EQ(game.Name(), "keep");
    }
    // "file" is a regular file, so nothing can be created beneath it, not even by root, whom
    // missing permissions would not stop.
    const QString beneathAFile[] = {dir.filePath("file/p.cells"), dir.filePath("file/p.bmp")};
    for (const QString& path : beneathAFile) {
        TGame game;
        try {
            game.SaveToFile(path);
            ADD_FAILURE() << "saved " << path.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(OpenError(path, QIODevice::WriteOnly)))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
        }
    }
}

namespace {

// Lets the process write files of at most Bytes bytes; a larger write fails with EFBIG instead of
// ending the process.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t Bytes)
    {
        // The signal is ignored before the limit is lowered; its default action would end the
        // process at the first write that is too large.
        FOldSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limited = FOld;
        // Only the soft limit changes, since an unprivileged process could not raise a lowered
        // hard limit again in the destructor.
        limited.rlim_cur = Bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldSignal);
    }

private:
    rlimit FOld{};
    void (*FOldSignal)(int) = nullptr;
};

} // namespace

TEST(PatternFile, SaveThatFailsPartWayLeavesThePreviousFile)
{
    for (const char* name : {"p.cells", "p.bmp"}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        WriteFileBytes(path, "the previous pattern");
        TGame game; // 100 x 100 cells: more than the limit lets through in either format
        {
            TFileSizeLimit limit(4096);
            try {
                game.SaveToFile(path);
                ADD_FAILURE() << "saved " << name;
            } catch (const Exception& e) {
                EXPECT_TRUE(e.Message().contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
                    << e.Message().toStdString();
                EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
            }
        }
        EXPECT_EQ(ReadFileBytes(path), "the previous pattern") << name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name})
            << name;
    }
}

namespace {

// Run in a process of its own: as root, first becomes a user whom file permissions bind. Exits
// with 0 when the folder refuses new files and saving Game over Path (within Limit bytes) went
// as Expected: "" for success, else a text the error must hold.
[[noreturn]] void SaveInPlaceAndExit(const TGame& Game, const QString& Path, rlim_t Limit,
                                     const QString& Expected)
{
    constexpr uid_t Nobody = 65534;
    // The group goes first: after setuid the process would lack the right to change it.
    if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0))
        std::_Exit(10);
    if (QFile probe(QFileInfo(Path).dir().filePath("probe")); probe.open(QIODevice::WriteOnly))
        std::_Exit(11); // the folder takes new files: the save would not be in place
    TFileSizeLimit limit(Limit);
    try {
        Game.SaveToFile(Path);
        // _Exit ends the child without running the exit handlers and static destructors it
        // inherited from the parent. Code 12 means a save succeeded where an error was expected,
        // 13 an unexpected error or one without the expected text.
        std::_Exit(Expected.isEmpty() ? 0 : 12);
    } catch (const Exception& e) {
        std::_Exit(!Expected.isEmpty() && e.Message().contains(Expected) ? 0 : 13);
    }
}

} // namespace

TEST(PatternFile, SaveInPlaceThatFailsPartWayPutsThePreviousFileBack)
{
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (const char* name : {"p.cells", "p.bmp"}) {
        struct TCase
        {
            const char* what;
            std::unique_ptr<TGame> game;
            rlim_t limit;
            QString expected;
        };
        TCase cases[] = {
            // 100 x 100 cells: more than the limit lets through in either format.
            {"failing", std::make_unique<TGame>(), 4096, tooLarge},
            // Shorter than the previous content, whose tail must go.
            {"succeeding", MakeGame({"13", "20"}), RLIM_INFINITY, ""},
        };
        for (const TCase& c : cases) {
            QTemporaryDir dir;
            const QString path = dir.filePath(name);
            // 21 bytes times 100 is 2100, below the limit of 4096, so putting the old content back
            // still fits.
            const QByteArray previous =
                QByteArray("the previous pattern ").repeated(100); // within the limit
            WriteFileBytes(path, previous);
            // The hex digits stand for owner, user, group and others, with 4 for read, 2 for write
            // and 1 for execute. The file stays writable for each of them but the folder does not,
            // so a save can change the file but not add a new one beside it, whichever
            // unprivileged user the child runs as.
            QFile::setPermissions(path, QFileDevice::Permissions(0x6666));
            QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x5555));
            EXPECT_EXIT(SaveInPlaceAndExit(*c.game, path, c.limit, c.expected),
                        testing::ExitedWithCode(0), "")
                << name << ", " << c.what;
            // Write permission returns so that the temporary folder can be removed afterwards.
            QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));

            QTemporaryDir elsewhere;
            // The same game saved normally in another folder gives the bytes a successful save in
            // place must match, with no tail of the old content.
            c.game->SaveToFile(elsewhere.filePath(name));
            EXPECT_EQ(ReadFileBytes(path),
                      c.expected.isEmpty() ? ReadFileBytes(elsewhere.filePath(name)) : previous)
                << name << ", " << c.what;
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name})
                << name << ", " << c.what;
        }
    }
}
