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

// How long a terminal asked to grow gets before the size message shows.
constexpr int growWaitMs = 150;

bool bigEnough(int rows, int columns) { return rows >= screenRows && columns >= screenColumns; }

// Adds text (ASCII) centred on row of a terminal width cells wide, cut to
// the width.
void placeLine(ByteSink& out, int row, int width, std::string_view text) {
  text = text.substr(0, static_cast<size_t>(std::max(width, 0)));
  int column = (width - static_cast<int>(text.size())) / 2 + 1;
  out.add(Encoder::place(row, column));
  out.add(text);
}

// What the player can do, in one line that fits the terminal: the longest
// of these that fits, else the shortest cut at the edge. Centred on the
// middle row, in the terminal's own colours.
void showSizeMessage(int rows, int columns) {
  const char* what = rows >= screenRows      ? "wider"
                     : columns >= screenColumns ? "taller"
                                                : "taller and wider";
  char forms[3][96];
  std::snprintf(forms[0], sizeof forms[0],
                "wordsearch needs %d x %d: make the window %s, or F10 / Ctrl+C to leave",
                screenColumns, screenRows, what);
  std::snprintf(forms[1], sizeof forms[1], "Make the window %s, or F10 / Ctrl+C to leave", what);
  std::snprintf(forms[2], sizeof forms[2], "%c%s, or F10", what[0] - 'a' + 'A', what + 1);
  const char* line = forms[2];
  for (const char* form : {forms[1], forms[0]})
    if (static_cast<int>(std::strlen(form)) <= columns) line = form;

  char room[160];
  ByteSink out(room);
  out.add(console.renderer.encoder().blankInDefaultColours());
  placeLine(out, (rows + 1) / 2, columns, line);
  send(out.bytes());
}

// Asks the terminal once to grow to what the screen needs, then gives it a
// moment: a terminal that grows does so within milliseconds, and the game
// goes on without showing the size message. Keys go on into the queue;
// F10 runs the handler.
void askForRoom(int& rows, int& columns) {
  Device& device = *console.device;
  SizeRequest request = SizeRequest::forScreen(rows, columns);
  device.sizeAsked(request);  // before the bytes: any give-back then knows of them
  Sequence ask = Encoder::textAreaSize(request.askedRows, request.askedColumns);
  send(ask.view());
  const long long deadline = device.monotonicMs() + growWaitMs;
  for (;;) {
    long long left = deadline - device.monotonicMs();
    if (left <= 0) return;
    device.waitForInput(static_cast<int>(left));
    serviceTrap();
    device.takeRepaintRequest();
    device.terminalSize(rows, columns);
    if (bigEnough(rows, columns)) return;
  }
}

// The terminal is big enough: after the size message the picture is gone.
void roomFound() {
  if (console.terminalTooSmall) console.renderer.invalidate();
  console.terminalTooSmall = false;
  console.sizeChecked = true;
}

// Asks the terminal to grow, then shows the size message and waits until
// the terminal is big enough. Keys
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
  if (!bigEnough(rows, columns)) askForRoom(rows, columns);
  while (!bigEnough(rows, columns)) {
    console.terminalTooSmall = true;
    if (rows != shownRows || columns != shownColumns) {
      showSizeMessage(rows, columns);
      shownRows = rows;
      shownColumns = columns;
    }
    waitForKeyboardTakingNoKeys();
    serviceTrap();
    // Continued after a stop, the terminal shows the game's screen blank:
    // the message again (the repaint after the wait covers the rest).
    if (device.takeRepaintRequest()) shownRows = 0;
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
