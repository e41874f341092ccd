/*
 * Interprets a byte stream as a terminal would and keeps the resulting grid, cursor and
 * attributes. feed() runs a state machine: ordinary bytes go straight to printable() or control(),
 * while the bytes of a control sequence are gathered until a final byte lets sequence() try its
 * handlers in turn. The decoding state lives in members, so it carries over from one feed() call
 * to the next. Strict reading adds problems to errors and goes on decoding, while lenient reading
 * adapts or skips what it meets. showsModel() then compares the grid with the expected screen.
 */
#include "tests/support/vt_screen.h"

#include <algorithm>
#include <cstdio>

namespace {

// ANSI colour order to PC colour number (the mapping is its own inverse).
constexpr int pcOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool looksAlike(const Cell& shown, const Cell& model) {
  // The background shows behind a blank too, so it has to match in every case; the foreground
  // counts only when the model has a glyph.
  if (shown.background != model.background) return false;
  if (isBlank(model.code)) return isBlank(shown.code);
  return shown.code == model.code && shown.foreground == model.foreground;
}

std::string printableSequence(const std::string& s) {
  std::string out = "ESC";
  for (char c : s) {
    // Makes the space before a final byte visible: "[2 q" comes out as "ESC[2 SPq".
    if (c == ' ') out += " SP";
    else out += c;
  }
  return out;
}

// An xterm 256-colour index as a PC colour; past the sixteen, light grey.
int pcColour(int index) {
  if (index < 8) return pcOrder[index];
  // Index 9, for example, gives 8 + pcOrder[1] = 12.
  return index < 16 ? 8 + pcOrder[index - 8] : 7;
}

}  // namespace

VtScreen::VtScreen() {
  // The unknown background keeps a cell that was never drawn from matching a model cell with a
  // real colour.
  for (auto& row : cells_)
    for (Cell& cell : row) cell = Cell{1, unknownColour, unknownColour};
}

VtScreen::VtScreen(const TerminalDescription& terminal) : VtScreen() {
  terminal_ = terminal;
  colours = terminal.colours;
  backgroundColourErase = terminal.backgroundColourErase;
  utf8 = terminal.utf8;
  autowrap = terminal.autowrapOff.empty();  // else the take-over turns it off
}

// Records an error when the terminal lacks what was sent; true when it has it.
bool VtScreen::lacks(bool has, const char* what) {
  // The result is true only when reading strictly with has false, and callers then skip what was
  // sent. A lenient reader gets false whatever the entry says, so its callers carry on.
  if (!has && !lenient_) fail(std::string(what) + ", which the terminal's entry lacks");
  return !has && !lenient_;
}

VtScreen VtScreen::lenient() {
  VtScreen screen;
  screen.lenient_ = true;
  // The defaults are set along with the current colours because SGR 0 returns to the defaults.
  screen.defaultForeground_ = screen.foreground = 7;
  screen.defaultBackground_ = screen.background = 0;
  screen.cursorRow = screen.cursorColumn = 1;
  for (auto& row : screen.cells_)
    for (Cell& cell : row) cell = Cell{};
  return screen;
}

void VtScreen::designate(char set, unsigned char which) {
  bool lines = which == '0';
  if (!lines && which != 'B') fail("unknown character set " + std::string(1, static_cast<char>(which)));
  if (set == '(') g0Lines_ = lines;
  else g1Lines_ = lines;
  // Designating the set in use takes effect at once; designating the other one shows only after SO
  // or SI selects it.
  lineDrawing = shifted_ ? g1Lines_ : g0Lines_;
}

void VtScreen::fail(const std::string& why) {
  // The limit is tested before appending, so the text can end somewhat above 2000 characters.
  if (!lenient_ && errors.size() < 2000) errors += why + "\n";
}

