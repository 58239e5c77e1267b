# vurn_embed(<target-name> NAMESPACE <ns> OUTPUT <basename>
#            FILES <symbol>=<path>[:brotli|:rgba] ...)
# Generates <basename>.h/.cpp with one std::span<const unsigned char> per file.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(VURN_BROTLI_TOOL brotli REQUIRED)

function(vurn_embed name)
  cmake_parse_arguments(ARG "" "NAMESPACE;OUTPUT" "FILES" ${ARGN})
  set(deps)
  foreach(entry IN LISTS ARG_FILES)
    string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
    string(REGEX REPLACE ":(brotli|rgba)$" "" path "${path}")
    if(NOT path STREQUAL "")
      list(APPEND deps "${path}")
    endif()
  endforeach()
  set(out_h "${ARG_OUTPUT}.h")
  set(out_cpp "${ARG_OUTPUT}.cpp")
  add_custom_command(
    OUTPUT "${out_h}" "${out_cpp}"
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/embed.py"
            --brotli-tool "${VURN_BROTLI_TOOL}"
            --namespace "${ARG_NAMESPACE}" --output "${ARG_OUTPUT}" ${ARG_FILES}
    DEPENDS ${deps} "${CMAKE_SOURCE_DIR}/tools/embed.py"
    COMMENT "Embedding ${name}"
    VERBATIM)
  add_library(${name} OBJECT "${out_cpp}")
  get_filename_component(out_dir "${ARG_OUTPUT}" DIRECTORY)
  target_include_directories(${name} PUBLIC "${out_dir}/..")
endfunction()
