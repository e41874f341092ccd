#include "tests/support/vt_screen.h"

#include <cstdio>

namespace {

// ANSI colour order to PC colour number (the mapping is its own inverse).
constexpr int pcOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool looksAlike(const Cell& shown, const Cell& model) {
  if (shown.background != model.background) return false;
  if (isBlank(model.code)) return isBlank(shown.code);
  return shown.code == model.code && shown.foreground == model.foreground;
}

std::string printableSequence(const std::string& s) {
  std::string out = "ESC";
  for (char c : s) {
    if (c == ' ') out += " SP";
    else out += c;
  }
  return out;
}

}  // namespace

VtScreen::VtScreen() {
  for (auto& row : cells_)
    for (Cell& cell : row) cell = Cell{1, unknownColour, unknownColour};
}

VtScreen::VtScreen(const TerminalDescription& terminal) : VtScreen() {
  colours = terminal.colours;
  backgroundColourErase = terminal.backgroundColourErase;
  utf8 = terminal.utf8;
}

void VtScreen::designate(char set, unsigned char which) {
  bool lines = which == '0';
  if (!lines && which != 'B') fail("unknown character set " + std::string(1, static_cast<char>(which)));
  if (set == '(') g0Lines_ = lines;
  else g1Lines_ = lines;
  lineDrawing = shifted_ ? g1Lines_ : g0Lines_;
}

void VtScreen::fail(const std::string& why) {
  if (errors.size() < 2000) errors += why + "\n";
}

void VtScreen::feed(std::string_view bytes) {
  for (char ch : bytes) {
    auto byte = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::ground:
        if (byte == 0x1B) {
          state_ = State::escape;
        } else if (byte < 0x20 || byte == 0x7F) {
          control(byte);
        } else if (byte < 0x80) {
          printable(byte);
        } else if (!utf8) {
          fail("byte " + std::to_string(byte) + " above 127 outside UTF-8");
        } else if (byte >= 0xC2 && byte <= 0xF4) {
          utf8Left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
          utf8Value_ = byte & (0x3Fu >> utf8Left_);
          state_ = State::utf8;
        } else {
          fail("byte " + std::to_string(byte) + " cannot start a UTF-8 character");
        }
        break;
      case State::utf8:
        if ((byte & 0xC0) != 0x80) {
          fail("broken UTF-8 character");
          state_ = State::ground;
          break;
        }
        utf8Value_ = (utf8Value_ << 6) | (byte & 0x3Fu);
        if (--utf8Left_ > 0) break;
        state_ = State::ground;
        switch (utf8Value_) {
          case 0x2591: printable(176); break;
          case 0x2592: printable(177); break;
          case 0x2588: printable(219); break;
          default: fail("unknown glyph U+" + std::to_string(utf8Value_));
        }
        break;
      case State::escape:
        if (byte == '[') {
          state_ = State::csi;
          sequence_ = "[";
        } else if (byte == '(' || byte == ')') {
          designating_ = static_cast<char>(byte);
          state_ = State::designate;
        } else {
          fail("unknown escape ESC " + std::string(1, ch));
          state_ = State::ground;
        }
        break;
      case State::designate:
        designate(designating_, byte);
        state_ = State::ground;
        break;
      case State::csi:
        if (byte >= 0x40 && byte <= 0x7E) {
          state_ = State::ground;
          sequence(ch);
        } else if (byte >= 0x20 && byte <= 0x3F) {
          sequence_ += ch;
        } else {
          fail("bad byte in control sequence " + printableSequence(sequence_));
          state_ = State::ground;
        }
        break;
    }
  }
}

void VtScreen::control(unsigned char byte) {
  switch (byte) {
    case '\r':
      cursorColumn = 1;
      break;
    case '\n':
      if (cursorRow == 0) fail("line feed with the row unknown");
      else if (cursorRow == screenRows) fail("line feed on row 25 would scroll");
      else ++cursorRow;
      break;
    case '\b':
      moveBy(0, -1);
      break;
    case 0x0E:  // SO
    case 0x0F:  // SI
      shifted_ = byte == 0x0E;
      lineDrawing = shifted_ ? g1Lines_ : g0Lines_;
      break;
    default:
      fail("unknown control byte " + std::to_string(byte));
  }
}

void VtScreen::printable(unsigned char code) {
  if (cursorRow == 0 || cursorColumn == 0) {
    fail("glyph written with the cursor position unknown");
    return;
  }
  if (background == unknownColour || ((!isBlank(code) || reverse) && foreground == unknownColour))
    fail("glyph written in the terminal's default colours");
  if (lineDrawing && code != ' ') {
    switch (code) {
      case 'a': code = 177; break;
      case 'h': code = 176; break;
      case '0': code = 219; break;
      default: fail("'" + std::string(1, static_cast<char>(code)) + "' written in the line-drawing set");
    }
  }
  int shownForeground = foreground;
  if (colours == 8 && bold && foreground != unknownColour) shownForeground += 8;
  Cell& cell = cells_[cursorRow - 1][cursorColumn - 1];
  cell.code = code;
  cell.foreground = static_cast<unsigned char>(reverse ? background : shownForeground);
  cell.background = static_cast<unsigned char>(reverse ? shownForeground : background);
  if (cursorColumn < screenColumns) {
    ++cursorColumn;
  } else {
    if (autowrap) fail("column 80 written with autowrap on");
    // Terminals differ on where the cursor now stands.
    cursorRow = cursorColumn = 0;
  }
}

