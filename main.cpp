// wordsearch: a word-search puzzle for an 80 x 25 colour text screen.
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/cp437.h"
#include "console/terminal_device.h"
#include "game/start_up.h"

namespace {

constexpr char helpText[] =
    "wordsearch: a word-search puzzle for an 80 x 25 colour text screen.\n"
    "Find the 20 words hidden in the grid. Move the underline cursor with the\n"
    "digits 1-4 and 6-9 as on the numeric keypad (8 up, 2 down, 4 left, 6 right),\n"
    "press Enter on a word's first letter and again on its last.\n"
    "F10 ends the game at any time (where the terminal takes F10 for its menu,\n"
    "try Shift+F10 or Ctrl+F10, or end it with Ctrl+C).\n"
    "Needs a terminal of 80 x 25 or more that can move its cursor and shows\n"
    "8 or more colours, with TERM naming it (such as xterm-256color).\n"
    "Usage: wordsearch [--help | --version]\n";

// The argument as it can go into a message: no control bytes.
void printArgument(const char* argument) {
  for (const char* c = argument; *c != '\0'; ++c)
    std::fputc(isPrintableAscii(static_cast<unsigned char>(*c)) ? *c : '?', stderr);
}

// The game takes no arguments but answers the two every program answers.
int answerArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "--version") != 0) {
      std::fputs("wordsearch: unknown argument '", stderr);
      printArgument(argv[i]);
      std::fputs("' (try --help)\n", stderr);
      return 2;
    }
  }
  if (std::strcmp(argv[1], "--help") == 0)
    std::fputs(helpText, stdout);
  else
    std::fputs("wordsearch " WORDSEARCH_VERSION "\n", stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return answerArguments(argc, argv);
  Device* terminal = openTerminalDevice();
  if (terminal == nullptr) {
    std::fprintf(stderr, "%s\n", terminalRefusal());
    return 1;
  }
  startConsole(*terminal);
  runGame();
}
