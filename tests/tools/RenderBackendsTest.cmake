# SPDX-License-Identifier: MIT
# Runs one script under each GL back-end the runner can choose and checks
# that every picture it renders is byte for byte the same. Arguments: RUNNER,
# SCRIPT, WORKDIR, PNGS (a list of the files the script renders).
file(REMOVE_RECURSE ${WORKDIR})
foreach(_kind immediate batched)
  file(MAKE_DIRECTORY ${WORKDIR}/${_kind})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QUORV_RENDERER=${_kind} ${RUNNER} ${SCRIPT}
    WORKING_DIRECTORY ${WORKDIR}/${_kind}
    OUTPUT_QUIET ERROR_VARIABLE _err RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0 OR NOT _err STREQUAL "")
    message(FATAL_ERROR "${_kind}: exit status ${_status}\n${_err}")
  endif()
endforeach()
foreach(_png ${PNGS})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
    ${WORKDIR}/immediate/${_png} ${WORKDIR}/batched/${_png} RESULT_VARIABLE _same)
  if(NOT _same EQUAL 0)
    message(FATAL_ERROR "${_png} differs between the immediate and the batched back-end")
  endif()
endforeach()
