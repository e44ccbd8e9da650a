# SPDX-License-Identifier: MIT
# Run first by `cmake --install`: notes which of the folders the install
# writes into exist already, and whether the desktop's caches do, so that an
# uninstall removes exactly what the install made. Staged installs (DESTDIR,
# as CPack makes them) leave all this to the package.
cmake_policy(VERSION 3.25)
set(QUORV_STAGED FALSE)
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  set(QUORV_STAGED TRUE)
  return()
endif()

# Every folder an install rule writes into, read from the generated install
# scripts, with its parents up to the prefix.
set(_scripts "${QUORV_BUILD_DIR}/cmake_install.cmake")
set(QUORV_FOLDERS "")
while(_scripts)
  list(POP_FRONT _scripts _script)
  file(STRINGS "${_script}" _lines REGEX "DESTINATION \"|include\\(\"")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "include\\(\"([^\"]*cmake_install\\.cmake)\"\\)")
      list(APPEND _scripts "${CMAKE_MATCH_1}")
    elseif(_line MATCHES "DESTINATION \"\\\${CMAKE_INSTALL_PREFIX}/([^\"]*)\"")
      set(_dir "${CMAKE_MATCH_1}")
      while(NOT _dir STREQUAL "" AND NOT _dir STREQUAL ".")
        list(APPEND QUORV_FOLDERS "${_dir}")
        get_filename_component(_dir "${_dir}" DIRECTORY)
      endwhile()
    endif()
  endforeach()
endwhile()
list(REMOVE_DUPLICATES QUORV_FOLDERS)

set(QUORV_FOLDERS_BEFORE "")
foreach(_dir IN LISTS QUORV_FOLDERS)
  if(IS_DIRECTORY "${CMAKE_INSTALL_PREFIX}/${_dir}")
    list(APPEND QUORV_FOLDERS_BEFORE "${_dir}")
  endif()
endforeach()

set(_data "${CMAKE_INSTALL_PREFIX}/${QUORV_DATADIR}")
foreach(_cache mime/mime.cache applications/mimeinfo.cache icons/hicolor/icon-theme.cache)
  string(MAKE_C_IDENTIFIER "${_cache}" _name)
  if(EXISTS "${_data}/${_cache}")
    set(QUORV_HAD_${_name} TRUE)
  else()
    set(QUORV_HAD_${_name} FALSE)
  endif()
endforeach()
