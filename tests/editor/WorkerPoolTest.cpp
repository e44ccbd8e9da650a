#include "editor/WorkerPool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Holds every worker of the pool in a task until released.
class Blocker {
  public:
    void Hold(TaskGroup& group, int workers) {
        for (int i = 0; i < workers; ++i)
            group.Run([this] {
                std::unique_lock lock(m_mutex);
                ++m_held;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_released; });
            });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_held == workers; });
    }
    void Release() {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_held = 0;
    bool m_released = false;
};

} // namespace

// Every task runs exactly once, whether a worker or the waiting thread takes
// it, with several groups at work at once.
TEST(WorkerPool, EveryTaskOfEveryGroupRunsOnce) {
    constexpr int kTasks = 500;
    std::vector<std::atomic<int>> runs(2 * kTasks);
    {
        TaskGroup a, b;
        for (int i = 0; i < kTasks; ++i) {
            a.Run([&runs, i] { runs[i].fetch_add(1); });
            b.Run([&runs, i] { runs[kTasks + i].fetch_add(1); });
        }
        a.Wait(true);
        for (int i = 0; i < kTasks; ++i)
            ASSERT_EQ(runs[i].load(), 1) << i;
    } // b waits as it goes
    for (int i = 0; i < 2 * kTasks; ++i)
        ASSERT_EQ(runs[i].load(), 1) << i;
}

// With every worker busy, Wait(false) drops what no worker has taken and
// Wait(true) runs it in the waiting thread.
TEST(WorkerPool, UntakenTasksAreDroppedOrRunByTheWaiter) {
    const int workers = WorkerPool::Instance().Workers();
    if (workers == 0)
        GTEST_SKIP() << "one processor: no workers";
    Blocker blocker;
    TaskGroup busy;
    blocker.Hold(busy, workers);

    std::atomic<int> ran{0};
    TaskGroup dropped;
    dropped.Run([&ran] { ran.fetch_add(1); });
    dropped.Wait(false);
    EXPECT_EQ(ran.load(), 0);

    TaskGroup kept;
    kept.Run([&ran] { ran.fetch_add(10); });
    kept.Wait(true);
    EXPECT_EQ(ran.load(), 10);

    blocker.Release();
    busy.Wait(true);
}

// A child of fork inherits no threads: it gets a pool of its own, whose
// workers take tasks up while the child goes on.
TEST(WorkerPool, WorksInAChildProcessAfterFork) {
    const int workers = WorkerPool::Instance().Workers();
    if (workers == 0)
        GTEST_SKIP() << "one processor: no workers";
    {
        // Fork only once every worker has started and is back waiting: a
        // thread still starting may hold locks (the sanitizers' among them)
        // that the child would inherit held.
        Blocker blocker;
        TaskGroup started;
        blocker.Hold(started, workers);
        blocker.Release();
        started.Wait(true);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<bool> taken{false};
        TaskGroup group;
        group.Run([&taken] { taken.store(true); });
        // Not waited for: only a worker can run it now.
        for (int i = 0; i < 5000 && !taken.load(); ++i)
            ::usleep(1000);
        const bool ok = taken.load();
        group.Wait(true);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "no worker took the task up in the child";
}
