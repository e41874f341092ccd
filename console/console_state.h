// The console's state, one instance for the whole run. Shared by the
// console's own files; tests read it to check the screen model.
#pragma once

#include "console/cell.h"
#include "console/key_decoder.h"
#include "console/number_grammar.h"
#include "console/renderer.h"

class Device;

// Keys pressed and not yet taken. When the queue is full the console stops
// reading the terminal until the game takes keys, so no key is dropped here;
// only a wait that takes no keys (the size wait) reads on and drops the keys
// that do not fit, so that F10 and Ctrl+C still get through.
constexpr int keyQueueCapacity = 4096;

// The line inputNumber is reading and where each of its characters was
// echoed, so Backspace can blank the right cell even after the echo scrolled.
struct TypedLine {
  struct Position {
    int row;
    int column;
  };
  char text[longestInputLine]{};
  Position echoedAt[longestInputLine]{};
  int length = 0;
};

struct ConsoleState {
  Device* device = nullptr;

  ScreenModel screen{};
  int printRow = 1;        // 1..25
  int printColumn = 1;     // 1..81; 81 is the line-full state
  int currentForeground = 7;
  int currentBackground = 0;
  long scrollCount = 0;  // scrolls of rows 1 to 24, so echo positions can follow
  bool cursorVisible = false;
  bool lineInputWaiting = false;  // inputNumber shows the cursor while it waits
  TypedLine typedLine;

  bool sizeChecked = false;       // measured since the terminal last reported a change
  bool terminalTooSmall = false;  // the size message is up in place of the picture

  Key keys[keyQueueCapacity]{};
  int keyHead = 0;
  int keyCount = 0;

  bool trapArmed = false;
  void (*trapHandler)() = nullptr;
  bool trapPending = false;
  bool trapServiced = false;

  unsigned randomState = 0x50000;

  KeyDecoder decoder;
  unsigned repliesPassedOn = 0;  // the decoder's reply count the device has seen
  Renderer renderer;
};

extern ConsoleState console;

// Sends what changed to the terminal, in one write. On a terminal smaller
// than 80 x 25 it shows the size needed instead and waits, reading keys into
// the queue, until the terminal is big enough; then it repaints everything.
void flushOutput();
