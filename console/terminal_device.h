// The real terminal: raw mode through termios, signals, poll(2) and write(2).
#pragma once

#include "console/device.h"

// Takes over the terminal on standard input and output. Returns nullptr,
// having written nothing and changed nothing, when either of them is not a
// terminal or the terminal (TERM, terminfo) cannot show the game. When the
// terminal refuses raw mode it says so in one line on standard error and
// ends the process with status 1, the terminal as it was.
Device* openTerminalDevice();

// Why openTerminalDevice returned nullptr: one line for standard error,
// without its newline.
const char* terminalRefusal();

// The local time of day in hundredths of a second: of the wall clock now,
// and of the moment seconds and nanoseconds after the epoch.
long clockHundredthsOfDay();
long hundredthsOfDay(long long seconds, long nanoseconds);

// The monotonic clock in milliseconds. Async-signal-safe.
long long clockMonotonicMs();

// Test seams at the two moments of the hand-over that a signal can race:
// right after the last give-back (before the process exits), and inside the
// stop handler once continued, right before the terminal is taken again.
// Either may be null. Called from a signal handler: async-signal-safe only.
struct TerminalDeviceHooks {
  void (*afterLastGiveBack)() = nullptr;
  void (*beforeRetake)() = nullptr;
};
void setTerminalDeviceHooks(const TerminalDeviceHooks& hooks);
