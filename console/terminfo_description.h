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

// An environment variable's value, or nullptr.
using EnvironmentLookup = const char* (*)(const char* name);
const char* processEnvironment(const char* name);  // the process's own

// term is TERM's value (nullptr when unset), codeset the locale's character
// set (nl_langinfo(CODESET)); environment tells which terminal emulator
// runs the game where its cursor shapes need it. Reads terminfo and the
// environment and nothing else: writes no byte and leaves the terminal's
// settings alone.
TerminfoReading describeTerminal(const char* term, const char* codeset,
                                 EnvironmentLookup environment = processEnvironment);

// Takes the character type from the environment (setlocale(LC_CTYPE, ""))
// and returns its character set's name.
const char* localeCodeset();
