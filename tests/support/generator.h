// The console's random-number generator, restated here on purpose: tests
// that predict colours from it pin the sequence the game has always drawn,
// so a change to the console's generator fails them. This is the tests'
// only copy.
#pragma once

#include <cstdint>
#include <cstring>

// The state the console starts with (327680).
constexpr std::uint32_t generatorStartState = 0x50000;

inline std::uint32_t nextGeneratorState(std::uint32_t state) {
  return (state * 16598013u + 12820163u) % 16777216u;
}

// A re-seed: the upper two 16-bit words of the double, XORed, replace the
// upper 16 bits of the state; the low 8 bits survive.
inline std::uint32_t reseededGeneratorState(std::uint32_t state, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const auto a = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  const auto b = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
  return (state % 256) + 256 * (a ^ b);
}

// The value 0 <= r < 1 that a state gives.
inline double generatorValue(std::uint32_t state) { return state / 16777216.0; }
