#include <climits>
#include <cmath>

#include "console/console.h"

int roundHalfEven(double value) {
  // Out of range (or NaN) gives a value every console check rejects, so a
  // wild argument ends in the fatal error path, not in undefined behaviour.
  if (!(value > INT_MIN && value < INT_MAX)) return value > 0 ? INT_MAX : INT_MIN;
  double whole = std::floor(value);
  double fraction = value - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<int>(whole);
}
