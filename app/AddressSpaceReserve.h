// SPDX-License-Identifier: MIT
// The window's address space under a limit (prlimit --as, ulimit -v): little
// reserved beyond what is used, and room left for the toolkit and the GL
// driver, as the editor's own large allocations are refused before they take
// it.
#pragma once

#include <cstddef>

#include "app/process/ProcessSetup.h" // SetUpAddressSpace

// Requests of this size and more are the large ones (the point arrays, the
// side views' and the back-end's buffers, the steps of the undo history);
// below it nothing is checked.
inline constexpr std::size_t kLargeRequest = std::size_t{1} << 20;

// From now on a large request (`operator new`, `new[]`) that the program's
// own code makes on the calling thread throws std::bad_alloc when it would
// leave less than `reserve` bytes of address space under the soft
// RLIMIT_AS. Without a limit nothing is refused; neither are the requests of
// other threads or of the libraries' code (Qt's, the GL driver's, the
// standard library's). A reserve of 0 turns the check off.
void ReserveAddressSpace(std::size_t reserve);

// Whether `bytes` more of address space leave the reserve free: true without
// a reserve, without a limit, or when the size in use cannot be read.
bool LeavesReserve(std::size_t bytes);
