# SPDX-License-Identifier: MIT
# The desktop's caches of one data folder (PREFIX/share): the file types
# (update-mime-database), which entry opens which type
# (update-desktop-database) and the icon cache, where the theme keeps one
# (icons are found without it; one that is there must learn of new icons).
# A tool that is missing is named with the command to run.
cmake_policy(VERSION 3.25)
function(quorv_refresh_cache kind data)
  if(kind STREQUAL "mime" AND IS_DIRECTORY "${data}/mime/packages")
    set(_command update-mime-database "${data}/mime")
  elseif(kind STREQUAL "applications" AND IS_DIRECTORY "${data}/applications")
    set(_command update-desktop-database "${data}/applications")
  elseif(kind STREQUAL "icons" AND EXISTS "${data}/icons/hicolor/icon-theme.cache")
    set(_command gtk-update-icon-cache -f -t -q "${data}/icons/hicolor")
  else()
    return()
  endif()
  list(POP_FRONT _command _tool)
  string(JOIN " " _shown ${_tool} ${_command})
  find_program(_path NAMES ${_tool} NO_CACHE)
  if(NOT _path)
    message(WARNING "${_tool} is not installed: run `${_shown}` once it is")
    return()
  endif()
  message(STATUS "Running: ${_shown}")
  execute_process(COMMAND ${_path} ${_command} RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(WARNING "`${_shown}` failed (${_status})")
  endif()
endfunction()
