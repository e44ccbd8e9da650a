// SPDX-License-Identifier: MIT
// The process's settings, its address space in use and the GL driver's
// guard.
#include "app/process/ProcessSetup.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kThreadStack = std::size_t{2} << 20;

// The guard's message, as the signal handler writes it.
const char* g_crashMessage = "";
std::size_t g_crashLength = 0;

void Crashed(int) {
    [[maybe_unused]] const ssize_t written = ::write(2, g_crashMessage, g_crashLength);
    std::_Exit(1);
}

} // namespace

// Blocks of a megabyte and more (polygons held by the undo history, the
// loader's and the steps' transient copies) are mapped on their own and given
// back whole when freed. Without this the allocator raises its threshold to
// the size of each large block freed, after which such blocks come from the
// heap and, coming and going in a changing order, leave it fragmented: the
// resident size then grew by a quarter over hundreds of load and refinement
// cycles.
//
// One arena for every thread: each further arena reserves 64 MB of address
// space, and the GL driver's and Qt's threads would take a dozen of them,
// so that under an address-space limit of a gigabyte or more a thread could
// not even be started. The editor allocates on its one thread.
//
// Threads (Qt's and the GL driver's, a dozen of them) reserve 2 MB for
// their stacks instead of the stack limit's 8 MB.
//
// All three are set before the first thread is started: Qt's platform plugin
// starts its event reader with the application object, and that thread's
// first allocation made an arena of its own.
void SetUpAddressSpace() {
#if defined(__GLIBC__)
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    ::mallopt(M_ARENA_MAX, 1);
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) == 0) {
        std::size_t stack = 0;
        if (::pthread_attr_getstacksize(&attributes, &stack) == 0 && stack > kThreadStack) {
            ::pthread_attr_setstacksize(&attributes, kThreadStack);
            ::pthread_setattr_default_np(&attributes);
        }
        ::pthread_attr_destroy(&attributes);
    }
#endif
}

bool AddressSpaceInUse(std::size_t& bytes) {
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[96];
    const ssize_t got = ::read(fd, text, sizeof text);
    ::close(fd);
    std::size_t pages = 0;
    ssize_t i = 0;
    for (; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
        pages = pages * 10 + static_cast<std::size_t>(text[i] - '0');
    if (i == 0)
        return false;
    bytes = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return true;
}

bool AddressSpaceLeft(std::size_t bytes) {
    rlimit limit{};
    std::size_t inUse = 0;
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        !AddressSpaceInUse(inUse))
        return true;
    const auto cap = static_cast<std::size_t>(limit.rlim_cur);
    return inUse <= cap && cap - inUse >= bytes;
}

GlDriverGuard::GlDriverGuard(const char* message) {
    g_crashMessage = message;
    g_crashLength = std::strlen(message);
    struct sigaction action {};
    action.sa_handler = &Crashed;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGSEGV, &action, &m_segv);
    ::sigaction(SIGBUS, &action, &m_bus);
    ::sigaction(SIGABRT, &action, &m_abrt);
}

GlDriverGuard::~GlDriverGuard() {
    ::sigaction(SIGSEGV, &m_segv, nullptr);
    ::sigaction(SIGBUS, &m_bus, nullptr);
    ::sigaction(SIGABRT, &m_abrt, nullptr);
}