void VtScreen::feed(std::string_view bytes) {
  for (char ch : bytes) {
    // Where char is signed, bytes above 127 would be negative and fail the range tests without
    // this cast.
    auto byte = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::ground: ground(byte); break;
      case State::utf8: utf8Byte(byte); break;
      case State::escape: escape(byte); break;
      case State::designate:
        designate(designating_, byte);
        state_ = State::ground;
        break;
      case State::csi: csiByte(byte); break;
      case State::string:  // OSC, DCS: up to BEL or the ST's backslash
        if (byte == 0x07 || byte == '\\') state_ = State::ground;
        break;
    }
  }
}

void VtScreen::ground(unsigned char byte) {
  if (byte == 0x1B) {
    state_ = State::escape;
  } else if (byte < 0x20 || byte == 0x7F) {
    control(byte);
  } else if (byte < 0x80) {
    printable(byte);
  } else if (!utf8) {
    fail("byte " + std::to_string(byte) + " above 127 outside UTF-8");
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    // The lead byte tells how many bytes follow and the mask keeps its payload bits. For E2 96 91,
    // two bytes follow and the value starts as 2; the next bytes make it 0x96 and then 0x2591,
    // which prints as block 176.
    utf8Left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    utf8Value_ = byte & (0x3Fu >> utf8Left_);
    state_ = State::utf8;
  } else {
    fail("byte " + std::to_string(byte) + " cannot start a UTF-8 character");
  }
}

void VtScreen::utf8Byte(unsigned char byte) {
  if ((byte & 0xC0) != 0x80) {
    fail("broken UTF-8 character");
    state_ = State::ground;
    return;
  }
  utf8Value_ = (utf8Value_ << 6) | (byte & 0x3Fu);
  if (--utf8Left_ > 0) return;
  state_ = State::ground;
  switch (utf8Value_) {
    case 0x2591: printable(176); break;
    case 0x2592: printable(177); break;
    case 0x2588: printable(219); break;
    default:
      fail("unknown glyph U+" + std::to_string(utf8Value_));
      if (lenient_) printable(utf8Value_ < 127 ? static_cast<unsigned char>(utf8Value_) : '?');
  }
}

void VtScreen::escape(unsigned char byte) {
  // Ground is the default outcome; the branches that need more bytes set another state.
  state_ = State::ground;
  if (byte == '[') {
    state_ = State::csi;
    // The bracket stays at index 0, which is why parameter() starts at 1 and sequence() cuts off
    // one character.
    sequence_ = "[";
  } else if (byte == '(' || byte == ')') {
    designating_ = static_cast<char>(byte);
    state_ = State::designate;
  } else if (lenient_ && (byte == ']' || byte == 'P')) {
    state_ = State::string;
  } else if (lenient_ && byte == '7') {
    savedRow_ = cursorRow, savedColumn_ = cursorColumn;
  } else if (lenient_ && byte == '8') {
    moveTo(savedRow_, savedColumn_);
  } else {
    fail("unknown escape ESC " + std::string(1, static_cast<char>(byte)));
  }
}

void VtScreen::csiByte(unsigned char byte) {
  // Bytes from '@' to '~' end the sequence, and those from space to '?' are collected as its
  // parameters and intermediates.
  if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::ground;
    sequence(static_cast<char>(byte));
  } else if (byte >= 0x20 && byte <= 0x3F) {
    sequence_ += static_cast<char>(byte);
  } else {
    fail("bad byte in control sequence " + printableSequence(sequence_));
    state_ = State::ground;
  }
}

