// SPDX-License-Identifier: MIT
// The reserve is kept by replacing the global `operator new`: every large
// buffer of the editor is made through it, and only the requests of the
// program's own code on the editor's thread are checked. Qt and the GL
// driver are left alone, and neither can fail gracefully: Mesa's software
// rasteriser crashes inside a draw call when it runs out, Qt ends the
// program on a refused allocation and waits for ever for a thread it could
// not start. Under an address-space limit the editor's request is therefore
// refused first, and its handlers turn that into a message box.
#include "app/AddressSpaceReserve.h"

#include "app/process/ProcessSetup.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUORV_OWN_OPERATOR_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORV_OWN_OPERATOR_NEW 0
#endif
#endif
#ifndef QUORV_OWN_OPERATOR_NEW
#define QUORV_OWN_OPERATOR_NEW 1
#endif

#if QUORV_OWN_OPERATOR_NEW
// The bounds of the executable's code, from the linker.
extern "C" const char __executable_start[];
extern "C" const char etext[];
#endif

namespace {

std::atomic<std::size_t> g_reserve{0};
std::atomic<pthread_t> g_thread{};

#if QUORV_OWN_OPERATOR_NEW
// Whether the code at `caller` is the program's own: the editor is linked
// into the executable, while Qt, the GL driver and the standard library are
// shared libraries. Qt also makes large blocks with operator new (its
// window composition's update batches) and cannot take a refusal: it ends
// the program.
bool ProgramCode(const void* caller) {
    const auto at = reinterpret_cast<std::uintptr_t>(caller);
    return at >= reinterpret_cast<std::uintptr_t>(__executable_start) &&
           at < reinterpret_cast<std::uintptr_t>(etext);
}

bool Refused(std::size_t bytes, const void* caller) {
    return bytes >= kLargeRequest && g_reserve.load(std::memory_order_relaxed) != 0 &&
           ::pthread_equal(::pthread_self(), g_thread.load(std::memory_order_relaxed)) &&
           ProgramCode(caller) && !LeavesReserve(bytes);
}

void* Allocate(std::size_t bytes, const void* caller) {
    if (Refused(bytes, caller))
        throw std::bad_alloc();
    for (;;) {
        if (void* block = std::malloc(bytes != 0 ? bytes : 1))
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}
#endif

} // namespace

void ReserveAddressSpace(std::size_t reserve) {
    g_thread.store(::pthread_self(), std::memory_order_relaxed);
    g_reserve.store(reserve, std::memory_order_relaxed);
}

bool LeavesReserve(std::size_t bytes) {
    const std::size_t reserve = g_reserve.load(std::memory_order_relaxed);
    rlimit limit{};
    std::size_t inUse = 0;
    if (reserve == 0 || ::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        !AddressSpaceInUse(inUse))
        return true;
    const auto cap = static_cast<std::size_t>(limit.rlim_cur);
    return inUse <= cap && reserve <= cap - inUse && bytes <= cap - inUse - reserve;
}

#if QUORV_OWN_OPERATOR_NEW
// Both forms are replaced so that the caller seen is the code that asked:
// the library's new[] would call operator new from the library. Their blocks
// are malloc's, as the library's other deletes expect.
__attribute__((noinline)) void* operator new(std::size_t bytes) {
    return Allocate(bytes, __builtin_return_address(0));
}

__attribute__((noinline)) void* operator new[](std::size_t bytes) {
    return Allocate(bytes, __builtin_return_address(0));
}

void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
#endif
