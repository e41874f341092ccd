// What a terminal sends for the keys the tests and the benchmarks press
// (xterm's forms; the key decoder's own tests cover every other form).
#pragma once

#include <string>

inline const std::string f10Bytes = "\x1b[21~";
inline const std::string enter = "\r";
inline const std::string upArrow = "\x1b[A";
