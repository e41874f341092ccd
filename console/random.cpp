// The time of day and the random-number generator.
#include <bit>
#include <cstdint>

#include "console/console.h"
#include "console/console_internal.h"
#include "console/console_state.h"
#include "console/device.h"

namespace {
constexpr std::uint32_t stateMask = 0xFFFFFF;  // the state is 24 bits
constexpr float stateRange = 16777216.0f;
}  // namespace

float timeOfDay() {
  serviceTrap();
  return static_cast<float>(static_cast<double>(console.device->hundredthsSinceMidnight()) / 100.0);
}

// The upper two 16-bit words of the double, XORed, replace the upper 16
// bits of the state; the low 8 bits survive.
void reseedRandom(double value) {
  serviceTrap();
  auto bits = std::bit_cast<std::uint64_t>(value);
  auto a = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  auto b = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
  console.randomState = (console.randomState & 0xFF) | ((a ^ b) << 8);
}

float nextRandom() {
  serviceTrap();
  console.randomState = (console.randomState * 16598013u + 12820163u) & stateMask;
  return static_cast<float>(console.randomState) / stateRange;
}
