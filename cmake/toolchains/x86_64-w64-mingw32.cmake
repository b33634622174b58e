# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the POSIX-thread
# compilers of g++-mingw-w64-x86-64-posix). Programs built with it run on
# this machine under Wine, which is how ctest runs the unit tests.
#
# The static libraries zorv links on Windows come from
# scripts/windows-deps.sh; pass their folder as -DZORV_WINDOWS_DEPS=DIR (or
# in the environment variable of the same name).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_SYSTEM_VERSION 10.0)

set(ZORV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZORV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZORV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZORV_MINGW_TRIPLE}-windres)

if(NOT ZORV_WINDOWS_DEPS AND DEFINED ENV{ZORV_WINDOWS_DEPS})
  set(ZORV_WINDOWS_DEPS "$ENV{ZORV_WINDOWS_DEPS}")
endif()
# try_compile projects read this file again without the cache: hand the
# folder on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZORV_WINDOWS_DEPS)

# Libraries, headers and CMake packages come from the mingw sysroot and the
# cross-built dependencies only, never from the build machine; programs
# (pkg-config, wine) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ZORV_MINGW_TRIPLE} ${ZORV_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(ZORV_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "${ZORV_WINDOWS_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# Everything links statically: zlib and OpenSSL have import libraries beside
# their static ones in the sysroot, and the static ones are wanted.
set(ZLIB_USE_STATIC_LIBS ON)
set(OPENSSL_USE_STATIC_LIBS ON)

# Windows programs run under Wine (tests, gtest's test discovery). The wrapper
# quietens Wine's own diagnostics and uses a prefix of its own.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
