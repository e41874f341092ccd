// inputNumber: a typed line with echo, read as a number.
#include "console/console.h"
#include "console/console_internal.h"
#include "console/console_state.h"
#include "console/number_grammar.h"

namespace {
constexpr unsigned char enterCode = 13;
constexpr unsigned char backspaceCode = 8;
constexpr unsigned char tabCode = 9;

// A character of the line could leave row 1 only after 24 scrolls, which
// take more characters than a line holds: every echoed one keeps its cell.
static_assert(longestInputLine <= (textWindowRows - 1) * screenColumns);

void followScrolls(long scrollsSeen) {
  TypedLine& typed = console.typedLine;
  long moved = console.scrollCount - scrollsSeen;
  if (moved == 0) return;
  for (int i = 0; i < typed.length; ++i) {
    // Row 25 never scrolls.
    if (typed.echoedAt[i].row <= textWindowRows) typed.echoedAt[i].row -= static_cast<int>(moved);
  }
}

void echo(unsigned char code) {
  TypedLine& typed = console.typedLine;
  if (typed.length == longestInputLine) return;
  long scrollsSeen = console.scrollCount;
  placeCharacter(code == tabCode ? ' ' : code);
  followScrolls(scrollsSeen);
  typed.text[typed.length] = static_cast<char>(code);
  typed.echoedAt[typed.length] = TypedLine::Position{console.printRow, console.printColumn - 1};
  ++typed.length;
}

void rubOut() {
  TypedLine& typed = console.typedLine;
  if (typed.length == 0) return;
  --typed.length;
  TypedLine::Position at = typed.echoedAt[typed.length];
  console.printRow = at.row;
  console.printColumn = at.column;
  console.screen[at.row - 1][at.column - 1] = blankCell();
}

Key nextKey() {
  Key key;
  while (!takeKey(key)) {
    flushOutput();
    waitForKeyboard();
  }
  return key;
}

// Reads keys until Enter. F10 only sets the trap pending meanwhile: it is
// serviced by the first operation after the number is complete.
void readLine() {
  console.typedLine.length = 0;
  for (;;) {
    Key key = nextKey();
    if (key.code == enterCode) return;
    if (key.code == backspaceCode) {
      rubOut();
    } else if (key.code >= 32 || key.code == tabCode) {
      // Every printable PC character is typed, letters such as 130 (e acute)
      // included, so "5" and such a letter is a bad line like "5x". A Tab
      // is typed too (the number skips it like a blank) and shows as a blank.
      echo(key.code);
    }
  }
}

void redoFromStart() {
  lineEnd();
  printLine("Redo from start", true);
}
}  // namespace

float inputNumber(std::string_view prompt) {
  serviceTrap();
  console.lineInputWaiting = true;
  for (;;) {
    // The prompt goes where the cursor is, without the fit rule.
    for (char c : prompt) placeCharacter(static_cast<unsigned char>(c));
    readLine();
    lineEnd();
    const TypedLine& typed = console.typedLine;
    ParsedNumber number =
        parseNumber(std::string_view(typed.text, static_cast<size_t>(typed.length)));
    if (number.status == NumberStatus::ok) {
      console.lineInputWaiting = false;
      return number.value;
    }
    if (number.status == NumberStatus::overflow) {
      lineEnd();
      printLine("Overflow", false);
    }
    redoFromStart();
  }
}
