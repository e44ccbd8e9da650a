#include "editor/WorkerPool.h"

#include <unistd.h>

#include <algorithm>
#include <exception>

namespace {

// The pool and the process that made it. A child of fork has the parent's
// pool object but none of its threads, and perhaps a mutex some worker held
// at the fork: it makes a pool of its own and leaves that one alone. Pools
// are never destroyed: their workers wait until the process ends.
WorkerPool* g_pool = nullptr;
pid_t g_poolProcess = 0;

} // namespace

WorkerPool WorkerPool::s_noWorkers{0};

WorkerPool& WorkerPool::Instance() noexcept {
    const pid_t self = ::getpid();
    if (!g_pool || g_poolProcess != self) {
        const unsigned cores = std::thread::hardware_concurrency();
        const int wanted = cores < 2 ? 0 : std::min(kMaxWorkers, static_cast<int>(cores) - 1);
        try {
            g_pool = new WorkerPool(wanted);
        } catch (const std::exception&) {
            return s_noWorkers; // no memory for the pool: its tasks run in the waiting thread
        }
        g_poolProcess = self;
    }
    return *g_pool;
}

WorkerPool::WorkerPool(int wanted) {
    m_threads.reserve(static_cast<std::size_t>(wanted));
    for (int i = 0; i < wanted; ++i) {
        try {
            m_threads.emplace_back([this] { Loop(); });
        } catch (const std::exception&) {
            break; // no thread (std::system_error) or no memory for it: fewer workers
        }
    }
}

void WorkerPool::Loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_queue.empty(); });
        Item item = std::move(m_queue.front());
        m_queue.pop_front();
        ++item.group->m_running;
        lock.unlock();
        item.fn();
        item.fn = nullptr; // whatever the task holds goes before the group hears of it
        lock.lock();
        if (--item.group->m_running == 0)
            item.group->m_finished.notify_all();
    }
}

void TaskGroup::Run(std::function<void()> fn) noexcept {
    if (m_pool.Workers() > 0) {
        try {
            {
                const std::lock_guard lock(m_pool.m_mutex);
                // The task goes in once there is room for it: a push that
                // fails must leave fn here to be kept or run.
                m_pool.m_queue.push_back({this, nullptr});
                m_pool.m_queue.back().fn = std::move(fn);
            }
            m_pool.m_wake.notify_one();
            return;
        } catch (const std::exception&) {
            // No memory for the queue: kept below.
        }
    }
    try {
        m_kept.push_back(std::move(fn));
    } catch (const std::exception&) {
        fn(); // nowhere to keep it
    }
}

void TaskGroup::Wait(bool runUntaken) noexcept {
    std::vector<std::function<void()>> untaken;
    std::unique_lock lock(m_pool.m_mutex);
    // This group's tasks still in the queue: no worker will see them now.
    auto& queue = m_pool.m_queue;
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->group != this) {
            ++it;
            continue;
        }
        if (runUntaken) {
            try {
                untaken.push_back(std::move(it->fn));
            } catch (const std::exception&) {
                // No memory to move it out: run it in place, under the lock
                // (the workers wait meanwhile).
                it->fn();
            }
        }
        it = queue.erase(it);
    }
    lock.unlock();
    if (runUntaken) {
        for (auto& fn : untaken)
            fn();
        for (auto& fn : m_kept)
            fn();
    }
    m_kept.clear();
    lock.lock();
    m_finished.wait(lock, [this] { return m_running == 0; });
}
