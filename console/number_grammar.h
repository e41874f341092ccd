// The grammar of a typed number: blanks and tabs skipped anywhere, an
// optional sign, digits with at most one point, an optional exponent (E or
// D, either case, optional sign, digits). No digits at all reads as 0.
#pragma once

#include <string_view>

// inputNumber's longest line; further typing is ignored. parseNumber reads
// lines of up to this length.
constexpr int longestInputLine = 255;

enum class NumberStatus { ok, notANumber, overflow };

struct ParsedNumber {
  NumberStatus status;
  float value;  // the nearest single-precision value when status is ok
};

ParsedNumber parseNumber(std::string_view line);
