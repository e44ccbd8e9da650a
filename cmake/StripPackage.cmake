# SPDX-License-Identifier: MIT
# Run by CPack over the staged files before it packs them: strips the
# executables and the Python module as dh_strip does.
file(GLOB_RECURSE _files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/lib/python3/dist-packages/*.so")
foreach(_file IN LISTS _files)
  if(IS_SYMLINK ${_file})
    continue()
  endif()
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note
                          --strip-unneeded ${_file} RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "strip ${_file}: ${_status}")
  endif()
endforeach()
