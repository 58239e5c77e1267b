# Cross-compiling for Windows x86-64 with Debian's mingw-w64 (posix threads,
# so std::thread and std::mutex work). Libraries come from the prefix that
# tools/windows/third_party.sh fills; pass it as VURN_WINDOWS_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VURN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VURN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VURN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VURN_MINGW_TRIPLE}-windres)

set(VURN_WINDOWS_PREFIX "" CACHE PATH "Third-party libraries built for Windows")
set(CMAKE_FIND_ROOT_PATH /usr/${VURN_MINGW_TRIPLE} ${VURN_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: no runtime DLLs to ship beside it. GCC 12
# makes std::type_info::operator== inline in C++23 while the static libstdc++
# of mingw-w64 still defines it; both copies are the same code.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--allow-multiple-definition")
