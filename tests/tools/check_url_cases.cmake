# Regenerates the URL table with this machine's Node and fails when it
# differs from the committed one, so that a drift between the table and the
# web platform's parser shows up.
#   cmake -DNODE=<node> -DSOURCE_DIR=<repo> -DOUTPUT=<file> -P check_url_cases.cmake
execute_process(
  COMMAND "${NODE}" "${SOURCE_DIR}/tests/tools/gen_url_cases.mjs" "${OUTPUT}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gen_url_cases.mjs failed: ${status}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E compare_files
          "${SOURCE_DIR}/tests/fixtures/url_cases.json" "${OUTPUT}"
  RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "tests/fixtures/url_cases.json differs from Node's answers in ${OUTPUT}")
endif()
