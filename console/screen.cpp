// The screen model and the print rules: placing characters, line ends,
// scrolling of rows 1 to 24, the fit rule, numbers and print zones.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "console/console.h"
#include "console/console_internal.h"
#include "console/console_state.h"
#include "console/cp437.h"
#include "console/device.h"
#include "console/encoder.h"

ConsoleState console;

namespace {
constexpr int lineFull = screenColumns + 1;
}  // namespace

Cell blankCell() {
  return Cell{' ', static_cast<unsigned char>(console.currentForeground),
              static_cast<unsigned char>(console.currentBackground % 8)};
}

namespace {

void scrollTextWindow() {
  std::memmove(&console.screen[0][0], &console.screen[1][0],
               sizeof(Cell) * screenColumns * (textWindowRows - 1));
  for (Cell& cell : console.screen[textWindowRows - 1]) cell = blankCell();
  ++console.scrollCount;
}
}  // namespace

// Reset in place: the state holds the renderer's buffers, too big for a
// temporary on the stack.
void startConsole(Device& device) {
  std::destroy_at(&console);
  std::construct_at(&console);
  console.device = &device;
  console.renderer.setTerminal(device.description());
  // The take-over asked them just before.
  console.decoder.expectReplies(takeOverAsksCursorShape(device.description()),
                                takeOverAsksCursorColour(device.description()),
                                device.monotonicMs());
  unsigned char table[128];
  if (!device.description().utf8) console.decoder.setSingleByteCharset(localeCharsetToCp437(table));
}

void lineEnd() {
  console.printColumn = 1;
  if (console.printRow >= textWindowRows) {
    scrollTextWindow();
    console.printRow = textWindowRows;
  } else {
    ++console.printRow;
  }
}

// Codes below 32 are placed as cells like any other code: the console gives
// control codes no meaning of their own.
void placeCharacter(unsigned char code) {
  if (console.printColumn == lineFull) lineEnd();
  Cell& cell = console.screen[console.printRow - 1][console.printColumn - 1];
  cell = blankCell();
  cell.code = code;
  ++console.printColumn;
}

namespace {
// A new line first when length characters will not fit in what is left of
// the row (never from column 1).
void fitRule(long length) {
  if (length > lineFull - console.printColumn && console.printColumn != 1) lineEnd();
}
}  // namespace

void printLine(std::string_view text, bool withLineEnd) {
  fitRule(static_cast<long>(text.size()));
  for (char c : text) placeCharacter(static_cast<unsigned char>(c));
  if (withLineEnd) lineEnd();
}

namespace {
void setPrintPosition(int row, int column) {
  if (row < 1 || row > screenRows || column < 1 || column > screenColumns) illegalFunctionCall();
  console.printRow = row;
  console.printColumn = column;
}
}  // namespace

void setCursor(int row, int column) {
  serviceTrap();
  setPrintPosition(row, column);
}

void setCursor(int row, int column, int shown) {
  serviceTrap();
  if (shown != 0 && shown != 1) illegalFunctionCall();
  setPrintPosition(row, column);
  console.cursorVisible = shown == 1;
}

// Foregrounds 16 to 31 would blink; nothing blinks here, so they show as
// 0 to 15.
void setColour(int foreground, int background) {
  serviceTrap();
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    illegalFunctionCall();
  }
  console.currentForeground = foreground % 16;
  console.currentBackground = background;
}

void printText(std::string_view text, bool withLineEnd) {
  serviceTrap();
  printLine(text, withLineEnd);
}

namespace {
// A sign place (blank or minus) and the digits, up to seven significant
// ones; whole numbers of up to seven digits come out exactly.
int formatNumber(float value, char* out, int capacity) {
  out[0] = value < 0 ? '-' : ' ';
  return 1 + std::snprintf(out + 1, static_cast<size_t>(capacity - 1), "%.7G",
                           std::fabs(static_cast<double>(value)));
}

// Blanks up to the next 14-column zone that still fits whole before the
// right edge (zones start at 1, 15, 29, 43, 57); otherwise a line end.
void nextPrintZone() {
  int p = console.printColumn - 1;
  int z = p + 14 - p % 14;
  if (z > 66) {
    lineEnd();
    return;
  }
  while (console.printColumn <= z) placeCharacter(' ');
}
}  // namespace

void printNumber(float value) {
  serviceTrap();
  char digits[32];
  int length = formatNumber(value, digits, sizeof digits - 1);
  digits[length++] = ' ';
  printLine(std::string_view(digits, static_cast<size_t>(length)), false);
  nextPrintZone();
}

void clearScreen() {
  serviceTrap();
  Cell blank = blankCell();
  for (auto& row : console.screen) {
    for (Cell& cell : row) cell = blank;
  }
  console.printRow = 1;
  console.printColumn = 1;
  console.renderer.noteClear(blank);
}
