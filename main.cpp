// wordsearch: a word-search puzzle for an 80 x 25 colour text screen.
#include <cstdio>

#include "console/console.h"
#include "console/terminal_device.h"
#include "game/start_up.h"

int main() {
  Device* terminal = openTerminalDevice();
  if (terminal == nullptr) {
    std::fputs("wordsearch: needs an interactive terminal\n", stderr);
    return 1;
  }
  startConsole(*terminal);
  runGame();
}
