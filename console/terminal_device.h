// The real terminal: raw mode through termios, signals, poll(2) and write(2).
#pragma once

#include "console/device.h"

// Takes over the terminal on standard input and output. Returns nullptr,
// having written nothing and changed nothing, when either of them is not a
// terminal or the terminal (TERM, terminfo) cannot show the game.
Device* openTerminalDevice();

// Why openTerminalDevice returned nullptr: one line for standard error,
// without its newline.
const char* terminalRefusal();