void VtScreen::control(unsigned char byte) {
  // A control byte cancels a waiting wrap, so a full row followed by CR LF moves down one row
  // instead of two.
  pendingWrap_ = false;
  switch (byte) {
    case '\r':
      if (lacks(terminal_.carriageReturn, "CR")) break;
      // Makes an unknown column known again, but leaves an unknown row unknown.
      cursorColumn = 1;
      break;
    case '\n':
      if (lacks(terminal_.lineFeed, "LF")) break;
      if (cursorRow == 0) fail("line feed with the row unknown");
      else if (cursorRow == screenRows) fail("line feed on row 25 would scroll");
      else ++cursorRow;
      break;
    case '\b':
      if (!lacks(terminal_.backspace, "BS")) moveBy(0, -1);
      break;
    case 0x0E:  // SO
    case 0x0F:  // SI
      shifted_ = byte == 0x0E;
      lineDrawing = shifted_ ? g1Lines_ : g0Lines_;
      break;
    case '\t':
      // Goes to the next stop at 9, 17 and so on: column 10 gives 9 / 8 * 8 + 9 = 17. From column
      // 80 the sum is 81, which the minimum brings back to 80.
      if (lenient_) cursorColumn = std::min(screenColumns, (cursorColumn - 1) / 8 * 8 + 9);
      else fail("unknown control byte 9");
      break;
    default:
      fail("unknown control byte " + std::to_string(byte));
  }
}

void VtScreen::wrapIfPending() {
  if (!pendingWrap_) return;
  pendingWrap_ = false;
  cursorColumn = 1;
  // On the last row the cursor only returns to column 1, and later glyphs overwrite that row.
  if (cursorRow < screenRows) ++cursorRow;
}

unsigned char VtScreen::shownBackground(int colour) const {
  // A lenient reader keeps backgrounds as the model does, modulo 8.
  bool known = colour != unknownColour;
  // Colour 12 becomes 4. The unknown marker must be left out, since 255 % 8 would turn it into the
  // real colour 7.
  return static_cast<unsigned char>(lenient_ && known ? colour % 8 : colour);
}

void VtScreen::printable(unsigned char code) {
  wrapIfPending();
  if (cursorRow == 0 || cursorColumn == 0) {
    fail("glyph written with the cursor position unknown");
    return;
  }
  // The foreground of a blank shows only when reverse makes it the background, so only then must
  // it be known. The cell is still written after the error.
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
  // Bold turns foreground 4 into 12. An unknown foreground is left alone, because 255 + 8 would be
  // cut to 7 when stored in the cell.
  if (colours == 8 && bold && foreground != unknownColour) shownForeground += 8;
  Cell& cell = cells_[cursorRow - 1][cursorColumn - 1];
  cell.code = last_ = code;
  cell.foreground = static_cast<unsigned char>(reverse ? shownBackground(background) : shownForeground);
  // The bold shift has to come before this swap, so that a reversed cell gets the bright colour as
  // its background.
  cell.background = reverse ? shownBackground(shownForeground) : shownBackground(background);
  if (cursorColumn < screenColumns) {
    ++cursorColumn;
  } else if (lenient_) {
    pendingWrap_ = true;
  } else {
    // Without a string to turn autowrap off, writing column 80 is no error, but the position is
    // lost all the same and must be set anew before the next glyph.
    if (autowrap && !terminal_.autowrapOff.empty()) fail("column 80 written with autowrap on");
    // Terminals differ on where the cursor now stands.
    cursorRow = cursorColumn = 0;
  }
}

// Parameters count from 0, after any private prefix. A missing or empty one gives the fallback,
// while a written 0 is returned as 0: in "[5;;3", index 0 is 5, index 1 the fallback and index 2
// is 3.
int VtScreen::parameter(int index, int fallback) const {
  size_t at = 1;
  if (at < sequence_.size() && (sequence_[at] == '?' || (lenient_ && sequence_[at] >= '<')))
    ++at;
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
  // Five columns right from column 78 ends at 80 when lenient; when strict it is an error and the
  // cursor stays at 78.
  if (lenient_) {
    row = std::clamp(row, 1, screenRows);
    column = std::clamp(column, 1, screenColumns);
  } else if (row < 1 || row > screenRows || column < 1 || column > screenColumns) {
    fail("move past the screen's edge");
    return;
  }
  if (rows != 0) cursorRow = row;
  if (columns != 0) cursorColumn = column;
}

