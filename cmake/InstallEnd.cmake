# SPDX-License-Identifier: MIT
# Run last by `cmake --install`: registers the file type, the desktop entry
# and the icons with the desktop's caches in the prefix, and keeps in the
# build folder what the install made beyond its files (install_record.cmake),
# for the uninstall target.
cmake_policy(VERSION 3.25)
if(QUORV_STAGED)
  message(STATUS "Staged in DESTDIR: the package registers the file type, "
                 "the desktop entry and the icons when it is installed")
  return()
endif()

set(_record "${QUORV_BUILD_DIR}/install_record.cmake")
set(_created "")
foreach(_dir IN LISTS QUORV_FOLDERS)
  if(NOT _dir IN_LIST QUORV_FOLDERS_BEFORE AND IS_DIRECTORY "${CMAKE_INSTALL_PREFIX}/${_dir}")
    list(APPEND _created "${_dir}")
  endif()
endforeach()
# Installed again into the same prefix: what the first install made is
# still the install's.
set(_had_mime ${QUORV_HAD_mime_mime_cache})
set(_had_apps ${QUORV_HAD_applications_mimeinfo_cache})
set(_had_icons ${QUORV_HAD_icons_hicolor_icon_theme_cache})
if(EXISTS "${_record}")
  include("${_record}")
  if(QUORV_RECORD_PREFIX STREQUAL CMAKE_INSTALL_PREFIX)
    list(APPEND _created ${QUORV_RECORD_CREATED})
    list(REMOVE_DUPLICATES _created)
    set(_had_mime ${QUORV_RECORD_HAD_MIME})
    set(_had_apps ${QUORV_RECORD_HAD_APPS})
    set(_had_icons ${QUORV_RECORD_HAD_ICONS})
  endif()
endif()
file(WRITE "${_record}"
  "set(QUORV_RECORD_PREFIX \"${CMAKE_INSTALL_PREFIX}\")\n"
  "set(QUORV_RECORD_DATADIR \"${QUORV_DATADIR}\")\n"
  "set(QUORV_RECORD_CREATED \"${_created}\")\n"
  "set(QUORV_RECORD_HAD_MIME ${_had_mime})\n"
  "set(QUORV_RECORD_HAD_APPS ${_had_apps})\n"
  "set(QUORV_RECORD_HAD_ICONS ${_had_icons})\n")

include("${CMAKE_CURRENT_LIST_DIR}/DesktopCaches.cmake")
foreach(_kind mime applications icons)
  quorv_refresh_cache(${_kind} "${CMAKE_INSTALL_PREFIX}/${QUORV_DATADIR}")
endforeach()
