# SPDX-License-Identifier: MIT
# The manual pages. The Debian packages are built from debian/ by debhelper,
# which compresses the pages, writes the changelog and the copyright file,
# strips the binaries into -dbgsym packages and adds the hardening flags.
include(GNUInstallDirs)

# Installs the manual page made from res/man/NAME.in. Configuring again when
# the page changes remakes it.
function(quorv_install_man name)
  set(_page ${CMAKE_CURRENT_BINARY_DIR}/${name})
  configure_file(${PROJECT_SOURCE_DIR}/res/man/${name}.in ${_page} @ONLY)
  install(FILES ${_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