void VtScreen::moveTo(int row, int column) {
  if (lenient_) {
    row = std::clamp(row, 1, screenRows);
    column = std::clamp(column, 1, screenColumns);
  }
  if (row < 1 || row > screenRows || column < 1 || column > screenColumns) {
    fail("cursor placed off the screen");
    return;
  }
  // Needs no earlier position, so it also recovers from an unknown one.
  cursorRow = row;
  cursorColumn = column;
}

void VtScreen::erase(int fromRow, int fromColumn, int toRow, int toColumn) {
  if (reverse) fail("erase with reverse on");
  if (!backgroundColourErase) {
    // Such a terminal erases in its own colours, whatever is set.
    if (background != unknownColour) fail("erase with a background set on a terminal without bce");
  } else if (background == unknownColour) {
    fail("erase in the terminal's default background");
  }
  // Without bce a strict screen fills with the unknown colour, so erased cells match no real
  // background until they are drawn over.
  int fill = backgroundColourErase ? background : defaultBackground_;
  // The area runs in reading order: from (3, 10) to (5, 20) it takes row 3 from column 10, all of
  // row 4, and row 5 up to column 20.
  for (int r = fromRow; r <= toRow; ++r)
    for (int c = (r == fromRow ? fromColumn : 1); c <= (r == toRow ? toColumn : screenColumns); ++c)
      cells_[r - 1][c - 1] = Cell{' ', static_cast<unsigned char>(foreground), shownBackground(fill)};
}

// What a lenient reader makes of colour parameters the game never sends;
// index moves on past the colour of a 38;5;n or 48;5;n.
bool VtScreen::lenientGraphics(int p, int& index) {
  if (!lenient_) return false;
  if (p == 39) foreground = defaultForeground_;
  else if (p == 49) background = defaultBackground_;
  else if (p >= 90 && p <= 97) foreground = pcOrder[p - 90] + 8;
  else if (p >= 100 && p <= 107) background = pcOrder[p - 100];
  else if ((p == 38 || p == 48) && parameter(index + 1, -1) == 5) {
    (p == 38 ? foreground : background) = pcColour(parameter(index + 2, 7));
    // Otherwise setGraphics() would read the remaining numbers as attributes of their own, and
    // 38;5;7 would switch reverse on.
    index += 2;
  }
  return true;  // anything else (bold, underline) shows nothing here
}

void VtScreen::setGraphics() {
  // Walk the parameters; an empty list is SGR 0.
  for (int i = 0;; ++i) {
    // The differing fallbacks make a bare ESC [ m a reset, while a later missing or empty
    // parameter gives -1 and ends the walk.
    int p = parameter(i, i == 0 ? 0 : -1);
    if (p < 0) break;
    if (p == 0) {
      foreground = defaultForeground_;
      background = defaultBackground_;
      bold = reverse = false;
    } else if (p == 7 || p == 27) {
      if (p == 27 && lacks(terminal_.reverseOffAlone, "SGR 27")) continue;
      reverse = p == 7;
    } else if (colours == 8 && (p == 1 || p == 22)) {
      // Bold is tracked only with 8 colours. With 16, a strict reader reports SGR 1 and 22 as
      // unknown parameters.
      if (lacks(p == 1 ? terminal_.bold : terminal_.boldOffAlone, p == 1 ? "SGR 1" : "SGR 22"))
        continue;
      bold = p == 1;
    } else if (p >= 30 && p <= 37) {
      foreground = pcOrder[p - 30];
    } else if (colours == 16 && p >= 90 && p <= 97) {
      foreground = pcOrder[p - 90] + 8;
    } else if (p >= 40 && p <= 47) {
      background = pcOrder[p - 40];
    } else if (!lenientGraphics(p, i)) {
      fail("unknown colour parameter " + std::to_string(p));
    }
  }
}

