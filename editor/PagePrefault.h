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
#include <thread>

class PagePrefault {
  public:
    struct Range {
        void* begin;
        std::size_t bytes;
    };

    // Below this many fresh bytes the writer faults the pages in itself.
    static constexpr std::size_t kMinFreshBytes = std::size_t{4} << 20;
    static constexpr int kMaxHelpers = 4;

    // Starts the helpers for the fresh parts of up to two ranges; empty
    // ranges are ignored.
    PagePrefault(Range first, Range second = {nullptr, 0}) noexcept;
    // Waits for the helpers, if Wait has not.
    ~PagePrefault();
    // Waits for the helpers to finish.
    void Wait() noexcept;
    PagePrefault(const PagePrefault&) = delete;
    PagePrefault& operator=(const PagePrefault&) = delete;

    // How many helper threads were started (0 when everything was resident,
    // the fresh part was small, or threads are not available).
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
    FreshPieces m_fresh;
    std::thread m_threads[kMaxHelpers];
    int m_helpers = 0;
};
