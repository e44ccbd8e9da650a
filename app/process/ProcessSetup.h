// SPDX-License-Identifier: MIT
// What the window and quorv-script both set up in their process under an
// address-space limit (prlimit --as, ulimit -v): the allocator's and the
// threads' settings, the size in use, and a guard around the GL driver's
// start, which cannot fail gracefully when it runs short.
#pragma once

#include <signal.h>

#include <cstddef>

// The allocator's and the threads' settings that keep the address space
// reserved beyond what is used small. Call first in main, before any
// thread is started; calling again is harmless.
void SetUpAddressSpace();

// The process's address space in bytes (the first field of
// /proc/self/statm, in pages), read with plain system calls, so that it can
// run inside operator new; false when it cannot be read.
bool AddressSpaceInUse(std::size_t& bytes);

// Whether `bytes` of address space are left under the soft RLIMIT_AS: true
// without a limit or when the size in use cannot be read.
bool AddressSpaceLeft(std::size_t bytes);

// While it lives, a crash or an abort (the GL driver's, short of memory
// despite the room kept for it) writes `message` to standard error and ends
// the process with status 1. The message must outlive the guard; one guard
// at a time.
class GlDriverGuard {
  public:
    explicit GlDriverGuard(const char* message);
    ~GlDriverGuard();
    GlDriverGuard(const GlDriverGuard&) = delete;
    GlDriverGuard& operator=(const GlDriverGuard&) = delete;

  private:
    struct sigaction m_segv {};
    struct sigaction m_bus {};
    struct sigaction m_abrt {};
};
