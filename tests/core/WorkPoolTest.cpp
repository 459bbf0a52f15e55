#include "core/WorkPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

// What a job raises comes out of Run on the caller's thread, and only after every job has
// returned: a caller unwinding earlier would free what the other jobs still use.
TEST(WorkPool, WhatAJobRaisesIsRaisedOnceEveryJobHasReturned)
{
    TWorkPool::SetThreads(3);
    for (const int raising : {0, 1, 2}) {
        SCOPED_TRACE(raising);
        std::atomic<int> finished = 0;
        try {
            TWorkPool::Shared().Run(3, [&](int Job) {
                if (Job == raising)
                    throw std::runtime_error("job " + std::to_string(Job));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                ++finished;
            });
            ADD_FAILURE() << "nothing was raised";
        } catch (const std::runtime_error& Error) {
            EXPECT_EQ(Error.what(), "job " + std::to_string(raising));
        }
        EXPECT_EQ(finished, 2);
        // The pool goes on working.
        std::atomic<int> ran = 0;
        TWorkPool::Shared().Run(3, [&](int) { ++ran; });
        EXPECT_EQ(ran, 3);
    }
    TWorkPool::SetThreads(0);
}

// Work started from inside a job (a repaint while a long job reports its progress, which writes
// cells the engine owes) runs on that job's thread alone: the pool is busy with the job itself,
// and waiting for it would never end.
TEST(WorkPool, WorkStartedInsideAJobRunsOnItsThread)
{
    TWorkPool::SetThreads(2);
    std::atomic<int> threadsInside = 0;
    std::atomic<int> nestedRan = 0;
    TWorkPool::Shared().Run(2, [&](int Job) {
        if (Job != 0)
            return;
        threadsInside = TWorkPool::Threads();
        // Only with one thread: two would wait for the pool forever.
        if (threadsInside == 1)
            TWorkPool::Shared().Run(threadsInside, [&](int) { ++nestedRan; });
    });
    EXPECT_EQ(threadsInside, 1);
    EXPECT_EQ(nestedRan, 1);
    EXPECT_EQ(TWorkPool::Threads(), 2);
    TWorkPool::SetThreads(0);
}
