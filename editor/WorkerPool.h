// A few threads kept waiting for work, shared by the whole process.
//
// Starting a thread costs a hundred microseconds or more (a fresh stack to
// map, more in a new process), which is a sizeable part of a refinement step
// or a load that wants helpers for a millisecond or two. The pool starts its
// workers once, when the first view is made, and the commands hand them
// tasks through a TaskGroup.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TaskGroup;

class WorkerPool {
  public:
    // Most workers a pool starts: more do not help the memory-bound work
    // they get here.
    static constexpr int kMaxWorkers = 4;

    // The pool of this process, its workers started on the first call (and
    // again in a child process after fork, which inherits no threads). When
    // there is no memory for a new pool, a pool without workers, made when
    // the program started; the next call tries again.
    static WorkerPool& Instance() noexcept;

    // Workers running: up to kMaxWorkers, one fewer than the processors,
    // fewer when threads could not be had; 0 on one processor.
    int Workers() const noexcept { return static_cast<int>(m_threads.size()); }

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

  private:
    friend class TaskGroup;
    struct Item {
        TaskGroup* group;
        std::function<void()> fn;
    };

    // A pool of up to `wanted` workers.
    explicit WorkerPool(int wanted);
    void Loop();

    static WorkerPool s_noWorkers;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Item> m_queue;
    std::vector<std::thread> m_threads;
};

// Tasks handed to the pool together, and waited for together.
class TaskGroup {
  public:
    TaskGroup() noexcept : m_pool(WorkerPool::Instance()) {}
    // Waits for every task, as Wait(true) does.
    ~TaskGroup() { Wait(true); }
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    // Workers of the pool the group hands its tasks to.
    int Workers() const noexcept { return m_pool.Workers(); }

    // Hands fn to a worker. Without workers, or when it cannot be queued, fn
    // is kept for Wait (or run here at once if it cannot even be kept).
    void Run(std::function<void()> fn) noexcept;
    // Returns when every task of the group is done. The tasks no worker has
    // taken yet are run in this thread when `runUntaken`, else dropped.
    void Wait(bool runUntaken) noexcept;

  private:
    friend class WorkerPool;
    WorkerPool& m_pool;
    int m_running = 0; // taken by a worker and not finished; guarded by the pool's mutex
    std::condition_variable m_finished;
    std::vector<std::function<void()>> m_kept; // could not be queued
};
