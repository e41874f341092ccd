// wordsearch: a word-search puzzle for an 80 x 25 colour text screen.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/cp437.h"
#include "console/terminal_device.h"
#include "game/start_up.h"

namespace {

constexpr char helpText[] =
    "Usage: wordsearch [OPTION]\n"
    "A word-search puzzle for an 80 x 25 colour text screen: find the 20 words\n"
    "hidden in the grid of letters. Without an option the game starts.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Keys: the digits 1-4 and 6-9 move the underline cursor as on the numeric\n"
    "keypad (8 up, 2 down, 4 left, 6 right, 7 9 1 3 diagonally; Num Lock on).\n"
    "Enter marks the first letter of a word, then its last. F10 ends the game\n"
    "(at the colour prompt, once a number has been entered); where the terminal\n"
    "takes F10 for its menu, try Shift+F10 or Ctrl+F10, or end it with Ctrl+C.\n"
    "\n"
    "The terminal must have at least 80 columns and 25 rows (a smaller one is\n"
    "asked to grow; where it does not, the game waits until the window is made\n"
    "bigger), move its cursor and show 8 or more colours, with TERM naming it\n"
    "(such as xterm-256color).\n"
    "\n"
    "Exit status: 0 when the game ends, 1 without a terminal that can show it\n"
    "(or when this text cannot be written), 2 for an unknown argument, 128+N\n"
    "when signal N ends it (130 for Ctrl+C).\n"
    "\n"
    "Report bugs on the wordsearch project's issue tracker.\n";

constexpr char versionText[] =
    "wordsearch " WORDSEARCH_VERSION "\n"
    "Copyright (C) 2026 The wordsearch authors.\n"
    "License MIT: free to use, copy, change and share; there is NO WARRANTY.\n";

// The argument as it can go into a message: no control bytes.
void printArgument(const char* argument) {
  for (const char* c = argument; *c != '\0'; ++c)
    std::fputc(isPrintableAscii(static_cast<unsigned char>(*c)) ? *c : '?', stderr);
}

int refuse(const char* argument) {
  std::fputs("wordsearch: unknown argument '", stderr);
  printArgument(argument);
  std::fputs("' (try --help)\n", stderr);
  return 2;
}

// Prints an answer; a full disk or a closed output is said, not hidden.
int answer(const char* text) {
  errno = 0;
  std::fputs(text, stdout);
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  std::fprintf(stderr, "wordsearch: write error: %s\n",
               errno != 0 ? std::strerror(errno) : "output failed");
  return 1;
}

// The game takes no arguments but answers the two every program answers,
// as getopt_long reads them: unambiguous abbreviations, and "--" ending
// the options. Every argument is checked before the first is answered.
int answerArguments(int argc, char** argv) {
  static const option options[] = {
      {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'v'}, {}};
  opterr = 0;  // the refusal below is the only message, control bytes masked
  int first = 0;
  for (;;) {
    const char* argument = optind < argc ? argv[optind] : "";
    const int found = getopt_long(argc, argv, "+", options, nullptr);
    if (found == -1) break;
    if (found == '?') return refuse(argument);
    if (first == 0) first = found;
  }
  if (optind < argc) return refuse(argv[optind]);
  if (first == 0) return -1;  // only "--": play
  return answer(first == 'h' ? helpText : versionText);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const int status = answerArguments(argc, argv);
    if (status >= 0) return status;
  }
  Device* terminal = openTerminalDevice();
  if (terminal == nullptr) {
    std::fprintf(stderr, "%s\n", terminalRefusal());
    return 1;
  }
  startConsole(*terminal);
  runGame();
}
