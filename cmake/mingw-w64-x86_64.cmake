# Toolchain for 64-bit Windows (Windows 7 and later) with Debian's mingw-w64, posix thread model.
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The posix flavour is needed because GoogleTest uses std::mutex and std::thread, which the win32
# flavour of GCC 12 lacks. Everything is linked statically: the executables need no DLL but
# Windows' own (no libstdc++, libgcc or winpthread DLL beside them).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVOLIN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVOLIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVOLIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVOLIN_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${TAVOLIN_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TAVOLIN_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Only the cross environment's own headers and libraries for the target, the host's programs.
set(CMAKE_FIND_ROOT_PATH /usr/${TAVOLIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 7 is the oldest system supported: newer functions are looked up at run time instead.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601 -DUNICODE -D_UNICODE")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601 -DUNICODE -D_UNICODE")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
