/*
 * Builds control strings in place and combines them with the struct's defaults into a ready
 * description.
 */
#include "console/terminal_description.h"

#include <cstring>

namespace {
void set(ControlString& s, const char* text) {
  s.length = static_cast<int>(std::strlen(text));
  // The terminating NUL is not copied, so length alone marks the end; text may hold at most 64
  // bytes.
  std::memcpy(s.bytes, text, static_cast<size_t>(s.length));
}
}  // namespace

void setCursorShape(ControlString& s, int shape) {
  char text[] = "\x1b[N q";
  // Index 2 is the N: shape 4 gives ESC [ 4 SP q.
  text[2] = static_cast<char>('0' + shape % 10);
  set(s, text);
}

void useXtermCursorShapes(TerminalDescription& d) {
  setCursorShape(d.underlineCursor, steadyUnderlineShape);
  setCursorShape(d.ownCursor, steadyBlockShape);
}

void useDecModes(TerminalDescription& d) {
  set(d.hideCursor, "\x1b[?25l");
  set(d.showCursor, "\x1b[?25h");
  set(d.autowrapOff, "\x1b[?7l");
  set(d.autowrapOn, "\x1b[?7h");
}

TerminalDescription xtermLikeDescription() {
  // Strings not set below stay empty, the alternate screen's among them.
  TerminalDescription d;
  useXtermCursorShapes(d);
  useDecModes(d);
  set(d.clearScreen, "\x1b[H\x1b[2J");
  return d;
}
