# SPDX-License-Identifier: MIT
# The hardening Debian builds its own packages with (dpkg-buildflags with
# hardening=+all): a stack protector, checked string and memory functions,
# and the whole relocation table made read-only before the program starts.
# Position-independent executables are the compiler's default already.
option(QUORV_HARDENING "Build with the distribution's hardening flags" ON)
if(NOT QUORV_HARDENING)
  return()
endif()
add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat
                    -Werror=format-security)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
  add_compile_options(-fcf-protection)
endif()
# Fortified functions need the optimiser, and the sanitizers replace the
# same functions with their own checks.
if(NOT QUORV_SANITIZE)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