void VtScreen::privateMode(char final) {
  int mode = parameter(0, -1);
  bool known = (final == 'h' || final == 'l') && (mode == 25 || mode == 7);
  if (!known) {
    fail("unknown sequence " + printableSequence(sequence_ + final));
    return;
  }
  bool on = final == 'h';
  // The string that hides the cursor decides for both directions, and the one that turns autowrap
  // off does the same for its mode.
  if (mode == 25 && lacks(terminal_.hideCursor.view() == "\x1b[?25l", "DECTCEM")) return;
  if (mode == 7 && lacks(terminal_.autowrapOff.view() == "\x1b[?7l", "DECAWM")) return;
  if (mode == 25) cursorVisible = on;
  else autowrap = on;
}

// A move the description has, with every number where it wants them.
bool VtScreen::movesAsTheEntrySays(char final) {
  const TerminalDescription& t = terminal_;
  bool has = final == 'H' || (final == 'A' && t.cursorUp) || (final == 'B' && t.cursorDown) ||
             (final == 'C' && t.cursorRight) || (final == 'D' && t.cursorLeft) ||
             (final == 'G' && t.columnAddress) || (final == 'd' && t.rowAddress);
  if (lacks(has, ("CSI " + std::string(1, final)).c_str())) return false;
  // CUP needs both row and column; the other moves have a single number.
  bool allNumbers = parameter(0, -1) >= 0 && (final != 'H' || parameter(1, -1) >= 0);
  // A bare ESC [ H is accepted even where numbers are required, provided the terminal's own clear
  // string begins with it.
  bool home = final == 'H' && sequence_ == "[" && t.clearScreen.view().starts_with("\x1b[H");
  return !lacks(t.defaultsLeftOut || allNumbers || home, "a number left out");
}

bool VtScreen::placeCursor(char final) {
  if (std::string_view("HABCDGd").find(final) == std::string_view::npos) return false;
  // True means the sequence was dealt with, not that the cursor moved. The error is already
  // recorded, and returning false would make sequence() report the same bytes again.
  if (!lenient_ && !movesAsTheEntrySays(final)) return true;
  switch (final) {
    case 'H': moveTo(parameter(0, 1), parameter(1, 1)); return true;
    case 'A': moveBy(-parameter(0, 1), 0); return true;
    case 'B': moveBy(parameter(0, 1), 0); return true;
    case 'C': moveBy(0, parameter(0, 1)); return true;
    case 'D': moveBy(0, -parameter(0, 1)); return true;
    case 'G': {
      int column = lenient_ ? std::clamp(parameter(0, 1), 1, screenColumns) : parameter(0, 1);
      if (column < 1 || column > screenColumns) fail("column off the screen");
      else cursorColumn = column;
      return true;
    }
    case 'd': {
      int row = lenient_ ? std::clamp(parameter(0, 1), 1, screenRows) : parameter(0, 1);
      if (row < 1 || row > screenRows) fail("row off the screen");
      else cursorRow = row;
      return true;
    }
    default: return false;
  }
}

bool VtScreen::eraseOrRepeat(char final) {
  int mode = parameter(0, 0);
  // ED 2 where the terminal erases so, else the ED 0 of its clear.
  bool clearsBelow = terminal_.clearScreen.view().find("\x1b[J") != std::string_view::npos;
  // A mode that is not allowed makes this method return false, and sequence() then reports it as
  // unknown. In strict reading, K is taken only with mode 0.
  bool allowed = lenient_ || (final == 'J' ? (terminal_.eraseAll ? mode == 2 : mode == 0 && clearsBelow)
                                           : mode == 0);
  if (final == 'J' && allowed) {
    if (mode == 0) erase(cursorRow, cursorColumn, screenRows, screenColumns);
    else if (mode == 1) erase(1, 1, cursorRow, cursorColumn);
    else erase(1, 1, screenRows, screenColumns);
    return true;
  }
  if (final == 'K' && allowed) {
    // Mode 0 erases from the cursor to the end of the row, mode 1 from the start through the
    // cursor, and any other mode the whole row.
    if (cursorRow == 0 || cursorColumn == 0) fail("erase in line with the cursor position unknown");
    else erase(cursorRow, mode == 0 ? cursorColumn : 1, cursorRow,
               mode == 1 ? cursorColumn : screenColumns);
    return true;
  }
  return false;
}

