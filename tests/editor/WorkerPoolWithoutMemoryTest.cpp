// The pool when memory runs out: a task that cannot be queued or kept is
// still run, once. The allocation operators of this program are replaced so
// that a test can make the next allocations of its own thread fail.
#include "editor/WorkerPool.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "editor/PagePrefault.h"

namespace {

// Allocations of this thread still to succeed before every further one
// fails; negative: no failures.
thread_local long t_allocationsLeft = -1;
// Failures still to come once they start; negative: all of them.
thread_local long t_failuresLeft = -1;

void* Allocate(std::size_t n) {
    if (t_allocationsLeft == 0 && t_failuresLeft != 0) {
        if (t_failuresLeft > 0 && --t_failuresLeft == 0)
            t_allocationsLeft = -1;
        throw std::bad_alloc();
    }
    if (t_allocationsLeft > 0)
        --t_allocationsLeft;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

// Makes the allocations of this thread fail while it lives: `failures` of
// them (every one when negative).
class FailingAllocations {
  public:
    explicit FailingAllocations(long failures) {
        t_failuresLeft = failures;
        t_allocationsLeft = 0;
    }
    ~FailingAllocations() {
        t_allocationsLeft = -1;
        t_failuresLeft = -1;
    }
};

} // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return operator new(n, t);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

// Tasks handed over while the queue, and perhaps the group's own list, can
// get no memory: every one of them runs exactly once by the end of Wait.
TEST(WorkerPoolWithoutMemory, EveryTaskRunsOnce) {
    if (WorkerPool::Instance().Workers() == 0)
        GTEST_SKIP() << "one processor: no queue";
    const struct {
        const char* name;
        long failures;
    } cases[] = {
        {"the queue's allocation fails, the group keeps the task", 1},
        {"every allocation fails", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // More tasks than a block of the queue holds, so that it needs memory.
        constexpr int kTasks = 64;
        std::vector<std::atomic<int>> runs(kTasks);
        {
            TaskGroup group;
            {
                const FailingAllocations failing(c.failures);
                for (int i = 0; i < kTasks; ++i) {
                    std::atomic<int>* slot = &runs[i];
                    group.Run([slot] { slot->fetch_add(1); });
                }
            }
            group.Wait(true);
        }
        for (int i = 0; i < kTasks; ++i)
            EXPECT_EQ(runs[i].load(), 1) << i;
    }
}

// A child of fork that cannot get the memory for a pool of its own still
// prefaults and runs tasks, in the waiting thread.
TEST(WorkerPoolWithoutMemory, ChildWithoutMemoryForAPoolRunsItsTasks) {
    const int workers = WorkerPool::Instance().Workers();
    {
        // Fork only once every worker has started and taken a task: a thread
        // still starting may hold locks the child would inherit held.
        std::mutex mutex;
        std::condition_variable changed;
        int started = 0;
        TaskGroup group;
        for (int i = 0; i < workers; ++i)
            group.Run([&] {
                std::unique_lock lock(mutex);
                ++started;
                changed.notify_all();
                changed.wait(lock, [&] { return started >= workers; });
            });
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started >= workers; });
        lock.unlock();
        group.Wait(true);
    }
    constexpr std::size_t kBytes = 2 * PagePrefault::kMinFreshBytes;
    void* fresh =
        ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(fresh, MAP_FAILED);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int ran = 0;
        {
            const FailingAllocations failing(-1);
            PagePrefault prefault({fresh, kBytes});
            prefault.Wait();
            TaskGroup group;
            group.Run([&ran] { ++ran; });
            group.Wait(true);
        }
        ::_exit(ran == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::munmap(fresh, kBytes);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the task did not run once";
}
