// The clocks: the wall clock's time of day, and the monotonic clock. This file alone is built with a 64-bit
// time_t on 32-bit systems too (CMakeLists.txt), so that the clock goes on
// past January 2038.
#include "console/terminal_device.h"

#include <ctime>

long hundredthsOfDay(long long seconds, long nanoseconds) {
  const auto when = static_cast<time_t>(seconds);
  tm local;
  localtime_r(&when, &local);
  long secondsOfDay = (local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec;
  return secondsOfDay * 100 + nanoseconds / 10000000;
}

long clockHundredthsOfDay() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return hundredthsOfDay(now.tv_sec, now.tv_nsec);
}

long long clockMonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
