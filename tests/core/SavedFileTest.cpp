#include "core/Exception.h"
#include "core/FileAccess.h"
#include "core/GameCore.h"
#include "tests/core/ProgressRecorder.h"
#include "tests/core/FileFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file whose folder refuses new files while the file itself may be written, so that saving it
// writes in place, and a cache folder of its own for the copy of the previous content.
class SavedFileInPlace : public testing::Test
{
protected:
    void SetUp() override
    {
        FOldCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", FCache.path().toLocal8Bit());
        QFile::setPermissions(FCache.path(), QFileDevice::Permissions(0x7777));
        WriteFileBytes(Path(), Previous);
        QFile::setPermissions(Path(), QFileDevice::Permissions(0x6666));
        QFile::setPermissions(FFolder.path(), QFileDevice::Permissions(0x5555));
    }
    void TearDown() override
    {
        QFile::setPermissions(FFolder.path(), QFileDevice::Permissions(0x7777));
        qputenv("XDG_CACHE_HOME", FOldCache);
    }

    QString Path() const { return FFolder.filePath("p.cells"); }
    // The copies of previous content that the cache folder holds.
    QStringList Backups() const
    {
        return QDir(SaveBackupFolder()).entryList({"p.cells.*.previous"}, QDir::Files);
    }

    // Runs Save in a child process that file permissions bind (as root, it becomes nobody).
    // Returns the child's wait status; Message receives what the child wrote to its pipe.
    int RunSave(const std::function<void(int Pipe)>& Save, QByteArray& Message)
    {
        int Pipe[2];
        EXPECT_EQ(pipe(Pipe), 0);
        const pid_t Child = fork();
        if (Child == 0) {
            close(Pipe[0]);
            constexpr uid_t Nobody = 65534;
            if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0))
                _exit(10);
            if (QFile probe(FFolder.filePath("probe")); probe.open(QIODevice::WriteOnly))
                _exit(11); // the folder takes new files: the save would not be in place
            Save(Pipe[1]);
            _exit(0);
        }
        close(Pipe[1]);
        char Buffer[4096];
        for (ssize_t Got; (Got = read(Pipe[0], Buffer, sizeof Buffer)) > 0;)
            Message.append(Buffer, Got);
        close(Pipe[0]);
        int Status = 0;
        EXPECT_EQ(waitpid(Child, &Status, 0), Child);
        return Status;
    }

    const QByteArray Previous = QByteArray("the previous pattern\n").repeated(400);
    const QByteArray Next = QByteArray("O.O.O.O.O.O.O.O.O.O.\n").repeated(600);

private:
    QTemporaryDir FFolder;
    QTemporaryDir FCache;
    QByteArray FOldCache;
};

void Tell(int Pipe, const QString& Text)
{
    const QByteArray Bytes = Text.toUtf8();
    [[maybe_unused]] const ssize_t Written = write(Pipe, Bytes.constData(), Bytes.size());
}

} // namespace

TEST_F(SavedFileInPlace, ProcessKilledPartWayLeavesThePreviousContentInTheCacheFolder)
{
    QByteArray Message;
    const int Status = RunSave(
        [&](int Pipe) {
            TSavedFile File(Path());
            Tell(Pipe, File.BackupName());
            File.Write(Next.first(Next.size() / 2));
            raise(SIGKILL);
        },
        Message);
    ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL) << Status;
    EXPECT_NE(ReadFileBytes(Path()), Previous); // the file itself is lost
    ASSERT_EQ(Backups().size(), 1);
    const QString Backup = QDir(SaveBackupFolder()).filePath(Backups()[0]);
    EXPECT_EQ(QString::fromUtf8(Message), Backup);
    EXPECT_EQ(ReadFileBytes(Backup), Previous);
}

TEST_F(SavedFileInPlace, TheCopyGoesOnlyOnceTheFileIsWholeOrElseTheErrorNamesIt)
{
    struct TCase
    {
        const char* what;
        rlim_t limit;
        QByteArray expectedFile;
        bool backupKept;
    };
    // The limit on the file size lets part of the new content through; below the size of the
    // previous content, it also stops that content from going back in full.
    const TCase cases[] = {
        {"committed", RLIM_INFINITY, Next, false},
        {"failed, previous content put back", 10000, Previous, false},
        {"failed, previous content not put back", 4096, Previous, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(Path(), Previous);
        QByteArray Message;
        const int Status = RunSave(
            [&](int Pipe) {
                std::signal(SIGXFSZ, SIG_IGN);
                try {
                    TSavedFile File(Path());
                    rlimit Limit{c.limit, c.limit};
                    setrlimit(RLIMIT_FSIZE, &Limit);
                    File.Write(Next);
                    File.Commit();
                } catch (const Exception& e) {
                    Tell(Pipe, e.Message());
                }
            },
            Message);
        ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
        EXPECT_EQ(ReadFileBytes(Path()), c.expectedFile);
        EXPECT_EQ(Backups().size(), c.backupKept ? 1 : 0);
        if (c.backupKept) {
            const QString Backup = QDir(SaveBackupFolder()).filePath(Backups()[0]);
            EXPECT_EQ(ReadFileBytes(Backup), Previous);
            EXPECT_TRUE(QString::fromUtf8(Message).contains(
                QString("Its previous content is kept in \"%1\"").arg(Backup)))
                << Message.toStdString();
            QFile::remove(Backup);
        }
    }
}

// Cancelled part-way, a save in place puts the previous content back and drops its copy; cancelled
// while that content is being set aside, it leaves the file untouched and no copy.
TEST_F(SavedFileInPlace, ACancelledSaveLeavesThePreviousContentAndNoCopy)
{
    // Rows go out in pieces of a megabyte: 1000 rows of 1100 cells are written as one piece
    // before the row that cancels at the 990th point, and one after. The previous content is
    // set aside in one block, the first point.
    for (const int StopAt : {1, 990}) {
        QByteArray Message;
        const int Status = RunSave(
            [&](int Pipe) {
                TGame Game;
                Game.SetSize({1100, 1000});
                try {
                    TSavedFile Probe(Path());
                    Tell(Pipe, Probe.WritesInPlace() ? "in place, " : "beside, ");
                } catch (const Exception& e) {
                    Tell(Pipe, e.Message());
                }
                const TProgressGranularity EveryRow(1);
                TProgressRecorder Refusing(StopAt);
                const TProgressScope Scope(Refusing);
                try {
                    Game.SaveToFile(Path());
                } catch (const TCancelled&) {
                    const bool settingAside =
                        Refusing.Reports.back().Fraction < TSavedFile::SettingAsideShare;
                    Tell(Pipe, settingAside ? "cancelled setting aside" : "cancelled writing");
                }
            },
            Message);
        ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
        EXPECT_EQ(Message,
                  StopAt == 1 ? "in place, cancelled setting aside" : "in place, cancelled writing")
            << "stopped at point " << StopAt;
        EXPECT_EQ(ReadFileBytes(Path()), Previous) << "stopped at point " << StopAt;
        EXPECT_TRUE(Backups().isEmpty()) << "stopped at point " << StopAt;
    }
}
