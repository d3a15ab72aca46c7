/*
 * Checks how a worker pool sizes itself, runs jobs off the main loop and hands their outcomes
 * back. A job runs on a worker, its outcome is posted to a queue, and the callback runs only when
 * the test empties that queue, which stands in for the main loop. Stopping the pool cuts this path
 * at each stage: queued jobs are discarded, and outcomes already posted are dropped. Callbacks can
 * therefore use the test's local variables without a lock.
 */
#include "engine/work/WorkerPool.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/MainLoopQueue.hpp"

namespace engine::work {
namespace {

using MainLoop = testsupport::MainLoopQueue;

TEST(WorkerPoolSizing, LeavesOneCoreForTheMainLoopAndKeepsOneWorker) {
    // One core is left free, but the result never falls below one: 4 cores give 3 threads, while
    // 1, 0 and a negative count all give 1.
    const struct {
        int cores;
        int threads;
    } cases[] = {{-1, 1}, {0, 1}, {1, 1}, {2, 1}, {4, 3}, {64, 63}};
    for (const auto& c : cases) EXPECT_EQ(WorkerPool::ThreadsFor(c.cores), c.threads) << c.cores;
}

// The count follows the affinity mask, not the machine: pinned to one CPU, it is 1.
TEST(WorkerPoolSizing, UsableCoresFollowTheAffinityMask) {
    cpu_set_t original;
    ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(WorkerPool::UsableCores(), CPU_COUNT(&original));
    int first = 0;
    while (!CPU_ISSET(first, &original)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const int pinned = WorkerPool::UsableCores();
    const int threads = WorkerPool::DefaultThreads();
    // The mask is put back before the results are checked, so that a failed expectation cannot
    // leave the thread pinned for later tests.
    ASSERT_EQ(::sched_setaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(pinned, 1);
    EXPECT_EQ(threads, 1);
}

TEST(WorkerPool, WorkRunsOnALowerPriorityWorkerAndItsOutcomeOnTheMainLoop) {
    MainLoop loop;
    WorkerPool pool(loop.Deliver(), 2);
    EXPECT_EQ(pool.Threads(), 2);
    // On Linux the nice value belongs to each thread, so the thread id is used here and in the job
    // to compare the two.
    const int mainNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    std::vector<std::string> results;
    pool.Run<int>([] { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); },
                  [&](WorkerPool::Outcome<int> outcome) {
                      // Nice values stop at 19: a test run already there cannot go lower.
                      EXPECT_EQ(*outcome.value, std::min(mainNice + WorkerPool::kNiceIncrement, 19));
                      results.push_back("nice");
                  });
    pool.Run<int>([]() -> int { throw std::runtime_error("no key"); },
                  [&](WorkerPool::Outcome<int> outcome) { results.push_back("error: " + outcome.error); });
    ASSERT_TRUE(loop.WaitFor(2));
    EXPECT_TRUE(results.empty());  // nothing before the main loop runs
    loop.RunAll();
    // Two workers may finish in either order, so the results are sorted before comparing.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<std::string>{"error: no key", "nice"}));
}

TEST(WorkerPool, StopJoinsTheRunningJobAndDropsItsOutcome) {
    MainLoop loop;
    WorkerPool pool(loop.Deliver(), 1);
    std::promise<void> started;
    std::promise<void> release;
    auto releaseFuture = release.get_future().share();
    int delivered = 0;
    pool.Run<int>(
        [&, releaseFuture] {
            started.set_value();
            releaseFuture.wait();
            return 1;
        },
        [&](WorkerPool::Outcome<int>) { ++delivered; });
    pool.Run<int>([] { return 2; }, [&](WorkerPool::Outcome<int>) { ++delivered; });
    // Waits until the first job is really running. The pool's only worker is then busy, and the
    // second job has to queue.
    started.get_future().wait();
    // Stop blocks this thread until the running job ends, so the job must be released from another
    // one.
    std::thread stopper([&] { release.set_value(); });
    pool.Stop();  // discards the second job, waits for the first
    stopper.join();
    EXPECT_EQ(pool.Queued(), 0u);
    loop.RunAll();
    EXPECT_EQ(delivered, 0);
    pool.Run<int>([] { return 3; }, [&](WorkerPool::Outcome<int>) { ++delivered; });  // refused once stopped
    EXPECT_EQ(pool.Queued(), 0u);
}

TEST(WorkerPool, ManualPoolsRunOnlyWhenAskedAndNothingComesBackAfterStop) {
    MainLoop loop;
    auto pool = std::make_unique<WorkerPool>(loop.Deliver(), WorkerPool::Manual{});
    EXPECT_EQ(pool->Threads(), 0);
    int delivered = 0;
    pool->Run<int>([] { return 1; }, [&](WorkerPool::Outcome<int>) { ++delivered; });
    EXPECT_EQ(pool->Queued(), 1u);
    // With no threads of its own, the pool runs the job on the calling thread and returns how many
    // it ran.
    EXPECT_EQ(pool->RunQueued(), 1u);  // its outcome waits for the main loop
    pool->Run<int>([] { return 2; }, [&](WorkerPool::Outcome<int>) { ++delivered; });
    pool.reset();  // stops: the queued job is discarded, the posted outcome dropped
    loop.RunAll();
    EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace engine::work
