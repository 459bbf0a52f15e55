#pragma once
// A small pool of threads, made once, that runs a few jobs side by side: the generation of a
// large field is computed in bands, one band on each thread. Jobs of one Run all run at the same
// time on threads of their own, so they may wait for each other (TBarrier).

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TWorkPool
{
public:
    // The pool every engine shares, made at its first use with Threads() threads.
    static TWorkPool& Shared();
    // How many threads a Run may use: as many as the processor runs at once (the lower of
    // std::thread::hardware_concurrency and the processors this process may run on), unless
    // SetThreads forced another count; 1 on a thread that runs a job of the pool.
    static int Threads();
    // Forces the count (tests, benchmarks); 0 goes back to the processor's count. The shared
    // pool grows to the count when it is used next.
    static void SetThreads(int Count);

    ~TWorkPool();

    // Runs Job(0) .. Job(Count - 1), each on a thread of its own (Job(0) on the calling thread),
    // and returns when all have returned. Count is at most Threads(). What a job raises is raised
    // again by Run once every job has returned (the first, when several raise); a job that may
    // raise must not leave others waiting for it. Runs called from several threads at once take
    // their turns.
    void Run(int Count, const std::function<void(int)>& Job);

private:
    std::vector<std::thread> FWorkers;
    std::mutex FRunLock;
    std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FDone;
    std::atomic<uint64_t> FRound{0};
    const std::function<void(int)>* FJob = nullptr;
    int FJobs = 0;
    int FRunning = 0;
    bool FStopping = false;
    std::exception_ptr FFailure;

    void Grow(int Threads);
    void Work(int Index);
    // Runs one job; keeps what it raises, if nothing was kept yet.
    void RunJob(int Index);
};

// Makes Count jobs of one Run wait for each other: nobody passes Arrive until all have arrived.
class TBarrier
{
public:
    explicit TBarrier(int Count) : FCount(Count) {}
    void Arrive();

private:
    const int FCount;
    std::atomic<int> FArrived{0};
};
