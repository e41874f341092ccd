/*
 * Turns a terminal byte stream into a grid of cells, a cursor and current colours. feed is a state
 * machine that passes printable characters to put and completed control sequences to csi, which
 * hands colour changes to sgr. The parser state lives in members, so a sequence may be split
 * between two feed calls. Rows and columns count from 0 here, while the sequences count from 1.
 */
#include "bench/screen_emulator.h"

#include <algorithm>

namespace {
// ANSI colour numbers back to PC ones.
const int pcOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Parser states. ground handles text and control bytes; the others consume the rest of a sequence
// until it ends.
enum { ground, escape, csiParams, skipString, charset };

// Any other character becomes a question mark, so an unexpected glyph does not pass for a blank.
unsigned char pcCode(unsigned codePoint) {
  switch (codePoint) {
    case 0x2591: return 176;
    case 0x2592: return 177;
    case 0x2588: return 219;
    default: return codePoint < 127 ? static_cast<unsigned char>(codePoint) : '?';
  }
}
}  // namespace

ScreenEmulator::ScreenEmulator() {
  for (auto& r : cells)
    for (Cell& c : r) c = Cell{};
}

// Erased cells take the colours now in force, not the default ones, with the background reduced to
// 0 to 7.
Cell ScreenEmulator::blank() const {
  return Cell{' ', static_cast<unsigned char>(foreground_),
              static_cast<unsigned char>(background_ % 8)};
}

// Wrapping is put off: a character in column 79 leaves the cursor there, and only the next
// character moves to column 0 of the following row. Filling a row exactly therefore does not
// change the row.
void ScreenEmulator::put(unsigned char code) {
  if (pendingWrap_) {
    pendingWrap_ = false;
    column = 0;
    if (row < screenRows - 1) ++row;
  }
  Cell cell{code, static_cast<unsigned char>(foreground_), static_cast<unsigned char>(background_ % 8)};
  if (reverse_) cell = Cell{code, static_cast<unsigned char>(background_ % 8),
                            static_cast<unsigned char>(foreground_ % 8)};
  cells[row][column] = cell;
  // Kept for the repeat sequence, which prints this code again.
  last_ = code;
  if (column == screenColumns - 1)
    pendingWrap_ = true;
  else
    ++column;
}

void ScreenEmulator::sgr(const int* p, int n) {
  // A sequence without parameters is a full reset, the same as parameter 0.
  if (n == 0) {
    foreground_ = 7, background_ = 0, reverse_ = false;
    return;
  }
  for (int i = 0; i < n; ++i) {
    int v = p[i];
    if (v == 0) foreground_ = 7, background_ = 0, reverse_ = false;
    else if (v == 7) reverse_ = true;
    else if (v == 27) reverse_ = false;
    else if (v >= 30 && v <= 37) foreground_ = pcOrder[v - 30];
    else if (v >= 90 && v <= 97) foreground_ = 8 + pcOrder[v - 90];
    else if (v >= 40 && v <= 47) background_ = pcOrder[v - 40];
    else if (v >= 100 && v <= 107) background_ = pcOrder[v - 100];
    else if (v == 39) foreground_ = 7;
    else if (v == 49) background_ = 0;
    else if ((v == 38 || v == 48) && i + 2 < n && p[i + 1] == 5) {
      // In 38;5;9 the index 9 becomes 8 + pcOrder[1] = 12. Indices from 16 up have no PC colour
      // and fall back to 7.
      int c = p[i + 2];
      int pc = c < 8 ? pcOrder[c] : (c < 16 ? 8 + pcOrder[c - 8] : 7);
      (v == 38 ? foreground_ : background_) = v == 38 ? pc : pc % 8;
      // Steps over the 5 and the index, which would otherwise be read as colour codes of their
      // own.
      i += 2;
    }
  }
}

