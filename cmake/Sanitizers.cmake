# VURN_SANITIZE: everything built with AddressSanitizer and
# UndefinedBehaviorSanitizer, stopping at the first report. Needs clang when
# the fuzz targets are built in the same directory.
option(VURN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(VURN_SANITIZE)
  set(_vurn_sanitize -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${_vurn_sanitize} -fno-omit-frame-pointer)
  add_link_options(${_vurn_sanitize})
endif()
