#include "console/terminal_description.h"

#include <cstring>

namespace {
void set(ControlString& s, const char* text) {
  s.length = static_cast<int>(std::strlen(text));
  std::memcpy(s.bytes, text, static_cast<size_t>(s.length));
}
}  // namespace

void useXtermCursorShapes(TerminalDescription& d) {
  set(d.underlineCursor, "\x1b[4 q");
  set(d.ownCursor, "\x1b[2 q");
}

void useDecModes(TerminalDescription& d) {
  set(d.hideCursor, "\x1b[?25l");
  set(d.showCursor, "\x1b[?25h");
  set(d.autowrapOff, "\x1b[?7l");
  set(d.autowrapOn, "\x1b[?7h");
}

TerminalDescription xtermLikeDescription() {
  TerminalDescription d;
  useXtermCursorShapes(d);
  useDecModes(d);
  set(d.clearScreen, "\x1b[H\x1b[2J");
  return d;
}