// Sequences only other programs send: other spellings of moves, erasing
// and repeating characters, saving the cursor, and modes with nothing to show.
bool VtScreen::lenientSequence(char final) {
  // In strict reading this false is what makes sequence() record an unknown sequence.
  if (!lenient_) return false;
  int count = parameter(0, 1);
  switch (final) {
    case 'f': return placeCursor('H');
    case '`': return placeCursor('G');
    case 'E': moveBy(count, 0); cursorColumn = 1; return true;
    case 'F': moveBy(-count, 0); cursorColumn = 1; return true;
    case 'X':
      for (int c = cursorColumn; c < cursorColumn + count && c <= screenColumns; ++c)
        cells_[cursorRow - 1][c - 1] = Cell{' ', static_cast<unsigned char>(foreground),
                                            shownBackground(background)};
      return true;
    case 'b':
      // Going through printable() gives repeated glyphs the current colours and the usual
      // wrapping.
      for (int i = 0; i < count; ++i) printable(last_);
      return true;
    case 's': savedRow_ = cursorRow, savedColumn_ = cursorColumn; return true;
    case 'u': moveTo(savedRow_, savedColumn_); return true;
    default: return true;  // scroll regions, window operations, modes
  }
}

void VtScreen::sequence(char final) {
  std::string body = sequence_.substr(1);
  bool priv = !body.empty() && (body[0] == '?' || (lenient_ && body[0] >= '<'));
  bool intermediate = !body.empty() && body.back() >= 0x20 && body.back() <= 0x2F;
  // A colour change between column 80 and the next glyph must not cancel the waiting wrap; other
  // sequences do.
  if (final != 'm') pendingWrap_ = false;
  // Of the private modes, a lenient reader passes on only cursor visibility, mode 25.
  if (priv && lenient_ && !(body[0] == '?' && parameter(0, -1) == 25)) return;
  if (priv) return privateMode(final);
  if (intermediate && body.back() == ' ' && final == 'q') {
    cursorShape = parameter(0, 0);
    return;
  }
  if (intermediate && lenient_) return;
  if (!intermediate && final == 't' && parameter(0, 0) == 8) {
    // ESC [ 8 ; 25 ; 80 t records 25 rows and 80 columns; the grid keeps its size.
    askedRows = parameter(1, 0);
    askedColumns = parameter(2, 0);
    return;
  }
  // Each handler returns whether it took the sequence, so the first match wins. lenientSequence()
  // has to be tried last, because a lenient reader accepts whatever reaches it.
  if (!intermediate && (placeCursor(final) || eraseOrRepeat(final))) return;
  if (!intermediate && final == 'm') return setGraphics();
  if (intermediate || !lenientSequence(final))
    fail("unknown sequence " + printableSequence(sequence_ + final));
}

bool VtScreen::showsModel(const ScreenModel& model, std::string* difference) const {
  int differences = 0;
  for (int r = 0; r < screenRows; ++r)
    for (int c = 0; c < screenColumns; ++c) {
      const Cell& shown = cells_[r][c];
      const Cell& want = model[r][c];
      if (looksAlike(shown, want)) continue;
      // The count goes on past five, but only the first five are described. The text is appended,
      // so whatever the caller's string already holds stays in front.
      if (difference && ++differences <= 5) {
        char line[120];
        std::snprintf(line, sizeof line, "row %d column %d: shows %d/%d/%d, model %d/%d/%d\n",
                      r + 1, c + 1, shown.code, shown.foreground, shown.background, want.code,
                      want.foreground, want.background);
        *difference += line;
      }
      // Nobody wants the details, so the first mismatch settles the answer.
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
