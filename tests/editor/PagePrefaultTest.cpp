#include "editor/PagePrefault.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "editor/CQuorvView.h"

namespace {

// Pages of [p, p + bytes) without memory behind them.
std::size_t FreshPages(const void* p, std::size_t bytes) {
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t b = reinterpret_cast<std::uintptr_t>(p) & ~(page - 1);
    const std::uintptr_t e = (reinterpret_cast<std::uintptr_t>(p) + bytes + page - 1) & ~(page - 1);
    std::vector<unsigned char> v((e - b) / page);
    EXPECT_EQ(::mincore(reinterpret_cast<void*>(b), e - b, v.data()), 0);
    std::size_t fresh = 0;
    for (unsigned char c : v)
        fresh += !(c & 1);
    return fresh;
}

bool KernelPopulates() {
    // A private anonymous page: asking for it is harmless.
    void* p = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool ok = ::madvise(p, 4096, 23 /* MADV_POPULATE_WRITE */) == 0;
    ::munmap(p, 4096);
    return ok;
}

// Anonymous memory of its own, given back on destruction (freed heap memory
// may stay resident, under the sanitizers for one, and count against the
// memory tests of this process), advised for huge pages as the arrays are.
struct Mapping {
    std::size_t bytes;
    void* base = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    explicit Mapping(std::size_t n) : bytes(n) { ::madvise(base, bytes, MADV_HUGEPAGE); }
    ~Mapping() { ::munmap(base, bytes); }
    CurvePoint* Points() const { return static_cast<CurvePoint*>(base); }
};

} // namespace

// Two ranges of an untouched array are faulted in while this thread writes
// into them: every page of both ends up mapped, nothing written is lost, and
// the rest of the array stays untouched.
TEST(PagePrefault, MapsFreshRangesWithoutTouchingTheirData) {
    if (std::thread::hardware_concurrency() < 2 || !KernelPopulates())
        GTEST_SKIP() << "no second core or no MADV_POPULATE_WRITE";
    constexpr std::size_t kRecords = 1'000'000;
    Mapping m(sizeof(CurvePoint) * kRecords);
    ASSERT_NE(m.base, MAP_FAILED);
    CurvePoint* p = m.Points();
    const std::size_t half = sizeof(CurvePoint) * 300'000;
    ASSERT_EQ(FreshPages(p, sizeof(CurvePoint) * kRecords),
              (sizeof(CurvePoint) * kRecords + 4095) / 4096);

    {
        PagePrefault prefault({p, half}, {p + 500'000, half});
        EXPECT_GT(prefault.Helpers(), 0);
        for (int i = 0; i < 300'000; ++i) {
            p[i] = {double(i), -double(i), (i % 7) == 0};
            p[500'000 + i] = {0.5 * i, 2.0 * i, false};
        }
        prefault.Wait();
    }
    EXPECT_EQ(FreshPages(p, half), 0u);
    EXPECT_EQ(FreshPages(p + 500'000, half), 0u);
    // The last 100,000 records lie beyond both ranges and their huge pages
    // (the mapping starts on a 4 KiB boundary, so the huge pages may be
    // shifted by up to 2 MiB: there are 2.4 MB of them).
    EXPECT_GT(FreshPages(p + 900'000, sizeof(CurvePoint) * 100'000), 0u);
    for (int i = 0; i < 300'000; ++i) {
        ASSERT_EQ(p[i].x, double(i)) << i;
        ASSERT_EQ(p[i].y, -double(i)) << i;
        ASSERT_EQ(p[i].bStatic, (i % 7) == 0) << i;
        ASSERT_EQ(p[500'000 + i].x, 0.5 * i) << i;
        ASSERT_EQ(p[500'000 + i].y, 2.0 * i) << i;
    }
}

// Small or already mapped ranges start no helper.
TEST(PagePrefault, LeavesSmallAndMappedRangesToTheWriter) {
    Mapping m(sizeof(CurvePoint) * 1'000'000);
    ASSERT_NE(m.base, MAP_FAILED);
    CurvePoint* p = m.Points();
    {
        PagePrefault small({p, PagePrefault::kMinFreshBytes - 1});
        EXPECT_EQ(small.Helpers(), 0);
    }
    {
        PagePrefault none({nullptr, 0});
        EXPECT_EQ(none.Helpers(), 0);
    }
    const std::size_t bytes = sizeof(CurvePoint) * 500'000;
    std::memset(static_cast<void*>(p), 0, bytes);
    PagePrefault mapped({p, bytes});
    EXPECT_EQ(mapped.Helpers(), 0);
}

// The helpers map exactly the pieces: adjacent ones merge, and once there is
// no room left a piece that does not continue the last one is left out, in
// whatever order and wherever the pieces come.
TEST(PagePrefault, FreshPiecesHoldOnlyTheAddedPages) {
    using Piece = PagePrefault::FreshPieces::Piece;
    constexpr int kMax = PagePrefault::FreshPieces::kMax;
    constexpr std::uintptr_t kPage = 0x1000, kBase = 0x40000000;
    // kMax pieces of one page, a page apart.
    std::vector<Piece> full;
    for (int k = 0; k < kMax; ++k)
        full.push_back({kBase + 2 * k * kPage, kBase + (2 * k + 1) * kPage});
    const std::uintptr_t top = full.back().end;
    const auto with = [&full](std::vector<Piece> last) {
        std::vector<Piece> v = full;
        v.insert(v.end(), last.begin(), last.end());
        return v;
    };
    std::vector<Piece> fullWidened = full;
    fullWidened.back().end += 3 * kPage;

    const struct {
        const char* name;
        std::vector<Piece> added;
        std::vector<Piece> expected;
    } cases[] = {
        {"adjacent pieces merge",
         {{kBase, kBase + kPage}, {kBase + kPage, kBase + 4 * kPage}},
         {{kBase, kBase + 4 * kPage}}},
        {"a gap keeps them apart",
         {{kBase, kBase + kPage}, {kBase + 2 * kPage, kBase + 3 * kPage}},
         {{kBase, kBase + kPage}, {kBase + 2 * kPage, kBase + 3 * kPage}}},
        {"a lower piece after a higher one",
         {{kBase + 8 * kPage, kBase + 9 * kPage}, {kBase, kBase + kPage}},
         {{kBase + 8 * kPage, kBase + 9 * kPage}, {kBase, kBase + kPage}}},
        {"full: a piece above is left out", with({{top + 16 * kPage, top + 17 * kPage}}), full},
        {"full: a piece below is left out", with({{kBase - 4 * kPage, kBase - 3 * kPage}}), full},
        {"full: an adjacent piece still merges", with({{top, top + 3 * kPage}}), fullWidened},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PagePrefault::FreshPieces fresh;
        for (const Piece& p : c.added)
            fresh.Add(p.begin, p.end);
        ASSERT_EQ(fresh.count, static_cast<int>(c.expected.size()));
        std::size_t bytes = 0;
        for (int i = 0; i < fresh.count; ++i) {
            EXPECT_EQ(fresh.piece[i].begin, c.expected[i].begin) << i;
            EXPECT_EQ(fresh.piece[i].end, c.expected[i].end) << i;
            bytes += c.expected[i].end - c.expected[i].begin;
        }
        EXPECT_EQ(fresh.bytes, bytes);
    }
}
