// Soak run: 100 000 generations of a 100 x 100 field while a film records every generation and a
// pen draws strokes of live and dead cells between them, as in a long session. Memory must stay
// flat apart from the film's compressed frames: the program reports the resident memory at the
// start, the middle and the end with the film's bytes, and exits with 1 when the memory grew by
// more than the film's frames (and their bookkeeping) account for.
//
//   ./build/bench/bench_soak [generations]

#include "core/GameCore.h"
#include "ui/GifFilm.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

constexpr int FieldSide = 100;
constexpr int FilmScale = 1;
constexpr int FilmDelay = 2;
constexpr int PenStrokeCells = 12;
// What a frame may cost besides its bytes: its slot in the film's list, the array's header and
// the allocator's rounding.
constexpr qint64 BookkeepingPerFrame = 128;
// Room for the allocator's arenas and for the list's doubling.
constexpr qint64 FixedAllowance = 8 << 20;

qint64 ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    qint64 pages = 0;
    qint64 resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

struct TSample
{
    qint64 Resident;
    qint64 FilmBytes;
    int Frames;
};

TSample Sample(const TGifFilm& Film)
{
    return {ResidentBytes(), Film.StoredBytes(), Film.FrameCount()};
}

void Report(const char* When, long Generation, const TSample& S)
{
    std::printf("%-6s generation %6ld  resident %8.1f MiB  film %8.1f MiB in %d frames\n", When,
                Generation, S.Resident / 1048576.0, S.FilmBytes / 1048576.0, S.Frames);
}

// A stroke of the pen: a short walk from a random cell, setting cells live with the left button
// or dead with the right, as dragging the pen does.
void PenStroke(TGame& Game, std::mt19937& Random)
{
    std::uniform_int_distribution<int> cell(0, FieldSide - 1);
    std::uniform_int_distribution<int> step(-1, 1);
    const TCellState state = Random() % 4 == 0 ? csSpace : csAlive;
    int x = cell(Random);
    int y = cell(Random);
    for (int i = 0; i < PenStrokeCells; ++i) {
        Game.SetCellState(x, y, state);
        x = std::clamp(x + step(Random), 0, FieldSide - 1);
        y = std::clamp(y + step(Random), 0, FieldSide - 1);
    }
}

void Generation(TGame& Game, TGifFilm& Film, std::mt19937& Random)
{
    PenStroke(Game, Random);
    Game.Pass1();
    Game.Pass2();
    Film.AddFrame(Game, Game.Rect(), FilmScale, FilmDelay);
}

} // namespace

int main(int argc, char** argv)
{
    const long generations = argc > 1 ? std::atol(argv[1]) : 100000;
    if (generations < 2) {
        std::fprintf(stderr, "usage: %s [generations >= 2]\n", argv[0]);
        return 2;
    }
    TGame game;
    game.SetSize({FieldSide, FieldSide});
    TGifFilm film(FieldSide * FilmScale, FieldSide * FilmScale);
    std::mt19937 random(2026);

    // The first generations let the allocator and Qt's caches settle before the baseline.
    const long warmUp = std::min(1000L, generations / 10);
    for (long g = 0; g < warmUp; ++g)
        Generation(game, film, random);
    const TSample start = Sample(film);
    Report("start", warmUp, start);

    TSample middle{};
    for (long g = warmUp; g < generations; ++g) {
        Generation(game, film, random);
        if (g + 1 == generations / 2) {
            middle = Sample(film);
            Report("middle", g + 1, middle);
        }
    }
    const TSample end = Sample(film);
    Report("end", generations, end);

    const qint64 grown = end.Resident - start.Resident;
    const qint64 filmGrown = end.FilmBytes - start.FilmBytes;
    const qint64 allowed =
        filmGrown + qint64(end.Frames - start.Frames) * BookkeepingPerFrame + FixedAllowance;
    std::printf("memory grew %.1f MiB; the film's new frames account for %.1f MiB (allowed %.1f "
                "MiB)\n",
                grown / 1048576.0, filmGrown / 1048576.0, allowed / 1048576.0);
    if (grown > allowed) {
        std::printf("FAIL: memory grows beyond the film\n");
        return 1;
    }
    std::printf("OK: memory is flat apart from the film\n");
    return 0;
}
