// SPDX-License-Identifier: MIT
// Loaded with LD_PRELOAD: the process's Nth thread (QUORV_REFUSED_THREAD=N,
// counted from 1 over every pthread_create) cannot be started, as when the
// system is short of memory or of threads (EAGAIN).
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<int> g_calls{0};
} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    const char* refused = std::getenv("QUORV_REFUSED_THREAD");
    const int call = ++g_calls;
    if (refused && call == std::atoi(refused)) {
        std::fprintf(stderr, "refused thread %d\n", call);
        return EAGAIN;
    }
    return real(thread, attr, start, arg);
}
