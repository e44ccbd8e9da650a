# SPDX-License-Identifier: MIT
# Runs one script with --retained (the canvas's back-end) and without (the
# immediate back-end, painting afresh) and checks that every picture is byte
# for byte the same and that the retained run drew partial frames. Arguments:
# RUNNER, SCRIPT, WORKDIR, PNGS (a list of the files the script renders).
file(REMOVE_RECURSE ${WORKDIR})
foreach(_kind retained fresh)
  file(MAKE_DIRECTORY ${WORKDIR}/${_kind})
  if(_kind STREQUAL "retained")
    set(_cmd ${RUNNER} --retained ${SCRIPT})
  else()
    set(_cmd ${CMAKE_COMMAND} -E env QUORV_RENDERER=immediate ${RUNNER} ${SCRIPT})
  endif()
  execute_process(COMMAND ${_cmd} WORKING_DIRECTORY ${WORKDIR}/${_kind}
    OUTPUT_VARIABLE _out_${_kind} ERROR_VARIABLE _err RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0 OR NOT _err STREQUAL "")
    message(FATAL_ERROR "${_kind}: exit status ${_status}\n${_err}")
  endif()
endforeach()
if(NOT _out_retained MATCHES "frames: [1-9][0-9]* partial, [1-9][0-9]* full")
  message(FATAL_ERROR "the retained run drew no partial frames:\n${_out_retained}")
endif()
if(NOT _out_fresh MATCHES "frames: 0 partial, 0 full")
  message(FATAL_ERROR "the fresh run kept frames:\n${_out_fresh}")
endif()
foreach(_png ${PNGS})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
    ${WORKDIR}/retained/${_png} ${WORKDIR}/fresh/${_png} RESULT_VARIABLE _same)
  if(NOT _same EQUAL 0)
    message(FATAL_ERROR "${_png} differs between the retained frame and a fresh paint")
  endif()
endforeach()
