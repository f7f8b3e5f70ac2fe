# The includes of the sources follow the order of their folders
# (scripts/folder-order.txt): no folder includes a header of one above it,
# and no two folders need each other. The check is run on the tree, and on
# fixture trees where it must pass and where it must fail with the file,
# the line and both folders.
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(STATUS "tests: python3 not found; the include order is left unchecked")
  return()
endif()
set(ombrix_include_check ${PROJECT_SOURCE_DIR}/scripts/check-includes.py)
set(ombrix_include_fixtures ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/include_order)

add_test(NAME tst_include_order COMMAND Python3::Interpreter ${ombrix_include_check}
                                        ${PROJECT_SOURCE_DIR})
add_test(NAME tst_include_order_fixture_pass
         COMMAND Python3::Interpreter ${ombrix_include_check}
                 --order ${ombrix_include_fixtures}/pass/folder-order.txt
                 ${ombrix_include_fixtures}/pass)

# ombrix_include_check_fails(NAME TREE EXPECTED...): the check fails on the
# fixture TREE and says each EXPECTED line.
function(ombrix_include_check_fails name tree)
  string(JOIN "|" expected ${ARGN})
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DPYTHON=$<TARGET_FILE:Python3::Interpreter>
                   -DCHECK=${ombrix_include_check} -DTREE=${ombrix_include_fixtures}/${tree}
                   -DEXPECTED=${expected} -P ${CMAKE_CURRENT_SOURCE_DIR}/include_check_fails.cmake)
endfunction()
ombrix_include_check_fails(tst_include_order_fixture_up up
  "core/money.h:3: includes \"letter.h\" of feature, which lies above core"
  "circle of folders: core -> feature -> core (core/money.h:3, feature/letter.h:3)")
ombrix_include_check_fails(tst_include_order_fixture_unlisted unlisted
  "app/extra: a folder of sources that the folder order leaves out")
