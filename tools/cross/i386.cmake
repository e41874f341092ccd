# i386: 32 bits (long and time_t too), little-endian, x87 floating point.
# Its programs run on an x86-64 host directly, through the target's loader.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(WORDSEARCH_COMPILER i686-linux-gnu)
set(WORDSEARCH_TRIPLET i386-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
