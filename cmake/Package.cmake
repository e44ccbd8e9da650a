# SPDX-License-Identifier: MIT
# The Debian package, `cpack -G DEB` in the build folder, and the files a
# Debian package carries beside the program: a machine-readable copyright
# file made from LICENSE, a changelog, gzipped manual pages.
include(GNUInstallDirs)

set(QUORV_MAINTAINER "The quorv developers <developers@quorv.org>")
set(QUORV_HOMEPAGE "https://quorv.org")

# Installs the manual page made from res/man/NAME.in, gzipped as Debian
# keeps them (-n: no name or time stamp inside, so the bytes depend on the
# text alone). Configuring again when the page changes remakes it.
function(quorv_install_man name)
  set(_page ${CMAKE_CURRENT_BINARY_DIR}/${name})
  configure_file(${PROJECT_SOURCE_DIR}/res/man/${name}.in ${_page} @ONLY)
  execute_process(COMMAND gzip -9n -c ${_page} OUTPUT_FILE ${_page}.gz
                  RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "gzip ${_page}: ${_status}")
  endif()
  install(FILES ${_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# debian/copyright in the machine-readable format, with LICENSE's own text.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE _license)
list(FILTER _license EXCLUDE REGEX "^MIT License$")
set(_holder "")
set(_text "")
foreach(_line IN LISTS _license)
  if(_line MATCHES "^Copyright \\(c\\) (.*)$")
    set(_holder "${CMAKE_MATCH_1}")
  elseif(_line STREQUAL "")
    string(APPEND _text " .\n")
  else()
    string(APPEND _text " ${_line}\n")
  endif()
endforeach()
string(REGEX REPLACE "^( \\.\n)+" "" _text "${_text}")
file(WRITE ${PROJECT_BINARY_DIR}/package/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: quorv\n"
  "Upstream-Contact: ${QUORV_MAINTAINER}\n"
  "Source: ${QUORV_HOMEPAGE}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${_holder}\n"
  "License: MIT\n"
  "\n"
  "License: MIT\n"
  "${_text}")
install(FILES ${PROJECT_BINARY_DIR}/package/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The changelog of a native package: one entry for the release, dated with
# the release date.
execute_process(COMMAND date -u -R -d "${QUORV_RELEASE_DATE} 12:00:00"
                OUTPUT_VARIABLE _date OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "cannot format the release date ${QUORV_RELEASE_DATE}")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/package/changelog
  "quorv (${PROJECT_VERSION}) unstable; urgency=medium\n"
  "\n"
  "  * Release ${PROJECT_VERSION}.\n"
  "\n"
  " -- ${QUORV_MAINTAINER}  ${_date}\n")
execute_process(COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/package/changelog
                OUTPUT_FILE ${PROJECT_BINARY_DIR}/package/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/package/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorv)
set(CPACK_PACKAGE_VENDOR "The quorv developers")
set(CPACK_PACKAGE_CONTACT "${QUORV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive editor for refinement curves in the plane")
# Lines of at most 80 columns: the package's control file keeps them as
# they are written here. (No semicolons: CMake would read them as list
# separators and drop them.)
set(CPACK_PACKAGE_DESCRIPTION
    "Click control points onto a canvas and refine the polygon one step at a\n"
    "time with corner cutting (sp3), cubic B-spline refinement (sp4) or the\n"
    "interpolating four-point Butterfly scheme, and step back with the reverse\n"
    "schemes. Points can be made static, so that the corner-cutting schemes keep\n"
    "them in place. The polygon before the last step is drawn in grey, and every\n"
    "step is written to a log. Polygons are saved as point files with a\n"
    "PostScript drawing beside them.\n"
    "\n"
    "Includes quorv-script, which runs the same editor from a script without a\n"
    "window, and the Python module quorv, which refines numpy arrays with the\n"
    "same schemes.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORV_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUORV_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
# Library dependencies come from dpkg-shlibdeps, from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own Wayland platform: without it a Wayland session without X cannot
# show the window.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# Stripped as Debian strips its binaries: no symbols, no compiler comment.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StripPackage.cmake)
# Read by cpack when it packs: what the folders found out after this file
# (the Python the module is built for) adds to the package's fields.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package/project-config.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "")
include(CPack)
