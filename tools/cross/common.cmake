# Shared by the cross toolchain files: Debian's cross compiler for
# WORDSEARCH_TRIPLET (its C library in /usr/TRIPLET), the target's own
# libraries (libtinfo, GoogleTest) unpacked from its Debian packages into
# WORDSEARCH_SYSROOT, and WORDSEARCH_RUNNER running the target's programs
# for CTest and for the discovery of the unit tests. tools/cross-test.sh
# fills the sysroot and passes WORDSEARCH_SYSROOT and WORDSEARCH_RUNNER.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${WORDSEARCH_COMPILER}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${WORDSEARCH_TRIPLET})

# The checks CMake compiles on its own read the toolchain file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WORDSEARCH_SYSROOT WORDSEARCH_RUNNER)

# Headers, libraries and CMake packages from the target only; the build's
# tools (gzip, python3, groff) from the host.
set(CMAKE_FIND_ROOT_PATH ${WORDSEARCH_SYSROOT} /usr/${WORDSEARCH_COMPILER})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(WORDSEARCH_RUNNER)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WORDSEARCH_RUNNER})
endif()
