// Sending the screen model to the terminal, and waiting for room when the
// terminal is smaller than the screen.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "console/console.h"
#include "console/console_internal.h"
#include "console/console_state.h"
#include "console/device.h"
#include "console/encoder.h"

namespace {

void send(std::span<const char> bytes) {
  if (!console.device->writeOutput(bytes.data(), static_cast<long>(bytes.size())))
    console.device->endProcess(terminalGoneStatus);
}

bool bigEnough(int rows, int columns) { return rows >= screenRows && columns >= screenColumns; }

// Adds text (ASCII) centred on row of a terminal width cells wide, cut to
// the width.
void placeLine(ByteSink& out, int row, int width, std::string_view text) {
  text = text.substr(0, static_cast<size_t>(std::max(width, 0)));
  int column = (width - static_cast<int>(text.size())) / 2 + 1;
  out.add(Encoder::place(row, column));
  out.add(text);
}

// "wordsearch needs 80 x 25; this terminal is 60 x 20", centred, on one row
// when it fits and else split in two, in the terminal's own colours.
void showSizeMessage(int rows, int columns) {
  char needs[32];
  char has[48];
  char both[96];
  std::snprintf(needs, sizeof needs, "wordsearch needs %d x %d;", screenColumns, screenRows);
  std::snprintf(has, sizeof has, "this terminal is %d x %d", columns, rows);
  std::snprintf(both, sizeof both, "%s %s", needs, has);

  char room[256];
  ByteSink out(room);
  out.add(console.renderer.encoder().blankInDefaultColours());
  int middle = (rows + 1) / 2;
  if (static_cast<int>(std::strlen(both)) <= columns || rows < 2) {
    placeLine(out, middle, columns, both);
  } else {
    placeLine(out, std::max(middle - 1, 1), columns, needs);
    placeLine(out, std::max(middle - 1, 1) + 1, columns, has);
  }
  send(out.bytes());
}

// The terminal is big enough: after the size message the picture is gone.
void roomFound() {
  if (console.terminalTooSmall) console.renderer.invalidate();
  console.terminalTooSmall = false;
  console.sizeChecked = true;
}

// Shows the size message and waits until the terminal is big enough. Keys
// go on into the queue meanwhile, those beyond what it holds are dropped
// (so F10 and Ctrl+C always get through); F10 runs the handler, even while
// a line is typed (nothing of the line can be seen). Then the picture is
// unknown.
void waitForRoom() {
  Device& device = *console.device;
  int rows = 0;
  int columns = 0;
  int shownRows = 0;
  int shownColumns = 0;
  device.terminalSize(rows, columns);
  while (!bigEnough(rows, columns)) {
    console.terminalTooSmall = true;
    if (rows != shownRows || columns != shownColumns) {
      showSizeMessage(rows, columns);
      shownRows = rows;
      shownColumns = columns;
    }
    waitForKeyboardTakingNoKeys();
    serviceTrap();
    device.takeRepaintRequest();  // the repaint after the wait covers it
    device.terminalSize(rows, columns);
  }
  roomFound();
}

// A resize or a resume since the last flush: the picture is lost and the
// size may have changed.
void forgetLostPicture() {
  if (!console.device->takeRepaintRequest()) return;
  console.renderer.invalidate();
  console.sizeChecked = false;
}

void render() {
  // In the line-full state the cursor shows in column 80.
  int column = std::min(console.printColumn, screenColumns);
  bool shown = console.cursorVisible || console.lineInputWaiting;
  std::span<const char> bytes = console.renderer.render(console.screen, console.printRow, column,
                                                        shown);
  if (!bytes.empty()) send(bytes);
}
}  // namespace

void flushOutput() {
  forgetLostPicture();
  if (!console.sizeChecked || console.terminalTooSmall) waitForRoom();
  render();
}

void flushFinalOutput() {
  forgetLostPicture();
  if (!console.sizeChecked || console.terminalTooSmall) {
    int rows = 0;
    int columns = 0;
    console.device->terminalSize(rows, columns);
    if (!bigEnough(rows, columns)) {
      // Too small for the last picture: the size message is erased so that
      // it does not stay behind. A failed write changes nothing now.
      Sequence erase = console.renderer.encoder().eraseInDefaultColours();
      console.device->writeOutput(erase.data, erase.length);
      return;
    }
    roomFound();
  }
  render();
}