int VtScreen::parameter(int index, int fallback) const {
  size_t at = 1;
  if (at < sequence_.size() && sequence_[at] == '?') ++at;
  for (int i = 0; i < index; ++i) {
    at = sequence_.find(';', at);
    if (at == std::string::npos) return fallback;
    ++at;
  }
  int value = 0;
  bool any = false;
  while (at < sequence_.size() && sequence_[at] >= '0' && sequence_[at] <= '9') {
    value = value * 10 + (sequence_[at++] - '0');
    any = true;
  }
  return any ? value : fallback;
}

void VtScreen::moveBy(int rows, int columns) {
  if ((rows != 0 && cursorRow == 0) || (columns != 0 && cursorColumn == 0)) {
    fail("relative move with the cursor position unknown");
    return;
  }
  int row = cursorRow + rows;
  int column = cursorColumn + columns;
  if (row < 1 || row > screenRows || column < 1 || column > screenColumns) {
    fail("move past the screen's edge");
    return;
  }
  if (rows != 0) cursorRow = row;
  if (columns != 0) cursorColumn = column;
}

void VtScreen::erase(int fromRow, int fromColumn, int toRow, int toColumn) {
  if (reverse) fail("erase with reverse on");
  if (!backgroundColourErase) {
    // Such a terminal erases in its own colours, whatever is set.
    if (background != unknownColour) fail("erase with a background set on a terminal without bce");
  } else if (background == unknownColour) {
    fail("erase in the terminal's default background");
  }
  int fill = backgroundColourErase ? background : unknownColour;
  for (int r = fromRow; r <= toRow; ++r)
    for (int c = (r == fromRow ? fromColumn : 1); c <= (r == toRow ? toColumn : screenColumns); ++c)
      cells_[r - 1][c - 1] = Cell{' ', static_cast<unsigned char>(foreground),
                                  static_cast<unsigned char>(fill)};
}

void VtScreen::setGraphics() {
  // Walk the parameters; an empty list is SGR 0.
  for (int i = 0;; ++i) {
    int p = parameter(i, i == 0 ? 0 : -1);
    if (p < 0) break;
    if (p == 0) {
      foreground = background = unknownColour;
      bold = reverse = false;
    } else if (p == 7 || p == 27) {
      reverse = p == 7;
    } else if (colours == 8 && (p == 1 || p == 22)) {
      bold = p == 1;
    } else if (p >= 30 && p <= 37) {
      foreground = pcOrder[p - 30];
    } else if (colours == 16 && p >= 90 && p <= 97) {
      foreground = pcOrder[p - 90] + 8;
    } else if (p >= 40 && p <= 47) {
      background = pcOrder[p - 40];
    } else {
      fail("unknown colour parameter " + std::to_string(p));
    }
  }
}

void VtScreen::sequence(char final) {
  std::string body = sequence_.substr(1);
  bool priv = !body.empty() && body[0] == '?';
  bool space = !body.empty() && body.back() == ' ';
  auto known = [&](bool ok) {
    if (!ok) fail("unknown sequence " + printableSequence(sequence_ + final));
    return ok;
  };
  if (priv) {
    int mode = parameter(0, -1);
    if (!known((final == 'h' || final == 'l') && (mode == 25 || mode == 7))) return;
    bool on = final == 'h';
    if (mode == 25) cursorVisible = on;
    else autowrap = on;
    return;
  }
  if (space) {
    if (known(final == 'q')) cursorShape = parameter(0, 0);
    return;
  }
  switch (final) {
    case 'H': {
      int row = parameter(0, 1);
      int column = parameter(1, 1);
      if (row < 1 || row > screenRows || column < 1 || column > screenColumns) {
        fail("cursor placed off the screen");
        return;
      }
      cursorRow = row;
      cursorColumn = column;
      return;
    }
    case 'A': moveBy(-parameter(0, 1), 0); return;
    case 'B': moveBy(parameter(0, 1), 0); return;
    case 'C': moveBy(0, parameter(0, 1)); return;
    case 'D': moveBy(0, -parameter(0, 1)); return;
    case 'G': {
      int column = parameter(0, 1);
      if (column < 1 || column > screenColumns) fail("column off the screen");
      else cursorColumn = column;
      return;
    }
    case 'd': {
      int row = parameter(0, 1);
      if (row < 1 || row > screenRows) fail("row off the screen");
      else cursorRow = row;
      return;
    }
    case 'm': setGraphics(); return;
    case 'J':
      if (known(parameter(0, 0) == 2)) erase(1, 1, screenRows, screenColumns);
      return;
    case 'K':
      if (!known(parameter(0, 0) == 0)) return;
      if (cursorRow == 0 || cursorColumn == 0) fail("erase in line with the cursor position unknown");
      else erase(cursorRow, cursorColumn, cursorRow, screenColumns);
      return;
    default: known(false);
  }
}

bool VtScreen::showsModel(const ScreenModel& model, std::string* difference) const {
  int differences = 0;
  for (int r = 0; r < screenRows; ++r)
    for (int c = 0; c < screenColumns; ++c) {
      const Cell& shown = cells_[r][c];
      const Cell& want = model[r][c];
      if (looksAlike(shown, want)) continue;
      if (difference && ++differences <= 5) {
        char line[120];
        std::snprintf(line, sizeof line, "row %d column %d: shows %d/%d/%d, model %d/%d/%d\n",
                      r + 1, c + 1, shown.code, shown.foreground, shown.background, want.code,
                      want.foreground, want.background);
        *difference += line;
      }
      if (!difference) return false;
    }
  return differences == 0;
}

std::string VtScreen::rowText(int row) const {
  std::string text;
  for (const Cell& cell : cells_[row - 1]) {
    unsigned char code = cell.code;
    if (code == 176) text += '1';
    else if (code == 177) text += '2';
    else if (code == 219) text += '3';
    else if (code >= 32 && code < 127) text += static_cast<char>(code);
    else text += '~';
  }
  return text;
}
