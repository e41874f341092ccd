// Sending the screen model to the terminal, and waiting for room when the
// terminal is smaller than the screen.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/console_internal.h"
#include "console/console_state.h"
#include "console/device.h"

namespace {
char renderBuffer[Renderer::maxRenderBytes];

// How long the size wait sleeps between looks, unless a key or a resize
// wakes it first.
constexpr int sizeWaitMs = 50;

void send(const char* data, long length) {
  if (!console.device->writeOutput(data, length)) console.device->endProcess(terminalGoneStatus);
}

bool bigEnough(int rows, int columns) { return rows >= screenRows && columns >= screenColumns; }

// Appends text to out at (row, column) of the terminal, cut to width cells.
int placeLine(char* out, int row, int width, const char* text) {
  int length = std::min(static_cast<int>(std::strlen(text)), width);
  int column = (width - length) / 2 + 1;
  int n = std::snprintf(out, 32, "\x1b[%d;%dH", row, column);
  std::memcpy(out + n, text, static_cast<size_t>(length));
  return n + length;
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

  char out[256];
  int length = std::snprintf(out, sizeof out, "\x1b[0m\x1b[?25l\x1b[2J");
  int middle = (rows + 1) / 2;
  if (static_cast<int>(std::strlen(both)) <= columns || rows < 2) {
    length += placeLine(out + length, middle, columns, both);
  } else {
    length += placeLine(out + length, std::max(middle - 1, 1), columns, needs);
    length += placeLine(out + length, std::max(middle - 1, 1) + 1, columns, has);
  }
  send(out, length);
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
void takeRepaintRequest() {
  if (!console.device->takeRepaintRequest()) return;
  console.renderer.invalidate();
  console.sizeChecked = false;
}

void render() {
  // In the line-full state the cursor shows in column 80.
  int column = std::min(console.printColumn, screenColumns);
  bool shown = console.cursorVisible || console.lineInputWaiting;
  long length = console.renderer.render(console.screen, console.printRow, column, shown,
                                        renderBuffer);
  if (length > 0) send(renderBuffer, length);
}
}  // namespace

void flushOutput() {
  takeRepaintRequest();
  if (!console.sizeChecked || console.terminalTooSmall) waitForRoom();
  render();
}

void flushFinalOutput() {
  takeRepaintRequest();
  if (!console.sizeChecked || console.terminalTooSmall) {
    int rows = 0;
    int columns = 0;
    console.device->terminalSize(rows, columns);
    if (!bigEnough(rows, columns)) {
      // Too small for the last picture: the size message is erased so that
      // it does not stay behind. A failed write changes nothing now.
      constexpr char erase[] = "\x1b[0m\x1b[2J\x1b[H";
      console.device->writeOutput(erase, sizeof erase - 1);
      return;
    }
    roomFound();
  }
  render();
}
