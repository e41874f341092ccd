# s390x: 64 bits, big-endian. Its programs run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(WORDSEARCH_COMPILER s390x-linux-gnu)
set(WORDSEARCH_TRIPLET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
