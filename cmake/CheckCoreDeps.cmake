# SPDX-License-Identifier: MIT
# Fails the configure step when anything links into the core library, so
# that a toolkit dependency can never creep into editor/, refine/ or io/.
get_target_property(_core_libs quorv_core LINK_LIBRARIES)
if(_core_libs)
  message(FATAL_ERROR "quorv_core must link only the standard library, but links: ${_core_libs}")
endif()
get_target_property(_core_ilibs quorv_core INTERFACE_LINK_LIBRARIES)
if(_core_ilibs)
  message(FATAL_ERROR "quorv_core must link only the standard library, but links: ${_core_ilibs}")
endif()
