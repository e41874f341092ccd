#include "console/terminal_description.h"

#include <cstring>

namespace {
void set(ControlString& s, const char* text) {
  s.length = static_cast<int>(std::strlen(text));
  std::memcpy(s.bytes, text, static_cast<size_t>(s.length));
}
}  // namespace

TerminalDescription xtermLikeDescription() {
  TerminalDescription d;
  set(d.underlineCursor, "\x1b[4 q");  // DECSCUSR 4: steady underline
  set(d.ownCursor, "\x1b[2 q");        // xterm's Se (ESC [ 0 q would be a blinking block)
  return d;
}
