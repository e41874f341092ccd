// Reading a typed line as a number.
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "console/number_grammar.h"

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }
bool isExponentMark(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// The line without its blanks and tabs, with a D exponent written as E for
// strtof. False when it does not fit (longer than any typed line).
bool stripLine(std::string_view line, char* out, int capacity, int& length) {
  length = 0;
  for (char c : line) {
    if (c == ' ' || c == '\t') continue;
    if (length == capacity - 1) return false;
    out[length++] = (c == 'D' || c == 'd') ? 'E' : c;
  }
  out[length] = '\0';
  return true;
}

// Sign, digits with at most one point, then an exponent mark, sign and at
// least one digit. Returns how many characters the number takes and counts
// the mantissa's digits; an exponent with no mantissa digit before it ends
// the number before the mark.
int scanNumber(const char* s, int& mantissaDigits) {
  int i = 0;
  mantissaDigits = 0;
  if (isSign(s[i])) ++i;
  while (isDigit(s[i])) ++i, ++mantissaDigits;
  if (s[i] == '.') {
    ++i;
    while (isDigit(s[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0 || !isExponentMark(s[i])) return i;
  int j = i + 1;
  if (isSign(s[j])) ++j;
  if (!isDigit(s[j])) return i;
  while (isDigit(s[j])) ++j;
  return j;
}
}  // namespace

// A lone sign or point has no digits and reads as 0, like an empty line.
ParsedNumber parseNumber(std::string_view line) {
  char text[longestInputLine + 1];
  int length = 0;
  if (!stripLine(line, text, sizeof text, length)) return {NumberStatus::notANumber, 0.0f};
  int mantissaDigits = 0;
  if (scanNumber(text, mantissaDigits) != length) return {NumberStatus::notANumber, 0.0f};
  if (mantissaDigits == 0) return {NumberStatus::ok, 0.0f};
  errno = 0;
  float value = std::strtof(text, nullptr);
  // ERANGE also reports underflow; only an infinite result is too large.
  if (errno == ERANGE && std::isinf(value)) return {NumberStatus::overflow, 0.0f};
  return {NumberStatus::ok, value};
}
