# Runs the include check on a fixture tree that breaks the folder order:
# passes when the check fails and says every expected line.
#   cmake -DPYTHON=... -DCHECK=... -DTREE=... -DEXPECTED="line|line" -P include_check_fails.cmake
execute_process(COMMAND ${PYTHON} ${CHECK} --order ${TREE}/folder-order.txt ${TREE}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE said)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed ${TREE}, which breaks the folder order:\n${out}")
endif()
string(REPLACE "|" ";" expected "${EXPECTED}")
foreach(line IN LISTS expected)
  string(FIND "${said}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not say\n  ${line}\nit said:\n${said}")
  endif()
endforeach()
