// Placeholder renderer: repaints every changed cell with an absolute move
// and a full colour change. Replaced by the diffing renderer.
#include "console/renderer.h"

#include <cstdio>
#include <cstring>

namespace {
const int ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

long putGlyph(unsigned char code, char* out) {
  switch (code) {
    case 176: std::memcpy(out, "\xE2\x96\x91", 3); return 3;
    case 177: std::memcpy(out, "\xE2\x96\x92", 3); return 3;
    case 219: std::memcpy(out, "\xE2\x96\x88", 3); return 3;
    default: out[0] = (code >= 32 && code < 127) ? static_cast<char>(code) : ' '; return 1;
  }
}
}  // namespace

void Renderer::invalidate() { frontValid_ = false; cursorShown_ = -1; }

void Renderer::noteClear(Cell blank) {
  cleared_ = true;
  clearCell_ = blank;
}

long Renderer::render(const ScreenModel& model, int cursorRow, int cursorColumn,
                      bool cursorShown, char* out) {
  long n = 0;
  for (int r = 0; r < modelRows; ++r) {
    for (int c = 0; c < modelColumns; ++c) {
      const Cell& cell = model[r][c];
      if (frontValid_ && front_[r][c] == cell) continue;
      int fg = cell.foreground;
      int fgCode = fg < 8 ? 30 + ansiOrder[fg] : 90 + ansiOrder[fg - 8];
      n += std::snprintf(out + n, 32, "\x1b[%d;%dH\x1b[%d;%dm", r + 1, c + 1, fgCode,
                         40 + ansiOrder[cell.background % 8]);
      n += putGlyph(cell.code, out + n);
      front_[r][c] = cell;
    }
  }
  frontValid_ = true;
  cleared_ = false;
  if (n > 0 || cursorRow != cursorRow_ || cursorColumn != cursorColumn_) {
    n += std::snprintf(out + n, 32, "\x1b[%d;%dH", cursorRow, cursorColumn);
    cursorRow_ = cursorRow;
    cursorColumn_ = cursorColumn;
  }
  if (int(cursorShown) != cursorShown_) {
    n += std::snprintf(out + n, 16, cursorShown ? "\x1b[?25h" : "\x1b[?25l");
    cursorShown_ = cursorShown;
  }
  return n;
}
