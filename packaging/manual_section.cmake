# Puts the commands of ombrix-cli into its manual page, in the page's language,
# as the tool's own usage gives them, so that the page and --help cannot
# disagree:
#   cmake -DTOOL=ombrix-cli -DLOCALE=C.UTF-8 -DPAGE=in.1 -DOUTPUT=out.1 -P manual_section.cmake
# The page marks the place with the comment line of the marker below.
set(marker ".\\\" ombrix-cli --manual-section\n")
# In a sanitizer build the leak check is the suites' (with their suppressions
# of Qt's own), not the page's.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE --unset=LC_MESSAGES LC_ALL=${LOCALE}
          LANG=${LOCALE} ASAN_OPTIONS=detect_leaks=0 ${TOOL} --manual-section
  OUTPUT_VARIABLE section
  RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR section STREQUAL "")
  message(FATAL_ERROR "${TOOL} --manual-section failed (${code})")
endif()
file(READ ${PAGE} page)
string(FIND "${page}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no line ${marker}")
endif()
string(REPLACE "${marker}" "${section}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
