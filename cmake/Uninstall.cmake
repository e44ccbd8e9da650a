# SPDX-License-Identifier: MIT
# `cmake --build BUILD --target uninstall`: removes what `cmake --install`
# made: the files it installed (install_manifest.txt), the caches it made
# where there were none, and the folders it created once they are empty.
# The caches of folders that were there before are brought up to date.
# Arguments: BUILD_DIR.
cmake_policy(VERSION 3.25)
set(_manifest "${BUILD_DIR}/install_manifest.txt")
set(_record "${BUILD_DIR}/install_record.cmake")
if(NOT EXISTS "${_manifest}" OR NOT EXISTS "${_record}")
  message(FATAL_ERROR "nothing to uninstall: no install from ${BUILD_DIR}")
endif()
include("${_record}")
include("${CMAKE_CURRENT_LIST_DIR}/DesktopCaches.cmake")

file(STRINGS "${_manifest}" _files)
foreach(_file IN LISTS _files)
  if(EXISTS "${_file}" OR IS_SYMLINK "${_file}")
    message(STATUS "Removing: ${_file}")
    file(REMOVE "${_file}")
  endif()
endforeach()

set(_data "${QUORV_RECORD_PREFIX}/${QUORV_RECORD_DATADIR}")
# A cache the install made where there was none goes; one that was there
# learns that the files are gone.
if(QUORV_RECORD_HAD_MIME)
  quorv_refresh_cache(mime "${_data}")
elseif(IS_DIRECTORY "${_data}/mime")
  file(GLOB _made LIST_DIRECTORIES true "${_data}/mime/*")
  list(REMOVE_ITEM _made "${_data}/mime/packages")
  if(_made)
    file(REMOVE_RECURSE ${_made})
  endif()
endif()
if(QUORV_RECORD_HAD_APPS)
  quorv_refresh_cache(applications "${_data}")
else()
  file(REMOVE "${_data}/applications/mimeinfo.cache")
endif()
if(QUORV_RECORD_HAD_ICONS)
  quorv_refresh_cache(icons "${_data}")
endif()

# The folders the install created, deepest first, as long as nothing else
# has been put into them since.
set(_folders ${QUORV_RECORD_CREATED})
list(SORT _folders)
list(REVERSE _folders)
foreach(_dir IN LISTS _folders)
  set(_path "${QUORV_RECORD_PREFIX}/${_dir}")
  if(IS_DIRECTORY "${_path}")
    file(GLOB _inside LIST_DIRECTORIES true "${_path}/*" "${_path}/.*")
    if(NOT _inside)
      file(REMOVE_RECURSE "${_path}")
    endif()
  endif()
endforeach()
file(REMOVE "${_record}")
