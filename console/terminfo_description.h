// What the system's terminfo and the locale say about the terminal, turned
// into the console's TerminalDescription, or into the one line that says
// why the game cannot be played on it.
#pragma once

#include <string>

#include "console/terminal_description.h"

struct TerminfoReading {
  bool usable = false;
  TerminalDescription description;  // meaningful when usable
  std::string refusal;              // one line without its newline, when not
};

// term is TERM's value (nullptr when unset), codeset the locale's character
// set (nl_langinfo(CODESET)). Reads terminfo and nothing else: writes no
// byte and leaves the terminal's settings alone.
TerminfoReading describeTerminal(const char* term, const char* codeset);

// Takes the character type from the environment (setlocale(LC_CTYPE, ""))
// and returns its character set's name.
const char* localeCodeset();
