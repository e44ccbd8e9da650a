// SPDX-License-Identifier: MIT
// For window tests under the leak checker.
#pragma once

#include <dlfcn.h>
#include <link.h>

// Keeps every loaded library mapped until exit, so that a leak report names
// the GL driver a leak came from (and the suppressions match it) instead of
// an unloaded module, which no suppression can match.
inline void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
