#include "editor/PagePrefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14 and later
#endif

namespace {

constexpr std::uintptr_t kChunk = std::uintptr_t{2} << 20; // one huge page
using FreshPieces = PagePrefault::FreshPieces;

// Adds the chunks of [begin, begin + bytes) that hold at least one page
// without memory behind it, clipped to the range's pages.
void CollectFresh(const PagePrefault::Range& r, std::uintptr_t page, FreshPieces& fresh) {
    if (!r.begin || r.bytes == 0)
        return;
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(r.begin) & ~(page - 1);
    const std::uintptr_t last =
        (reinterpret_cast<std::uintptr_t>(r.begin) + r.bytes + page - 1) & ~(page - 1);
    unsigned char resident[1024];
    for (std::uintptr_t c = first; c < last;) {
        const std::uintptr_t chunkEnd = std::min((c & ~(kChunk - 1)) + kChunk, last);
        bool isFresh = false;
        for (std::uintptr_t q = c; q < chunkEnd && !isFresh;) {
            const std::uintptr_t n =
                std::min<std::uintptr_t>((chunkEnd - q) / page, sizeof resident);
            if (::mincore(reinterpret_cast<void*>(q), n * page, resident) != 0)
                return; // no answer: leave the pages to the writer
            for (std::uintptr_t i = 0; i < n; ++i)
                if (!(resident[i] & 1)) {
                    isFresh = true;
                    break;
                }
            q += n * page;
        }
        if (isFresh)
            fresh.Add(c, chunkEnd);
        c = chunkEnd;
    }
}

// Set once the kernel has refused the request as unknown (before Linux 5.14):
// no helper is started after that.
std::atomic<bool> g_populateUnsupported{false};

// Maps the pages of bytes [from, to) of the fresh pieces taken in order,
// a chunk at a time from the last chunk back: the writer comes from the
// front, so on the first share the two meet in the middle instead of
// clearing the same pages, and later shares are done before it gets there.
void Populate(const FreshPieces& fresh, std::size_t from, std::size_t to) noexcept {
    std::size_t offset = fresh.bytes;
    for (int i = fresh.count - 1; i >= 0 && offset > from; --i) {
        const FreshPieces::Piece& p = fresh.piece[i];
        const std::size_t size = p.end - p.begin;
        offset -= size;
        const std::size_t b = std::max(from, offset);
        std::size_t e = std::min(to, offset + size);
        while (e > b) {
            // Back to the chunk boundary below e, or to b.
            const std::uintptr_t address = p.begin + (e - offset);
            const std::uintptr_t chunkStart = (address - 1) & ~(kChunk - 1);
            const std::size_t start = std::max<std::size_t>(b, e - (address - chunkStart));
            if (::madvise(reinterpret_cast<void*>(p.begin + (start - offset)), e - start,
                          MADV_POPULATE_WRITE) != 0) {
                // An old kernel, or no memory: the writer will fault them in.
                if (errno == EINVAL)
                    g_populateUnsupported.store(true, std::memory_order_relaxed);
                return;
            }
            e = start;
        }
    }
}

} // namespace

void PagePrefault::FreshPieces::Add(std::uintptr_t b, std::uintptr_t e) noexcept {
    if (count > 0 && piece[count - 1].end == b) {
        // Adjacent: widen the last piece.
        bytes += e - b;
        piece[count - 1].end = e;
        return;
    }
    // Out of room: these pages are left to the writer. The pieces hold only
    // pages that were added, so that no helper reaches outside the ranges:
    // this piece may lie in another array than the last one, or below it.
    if (count == kMax)
        return;
    piece[count++] = {b, e};
    bytes += e - b;
}

PagePrefault::PagePrefault(Range first, Range second) noexcept {
    if (first.bytes + second.bytes < kMinFreshBytes ||
        g_populateUnsupported.load(std::memory_order_relaxed))
        return;
    const int workers = m_group.Workers();
    if (workers == 0)
        return;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        return;
    CollectFresh(first, static_cast<std::uintptr_t>(pageSize), m_fresh);
    CollectFresh(second, static_cast<std::uintptr_t>(pageSize), m_fresh);
    if (m_fresh.bytes < kMinFreshBytes)
        return;

    // Shares of whole chunks, about kMinFreshBytes or more each.
    const std::size_t chunks = (m_fresh.bytes + kChunk - 1) / kChunk;
    const std::size_t helpers =
        std::min<std::size_t>({static_cast<std::size_t>(kMaxHelpers),
                               static_cast<std::size_t>(workers), m_fresh.bytes / kMinFreshBytes});
    m_perHelper = (chunks + helpers - 1) / helpers * kChunk;
    for (std::size_t from = 0; from < m_fresh.bytes && m_helpers < kMaxHelpers;
         from += m_perHelper) {
        const int share = m_helpers++;
        m_group.Run([this, share] { PopulateShare(share); });
    }
}

void PagePrefault::PopulateShare(int i) const noexcept {
    const std::size_t from = m_perHelper * static_cast<std::size_t>(i);
    Populate(m_fresh, from, std::min(m_fresh.bytes, from + m_perHelper));
}

void PagePrefault::Wait() noexcept {
    m_group.Wait(false);
}

PagePrefault::~PagePrefault() {
    Wait();
}