void ScreenEmulator::csi(char final, const int* p, int n, bool privateMode) {
  // A missing or zero parameter takes the fallback: CSI H goes to row 0, column 0, and CSI 5;10 H
  // to row 4, column 9.
  auto arg = [&](int i, int fallback) { return i < n && p[i] > 0 ? p[i] : fallback; };
  if (privateMode) {
    if (final == 'h' || final == 'l')
      for (int i = 0; i < n; ++i)
        if (p[i] == 25) cursorShown = final == 'h';
    return;
  }
  // Colour changes keep a pending wrap, so text may change colour at the edge and still continue
  // on the next row.
  if (final != 'm') pendingWrap_ = false;
  switch (final) {
    case 'H': case 'f':
      row = std::min(arg(0, 1), screenRows) - 1;
      column = std::min(arg(1, 1), screenColumns) - 1;
      break;
    case 'A': row = std::max(0, row - arg(0, 1)); break;
    case 'B': row = std::min(screenRows - 1, row + arg(0, 1)); break;
    case 'C': column = std::min(screenColumns - 1, column + arg(0, 1)); break;
    case 'D': column = std::max(0, column - arg(0, 1)); break;
    case 'E': row = std::min(screenRows - 1, row + arg(0, 1)); column = 0; break;
    case 'F': row = std::max(0, row - arg(0, 1)); column = 0; break;
    case 'G': case '`': column = std::min(arg(0, 1), screenColumns) - 1; break;
    case 'd': row = std::min(arg(0, 1), screenRows) - 1; break;
    case 'm': sgr(p, n); break;
    case 'X':
      // Stops at the end of the row and leaves the cursor where it is.
      for (int i = 0; i < arg(0, 1) && column + i < screenColumns; ++i) cells[row][column + i] = blank();
      break;
    case 'b': {
      int count = arg(0, 1);
      // Going through put gives the repeats the current colours and moves the cursor as typed text
      // would.
      for (int i = 0; i < count; ++i) put(last_);
      break;
    }
    case 'K': {
      int mode = n > 0 ? p[0] : 0;
      // Mode 0 erases from the cursor to the edge, mode 1 from the left edge through the cursor,
      // mode 2 the whole row.
      int from = mode == 0 ? column : 0, to = mode == 1 ? column + 1 : screenColumns;
      for (int c = from; c < to; ++c) cells[row][c] = blank();
      break;
    }
    case 'J': {
      int mode = n > 0 ? p[0] : 0;
      for (int r = 0; r < screenRows; ++r)
        for (int c = 0; c < screenColumns; ++c) {
          bool after = r > row || (r == row && c >= column);
          if (mode == 2 || mode == 3 || (mode == 0 && after) || (mode == 1 && !after))
            cells[r][c] = blank();
        }
      break;
    }
    case 's': savedRow_ = row, savedColumn_ = column; break;
    case 'u': row = savedRow_, column = savedColumn_; break;
    // Accepted without effect, so they are not counted as unknown.
    case 'r': case 't': case 'l': case 'h': case 'q': case 'p': break;
    default: ++unknownSequences; break;
  }
}

void ScreenEmulator::feed(std::string_view bytes) {
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    switch (state_) {
      case escape:
        if (b == '[') {
          // Clears what the previous sequence left, or its parameters and flags would carry over.
          state_ = csiParams, paramCount_ = 0, private_ = false, intermediate_ = false;
          params_[0] = 0;
        } else if (b == ']' || b == 'P') {
          state_ = skipString;
        } else if (b == '(' || b == ')') {
          state_ = charset;
        } else {
          if (b == '7') savedRow_ = row, savedColumn_ = column;
          else if (b == '8') row = savedRow_, column = savedColumn_;
          state_ = ground;
        }
        continue;
      // Swallows the single byte that names the character set, which would otherwise be printed.
      case charset: state_ = ground; continue;
      case skipString:
        // The string ends at BEL or at the backslash of ESC backslash; its contents never reach
        // the screen.
        if (b == 7 || b == '\\') state_ = ground;
        continue;
      case csiParams:
        if (b >= '0' && b <= '9') {
          // The first digit opens a parameter. For 12;5 the value grows from 1 to 12, the
          // semicolon opens a second one at 0, and that becomes 5.
          if (paramCount_ == 0) paramCount_ = 1;
          params_[paramCount_ - 1] = params_[paramCount_ - 1] * 10 + (b - '0');
        } else if (b == ';') {
          if (paramCount_ == 0) paramCount_ = 1;
          if (paramCount_ < 16) params_[paramCount_++] = 0;
        } else if (b == '?' || b == '>' || b == '!' || b == '=') {
          private_ = true;
        } else if (b >= 0x20 && b <= 0x2f) {
          intermediate_ = true;
        } else if (b >= 0x40 && b <= 0x7e) {
          state_ = ground;
          // Sequences with an intermediate byte, such as the cursor shape one, are read to their
          // end but not carried out.
          if (!intermediate_) csi(static_cast<char>(b), params_, paramCount_, private_);
        }
        continue;
      default: break;
    }
    if (utf8Left_ > 0) {
      // Each continuation byte adds six bits: E2 96 91 goes from 2 to 0x96 to 0x2591, which pcCode
      // maps to 176.
      utf8_ = (utf8_ << 6) | (b & 0x3f);
      if (--utf8Left_ == 0) put(pcCode(utf8_));
      continue;
    }
    if (b == 0x1b) state_ = escape;
    else if (b == '\r') column = 0, pendingWrap_ = false;
    else if (b == '\n') row = std::min(row + 1, screenRows - 1), pendingWrap_ = false;
    else if (b == '\b') column = std::max(0, column - 1), pendingWrap_ = false;
    else if (b == '\t') column = std::min(screenColumns - 1, (column / 8 + 1) * 8), pendingWrap_ = false;
    else if (b >= 0xe0 && b < 0xf0) utf8_ = b & 0x0f, utf8Left_ = 2;
    else if (b >= 0xc0 && b < 0xe0) utf8_ = b & 0x1f, utf8Left_ = 1;
    else if (b >= 32 && b < 127) put(b);
  }
}
