#include "core/WorkPool.h"

#include <algorithm>
#include <utility>
#include <sched.h>

namespace {

// 0: as many threads as the processor runs at once.
std::atomic<int> ForcedThreads{0};

int ProcessorThreads()
{
    int count = int(std::thread::hardware_concurrency());
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        count = std::min(count, CPU_COUNT(&allowed));
    return std::max(count, 1);
}

// How long a worker keeps looking for the next round before it sleeps: a running field asks for
// the next generation soon, and a sleeping thread takes longer to wake.
constexpr int SpinsBeforeSleep = 2000;

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

TWorkPool& TWorkPool::Shared()
{
    static TWorkPool pool;
    return pool;
}

namespace {
// Set while this thread runs a job: work it starts then (a repaint from inside a long job, say)
// runs on this thread alone, since the pool is busy with the job itself.
thread_local bool InJob = false;
} // namespace

int TWorkPool::Threads()
{
    if (InJob)
        return 1;
    const int forced = ForcedThreads.load();
    if (forced > 0)
        return forced;
    static const int processor = ProcessorThreads();
    return processor;
}

void TWorkPool::SetThreads(int Count)
{
    ForcedThreads = std::max(Count, 0);
}

TWorkPool::~TWorkPool()
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        FStopping = true;
        ++FRound;
    }
    FWake.notify_all();
    for (std::thread& worker : FWorkers)
        worker.join();
}

void TWorkPool::Grow(int Threads)
{
    while (int(FWorkers.size()) + 1 < Threads)
        FWorkers.emplace_back([this, index = int(FWorkers.size()) + 1] { Work(index); });
}

void TWorkPool::Run(int Count, const std::function<void(int)>& Job)
{
    if (Count <= 1) {
        if (Count == 1)
            Job(0);
        return;
    }
    // One Run at a time: a generation computed off the window's thread may meet work of another
    // game on the window's own.
    const std::lock_guard<std::mutex> oneRun(FRunLock);
    Grow(Count);
    {
        std::lock_guard<std::mutex> guard(FLock);
        FJob = &Job;
        FJobs = Count;
        FRunning = Count - 1;
        ++FRound;
    }
    FWake.notify_all();
    RunJob(0);
    std::unique_lock<std::mutex> lock(FLock);
    FDone.wait(lock, [this] { return FRunning == 0; });
    FJob = nullptr;
    if (FFailure)
        std::rethrow_exception(std::exchange(FFailure, nullptr));
}

void TWorkPool::RunJob(int Index)
{
    InJob = true;
    try {
        (*FJob)(Index);
        InJob = false;
    } catch (...) {
        InJob = false;
        const std::lock_guard<std::mutex> guard(FLock);
        if (!FFailure)
            FFailure = std::current_exception();
    }
}

void TWorkPool::Work(int Index)
{
    uint64_t seen = 0;
    for (;;) {
        for (int spin = 0; spin < SpinsBeforeSleep && FRound.load() == seen; ++spin)
            Pause();
        std::unique_lock<std::mutex> lock(FLock);
        FWake.wait(lock, [&] { return FRound.load() != seen; });
        seen = FRound.load();
        if (FStopping)
            return;
        if (Index >= FJobs)
            continue;
        lock.unlock();
        RunJob(Index);
        lock.lock();
        if (--FRunning == 0)
            FDone.notify_one();
    }
}

void TBarrier::Arrive()
{
    FArrived.fetch_add(1);
    for (int spin = 0; FArrived.load() < FCount; ++spin)
        if (spin < 1000)
            Pause();
        else
            std::this_thread::yield();
}
