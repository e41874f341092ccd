// libFuzzer target for the typed-number grammar. The input is one typed
// line. Checked: parseNumber never crashes (the sanitizers watch it); an ok
// result is finite; blanks and tabs put anywhere in the line change nothing.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/number_grammar.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

bool sameResult(ParsedNumber a, ParsedNumber b) {
  if (a.status != b.status) return false;
  if (a.status != NumberStatus::ok) return true;
  return std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value);
}

// The line with a blank before every character and after the last.
std::string blankEverywhere(std::string_view line) {
  std::string spaced = " ";
  for (char c : line) {
    spaced += c;
    spaced += ' ';
  }
  return spaced;
}

// The line with blanks and tabs at places chosen from its own bytes.
std::string blanksHereAndThere(std::string_view line) {
  unsigned state = 2166136261u;
  for (char c : line) state = (state ^ static_cast<unsigned char>(c)) * 16777619u;
  std::string spaced;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    state = state * 1103515245u + 12345u;
    if (((state >> 16) & 3u) == 0) spaced += ((state >> 20) & 1u) ? '\t' : ' ';
    if (i < line.size()) spaced += line[i];
  }
  return spaced;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 512) return 0;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const ParsedNumber result = parseNumber(line);
  check(result.status != NumberStatus::ok || std::isfinite(result.value));
  check(sameResult(parseNumber(blankEverywhere(line)), result));
  check(sameResult(parseNumber(blanksHereAndThere(line)), result));
  return 0;
}
