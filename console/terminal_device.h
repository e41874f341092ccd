// The real terminal: raw mode through termios, signals, poll(2) and write(2).
#pragma once

#include "console/device.h"

// Takes over the terminal on standard input and output. Returns nullptr,
// having changed nothing, when either of them is not a terminal.
Device* openTerminalDevice();
