// SPDX-License-Identifier: MIT
// The reserve under an address-space limit: a large request of the
// program's code on the editor's thread that would eat into the reserve is
// refused although the system would grant it, one that leaves the reserve is
// granted; small requests, other threads' and the libraries' are never
// refused, and no reserve or no limit refuses nothing. Each case lowers the
// soft limit and puts it back.
#include <QTest>

#include <cstddef>
#include <cstdio>
#include <new>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "app/AddressSpaceReserve.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::size_t InUse() {
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Each block is written, so that its request cannot be left out.
bool Touched(void* block, std::size_t bytes) {
    static_cast<volatile char*>(block)[bytes - 1] = 1;
    return true;
}

// How many of the forms the program's code uses, operator new and new[],
// grant `bytes`.
int Granted(std::size_t bytes) {
    int granted = 0;
    try {
        void* block = ::operator new(bytes);
        granted += Touched(block, bytes);
        ::operator delete(block);
    } catch (const std::bad_alloc&) {
    }
    try {
        void* block = ::operator new[](bytes);
        granted += Touched(block, bytes);
        ::operator delete[](block);
    } catch (const std::bad_alloc&) {
    }
    return granted;
}

// Whether code of a library (here the standard library's nothrow form,
// which calls operator new itself) gets `bytes`.
bool GrantedToALibrary(std::size_t bytes) {
    void* block = ::operator new(bytes, std::nothrow);
    if (!block)
        return false;
    Touched(block, bytes);
    ::operator delete(block);
    return true;
}

bool GrantedOnAnotherThread(std::size_t bytes) {
    int granted = 0;
    std::thread([&] { granted = Granted(bytes); }).join();
    return granted == 2;
}

// The soft address-space limit set to what is in use plus `headroom`, and
// put back when the scope ends.
class SoftLimit {
  public:
    explicit SoftLimit(std::size_t headroom) {
        ::getrlimit(RLIMIT_AS, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = static_cast<rlim_t>(InUse() + headroom);
        m_set = ::setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~SoftLimit() { ::setrlimit(RLIMIT_AS, &m_saved); }
    SoftLimit(const SoftLimit&) = delete;
    SoftLimit& operator=(const SoftLimit&) = delete;
    bool Set() const { return m_set; }

  private:
    rlimit m_saved{};
    bool m_set = false;
};

} // namespace

class AddressSpaceReserveTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { ReserveAddressSpace(0); }

    void requestsUnderALimit_data() {
        QTest::addColumn<int>("headroomMiB");
        QTest::addColumn<int>("reserveMiB");
        QTest::addColumn<int>("requestMiB");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<bool>("granted");
        // 400 MiB left under the limit, 128 of them kept.
        QTest::newRow("leaves the reserve") << 400 << 128 << 64 << true << true;
        QTest::newRow("eats into the reserve") << 400 << 128 << 320 << false << false;
        QTest::newRow("no reserve") << 400 << 0 << 320 << true << true;
        // Less left than the reserve: every large request of the editor's
        // thread is refused, a small one is not checked.
        QTest::newRow("large, nothing left") << 96 << 128 << 1 << false << false;
        QTest::newRow("below the large size") << 96 << 128 << -1 << false << true;
    }

    void requestsUnderALimit() {
        QFETCH(int, headroomMiB);
        QFETCH(int, reserveMiB);
        QFETCH(int, requestMiB);
        QFETCH(bool, leaves);
        QFETCH(bool, granted);
        // -1 stands for just below the size at which requests are checked.
        const std::size_t request =
            requestMiB < 0 ? kLargeRequest - 4096 : static_cast<std::size_t>(requestMiB) * kMiB;
        ReserveAddressSpace(static_cast<std::size_t>(reserveMiB) * kMiB);
        const SoftLimit limit(static_cast<std::size_t>(headroomMiB) * kMiB);
        QVERIFY(limit.Set());
        QCOMPARE(LeavesReserve(request), leaves);
        QCOMPARE(Granted(request), granted ? 2 : 0);
        // The system grants all of them; only the program's own code on the
        // editor's thread keeps the reserve.
        QVERIFY(GrantedOnAnotherThread(request));
        QVERIFY(GrantedToALibrary(request));
    }

    void noLimitRefusesNothing() {
        rlimit limit{};
        QVERIFY(::getrlimit(RLIMIT_AS, &limit) == 0);
        if (limit.rlim_cur != RLIM_INFINITY)
            QSKIP("the tests run under an address-space limit");
        ReserveAddressSpace(std::size_t{1} << 40);
        QVERIFY(LeavesReserve(std::size_t{1} << 30));
        QCOMPARE(Granted(64 * kMiB), 2);
    }
};

QTEST_APPLESS_MAIN(AddressSpaceReserveTest)
#include "AddressSpaceReserveTest.moc"
