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

TerminalDescription xtermLikeDescription() {
  TerminalDescription d;
  useXtermCursorShapes(d);
  return d;
}
