// Faulting in fresh pages of the point arrays on helper threads.
//
// The arrays are mapped untouched, so the first step that writes far into
// one pays for the kernel clearing every new page, which on one core takes
// longer than the step's own copying. A step names the ranges it is about
// to write; the parts of them not yet backed by memory are faulted in by a
// few helper threads while the step runs, so that the clearing is spread over
// several cores. The helpers only ask the kernel to map the pages
// (madvise MADV_POPULATE_WRITE): they never read or write the records, so
// the step's data is untouched whatever the order in which pages arrive.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/WorkerPool.h"

class PagePrefault {
  public:
    struct Range {
        void* begin;
        std::size_t bytes;
    };

    // Below this many fresh bytes the writer faults the pages in itself.
    static constexpr std::size_t kMinFreshBytes = std::size_t{4} << 20;
    static constexpr int kMaxHelpers = WorkerPool::kMaxWorkers;

    // Hands the fresh parts of up to two ranges to the workers of the
    // process's pool; empty ranges are ignored.
    PagePrefault(Range first, Range second = {nullptr, 0}) noexcept;
    // Waits for the helpers, if Wait has not.
    ~PagePrefault();
    // Waits for the helpers to finish; a share no worker has taken up yet is
    // dropped (the writer faults its pages in as it goes).
    void Wait() noexcept;
    PagePrefault(const PagePrefault&) = delete;
    PagePrefault& operator=(const PagePrefault&) = delete;

    // How many shares were handed to workers (0 when everything was
    // resident, the fresh part was small, or the pool has no workers).
    int Helpers() const noexcept { return m_helpers; }

    // Runs of fresh pages, in the order they were found (each range's in
    // address order); the helpers read them.
    struct FreshPieces {
        static constexpr int kMax = 32;
        struct Piece {
            std::uintptr_t begin;
            std::uintptr_t end;
        };
        Piece piece[kMax];
        int count = 0;
        std::size_t bytes = 0;
        void Add(std::uintptr_t b, std::uintptr_t e) noexcept;
    };

  private:
    // The bytes of the fresh pieces, taken in order, of share i.
    void PopulateShare(int i) const noexcept;

    FreshPieces m_fresh;
    std::size_t m_perHelper = 0;
    int m_helpers = 0;
    TaskGroup m_group; // last: joined before the pieces go
};
