# SPDX-License-Identifier: MIT
# The core's folders link in the direction of the house and nothing else:
# a toolkit can never creep into editor/, refine/, io/ or the scene code, and
# a folder that calls one above it does not link.
set(_quorv_layers
  "quorv_editor:"
  "quorv_refine:quorv_editor"
  "quorv_io:quorv_editor"
  "quorv_render:quorv_refine,quorv_editor"
  "quorv_commands:quorv_editor,quorv_refine,quorv_io,quorv_render")
foreach(_entry IN LISTS _quorv_layers)
  string(REPLACE ":" ";" _parts "${_entry}")
  string(REPLACE "," ";" _parts "${_parts}")
  list(POP_FRONT _parts _lib)
  get_target_property(_links ${_lib} LINK_LIBRARIES)
  if(NOT _links)
    set(_links "")
  endif()
  foreach(_l IN LISTS _links)
    if(NOT _l IN_LIST _parts)
      message(FATAL_ERROR "${_lib} may link only [${_parts}], but links ${_l}")
    endif()
  endforeach()
  # Every object of the library linked whole against the layers below it
  # alone: a call that runs back up is an undefined reference here.
  add_executable(${_lib}_layer_check ${PROJECT_SOURCE_DIR}/cmake/LayerCheck.cpp)
  target_link_libraries(${_lib}_layer_check PRIVATE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_lib}>" ${_links})
endforeach()
