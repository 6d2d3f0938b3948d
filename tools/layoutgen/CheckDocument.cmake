# Writes the layout document afresh and compares it with the committed one.
execute_process(COMMAND ${LAYOUTGEN} ${FRESH} RESULT_VARIABLE written)
if(NOT written EQUAL 0)
    message(FATAL_ERROR "layoutgen failed: ${written}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${COMMITTED} ${FRESH} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${COMMITTED} is not what layoutgen writes; remake it with the layout_document target")
endif()
