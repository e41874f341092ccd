// The renderer: diffs the screen model against a front buffer of what the
// terminal shows and sends the fewest bytes that make the two equal.
//
// Every escape sequence the program sends (renderer and terminal device):
//   ESC [ ? 7 l          autowrap off (start, and again after a stop)
//   ESC [ ? 7 h          autowrap on (end)
//   ESC [ ? 25 l         hide the cursor (start; and when the game hides it)
//   ESC [ ? 25 h         show the cursor (when the game shows it; end)
//   ESC [ 4 SP q         steady underline cursor, sent each time it is shown
//   ESC [ 0 SP q         the terminal's own cursor shape (end)
//   ESC [ 0 m            the terminal's own colours (end only)
//   ESC [ f ; b m        foreground f (30..37, 90..97) and background b (40..47)
//   ESC [ f m, ESC [ b m only the half that changed
//   ESC [ 2 J            erase the whole screen in the current background
//   ESC [ K              erase to the end of the line in the current background
//   ESC [ r ; c H        cursor to row r, column c; ESC [ r H for column 1,
//                        ESC [ H for row 1, column 1
//   ESC [ n A / B        cursor up / down n rows (n left out when 1)
//   ESC [ n C / D        cursor right / left n columns (n left out when 1)
//   ESC [ c G            cursor to column c (c left out when 1)
//   ESC [ r d            cursor to row r (r left out when 1)
//   CR, LF, BS           column 1; down one row (never from row 25, so it
//                        cannot scroll); left one column
//   UTF-8 glyphs         32..126 as ASCII, the shade and block characters as
//                        U+2591, U+2592, U+2588, other PC codes as their
//                        code page 437 glyphs
//
// The terminal runs with autowrap off, so writing column 80 never wraps or
// scrolls; where the cursor then stands differs between terminals, so the
// next move after it is absolute.
//
// Upper bound of one render (why maxRenderBytes is enough). The costliest
// render is a full repaint where every cell needs its own move and colours:
//   start:     background (5) + erase screen (4)                     =      9
//   per cell:  a move (at most a full ESC [ 25 ; 80 H, 8) or the unchanged
//              gap written again (chosen only when cheaper than move and
//              colours, so at most 8 + 8) + colours (8) + glyph (3)  <=    19
//              2,000 cells                                           <= 38,000
//   per row:   an erase to the end of the line, with its move (8),
//              background (5) and ESC [ K (3)                        <=    16
//              25 rows                                               <=   400
//   end:       cursor move (8) + cursor shape (5) + show (6)         =     19
// in all at most 38,428 bytes, well below 65,536. After a clear the erased
// variant is kept only when it is the smaller, so the same bound holds.
#include "console/renderer.h"

#include "console/cp437.h"

#include <cstring>

namespace {

// PC colour number 0..7 to its place in the ANSI order.
constexpr int ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A gap longer than this is never cheaper to write than to move over: a
// move costs at most 8 bytes and a colour change at most 8.
constexpr int longestGap = 16;

// Room for one row drawn in its costliest way (see the bound above).
constexpr int rowBytes = 2048;

bool isBlank(unsigned char code) { return code == ' ' || code == 0; }

// A blank shows no foreground, so two blanks of one background look alike.
bool sameLook(const Cell& a, const Cell& b) {
  if (a.background != b.background) return false;
  if (isBlank(a.code)) return isBlank(b.code);
  return a.code == b.code && a.foreground == b.foreground;
}

// UTF-8 for a PC character code: ASCII as itself, the rest through the code
// page 437 table (every code there lies in the BMP, so at most 3 bytes).
int putGlyph(unsigned char code, char* out) {
  if (code == 0) {
    out[0] = ' ';
    return 1;
  }
  if (code >= 32 && code < 127) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  return encodeUtf8(cp437ToUnicode(code), out);
}

// A short sequence built on the stack.
struct Bytes {
  char data[40];
  int length = 0;

  void add(char c) { data[length++] = c; }
  void add(const char* text) {
    while (*text) add(*text++);
  }
  void add(const Bytes& more) {
    std::memcpy(data + length, more.data, static_cast<size_t>(more.length));
    length += more.length;
  }
  void number(int n) {
    if (n >= 10) number(n / 10);
    add(static_cast<char>('0' + n % 10));
  }
  void repeat(char c, int count) {
    for (int i = 0; i < count; ++i) add(c);
  }
  // ESC [ n final, with n left out when it is the default 1.
  void csi(int n, char final) {
    add("\x1b[");
    if (n != 1) number(n);
    add(final);
  }
};

// What the terminal's cursor and colours are; 0 or -1 when unknown.
struct Pen {
  int row = 0;          // 1..25
  int column = 0;       // 1..80
  int foreground = -1;  // PC 0..15
  int background = -1;  // PC 0..7
};

void keepShorter(Bytes& best, const Bytes& candidate) {
  if (candidate.length < best.length) best = candidate;
}

Bytes absoluteMove(int row, int column) {
  Bytes b;
  b.add("\x1b[");
  if (row != 1 || column != 1) b.number(row);
  if (column != 1) {
    b.add(';');
    b.number(column);
  }
  b.add('H');
  return b;
}

Bytes verticalMove(int from, int to) {
  Bytes best;
  if (from == to) return best;
  best.csi(to, 'd');
  Bytes relative;
  relative.csi(to > from ? to - from : from - to, to > from ? 'B' : 'A');
  keepShorter(best, relative);
  if (to > from && to - from < best.length) {
    best = Bytes{};
    best.repeat('\n', to - from);
  }
  return best;
}

Bytes horizontalMove(int from, int to) {
  Bytes best;
  if (from == to) return best;
  best.csi(to, 'G');
  Bytes candidate;
  candidate.add('\r');
  if (to != 1) candidate.csi(to - 1, 'C');
  keepShorter(best, candidate);
  candidate = Bytes{};
  candidate.csi(to > from ? to - from : from - to, to > from ? 'C' : 'D');
  keepShorter(best, candidate);
  if (to < from && from - to < best.length) {
    best = Bytes{};
    best.repeat('\b', from - to);
  }
  return best;
}

// The cheapest way from the pen's position to (row, column).
Bytes cursorMove(const Pen& pen, int row, int column) {
  if (pen.row == 0 || pen.column == 0) return absoluteMove(row, column);
  if (pen.row == row && pen.column == column) return Bytes{};
  Bytes relative = verticalMove(pen.row, row);
  relative.add(horizontalMove(pen.column, column));
  Bytes best = absoluteMove(row, column);
  keepShorter(best, relative);
  return best;
}

int foregroundCode(int pc) { return pc < 8 ? 30 + ansiOrder[pc] : 90 + ansiOrder[pc - 8]; }

// The colour change that cell needs, only the half that differs.
Bytes colourChange(const Pen& pen, const Cell& cell) {
  bool foreground = !isBlank(cell.code) && pen.foreground != cell.foreground;
  bool background = pen.background != cell.background;
  Bytes b;
  if (!foreground && !background) return b;
  b.add("\x1b[");
  if (foreground) b.number(foregroundCode(cell.foreground));
  if (foreground && background) b.add(';');
  if (background) b.number(40 + ansiOrder[cell.background & 7]);
  b.add('m');
  return b;
}

void takeColours(Pen& pen, const Cell& cell) {
  if (!isBlank(cell.code)) pen.foreground = cell.foreground;
  pen.background = cell.background;
}

Cell blankOf(int background) {
  return Cell{' ', 7, static_cast<unsigned char>(background)};
}

// Appends sequences to a buffer while following what they do to the pen.
class Encoder {
 public:
  Encoder(char* out, const Pen& pen) : out_(out), pen_(pen) {}

  long length() const { return length_; }
  const Pen& pen() const { return pen_; }

  void append(const Bytes& b) {
    std::memcpy(out_ + length_, b.data, static_cast<size_t>(b.length));
    length_ += b.length;
  }
  void append(const Encoder& other) {
    std::memcpy(out_ + length_, other.out_, static_cast<size_t>(other.length_));
    length_ += other.length_;
    pen_ = other.pen_;
  }

  void moveTo(int row, int column) {
    append(cursorMove(pen_, row, column));
    pen_.row = row;
    pen_.column = column;
  }

  void colours(const Cell& cell) {
    append(colourChange(pen_, cell));
    takeColours(pen_, cell);
  }

  // Writes cell at the pen's position; after column 80 the position is unknown.
  void cell(const Cell& cell) {
    colours(cell);
    length_ += putGlyph(cell.code, out_ + length_);
    if (++pen_.column > modelColumns) pen_.row = pen_.column = 0;
  }

  void eraseScreen(int background) {
    colours(blankOf(background));
    append(text("\x1b[2J"));
  }

  void eraseLine(int background) {
    colours(blankOf(background));
    append(text("\x1b[K"));
  }

  static Bytes text(const char* s) {
    Bytes b;
    b.add(s);
    return b;
  }

 private:
  char* out_;
  long length_ = 0;
  Pen pen_;
};

// Brings the pen to (row, column) of the row want: by a move, or by writing
// the unchanged cells in between again when that is cheaper, counting the
// colours next (the cell to be written there, or none) then needs.
// No move to the right along a row is shorter than ESC [ C.
constexpr long shortestRightMove = 3;

void reach(Encoder& e, const Cell* want, int row, int column, const Cell* next) {
  const Pen& pen = e.pen();
  bool known = pen.row != 0 && pen.column != 0;
  if (known && pen.row == row && pen.column == column) return;
  int gap = column - pen.column;
  if (known && pen.row == row && gap > 0 && gap <= longestGap) {
    char buffer[longestGap * 12];
    Encoder trial(buffer, pen);
    for (int c = pen.column; c < column; ++c) trial.cell(want[c - 1]);
    long viaGap = trial.length();
    long colourAfterMove = next ? colourChange(pen, *next).length : 0;
    if (next) viaGap += colourChange(trial.pen(), *next).length;
    // Cheaper than any move: no need to price the moves (the common case of
    // one unchanged blank between two letters).
    if (viaGap < shortestRightMove + colourAfterMove ||
        viaGap < cursorMove(pen, row, column).length + colourAfterMove) {
      e.append(trial);
      return;
    }
  }
  e.moveTo(row, column);
}

// Draws the cells of row (1..25) in columns from..to-1 (0-based) where want
// differs from shown.
void drawDiffs(Encoder& e, const Cell* want, const Cell* shown, int row, int from, int to) {
  for (int c = from; c < to; ++c) {
    if (sameLook(want[c], shown[c])) continue;
    reach(e, want, row, c + 1, &want[c]);
    e.cell(want[c]);
  }
}

// First column (0-based) of the row's blank tail in one background; 80 when
// the last cell is not blank.
int blankTailStart(const Cell* want) {
  int start = modelColumns;
  while (start > 0 && isBlank(want[start - 1].code) &&
         want[start - 1].background == want[modelColumns - 1].background)
    --start;
  return start;
}

// Draws one row: cell by cell, or with its blank tail erased to the end of
// the line when that comes out shorter.
bool rowLooksSame(const Cell* want, const Cell* shown) {
  if (std::memcmp(want, shown, sizeof(Cell) * modelColumns) == 0) return true;
  for (int c = 0; c < modelColumns; ++c)
    if (!sameLook(want[c], shown[c])) return false;
  return true;
}

void drawRow(Encoder& e, const Cell* want, const Cell* shown, int row) {
  // Most rows of most flushes have not changed at all.
  if (rowLooksSame(want, shown)) return;
  int tail = blankTailStart(want);
  int eraseFrom = tail;
  while (eraseFrom < modelColumns && sameLook(want[eraseFrom], shown[eraseFrom])) ++eraseFrom;

  char plainBuffer[rowBytes];
  Encoder plain(plainBuffer, e.pen());
  drawDiffs(plain, want, shown, row, 0, modelColumns);
  if (eraseFrom < modelColumns) {
    char erasedBuffer[rowBytes];
    Encoder erased(erasedBuffer, e.pen());
    drawDiffs(erased, want, shown, row, 0, eraseFrom);
    Cell blank = blankOf(want[modelColumns - 1].background);
    reach(erased, want, row, eraseFrom + 1, &blank);
    erased.eraseLine(blank.background);
    if (erased.length() < plain.length()) {
      e.append(erased);
      return;
    }
  }
  e.append(plain);
}

void drawScreen(Encoder& e, const ScreenModel& want, const ScreenModel& shown) {
  for (int r = 0; r < modelRows; ++r) drawRow(e, want[r], shown[r], r + 1);
}

// The picture the terminal shows after erasing in a background.
ScreenModel erasedPicture;

void eraseAndDraw(Encoder& e, const ScreenModel& want, int background) {
  e.eraseScreen(background);
  for (auto& row : erasedPicture)
    for (Cell& cell : row) cell = blankOf(background);
  drawScreen(e, want, erasedPicture);
}

// The background most blank cells have (of all cells when none is blank).
int commonBlankBackground(const ScreenModel& model) {
  int blanks[8] = {};
  int all[8] = {};
  for (const auto& row : model)
    for (const Cell& cell : row) {
      ++all[cell.background & 7];
      if (isBlank(cell.code)) ++blanks[cell.background & 7];
    }
  const int* counts = blanks;
  int best = 0;
  for (int b = 0; b < 8; ++b)
    if (blanks[b] > blanks[best]) best = b;
  if (blanks[best] == 0) counts = all;
  for (int b = 0; b < 8; ++b)
    if (counts[b] > counts[best]) best = b;
  return best;
}

char erasedOutput[Renderer::maxRenderBytes];

}  // namespace

void Renderer::invalidate() {
  frontValid_ = false;
  cursorRow_ = cursorColumn_ = 0;
  cursorShown_ = -1;
  foreground_ = background_ = -1;
  cleared_ = false;
}

void Renderer::noteClear(Cell blank) {
  cleared_ = true;
  clearCell_ = blank;
}

long Renderer::render(const ScreenModel& model, int cursorRow, int cursorColumn,
                      bool cursorShown, char* out) {
  Pen start{cursorRow_, cursorColumn_, foreground_, background_};
  Encoder e(out, start);
  if (!frontValid_) {
    eraseAndDraw(e, model, commonBlankBackground(model));
  } else {
    drawScreen(e, model, front_);
    if (cleared_) {
      Encoder erased(erasedOutput, start);
      eraseAndDraw(erased, model, clearCell_.background);
      if (erased.length() < e.length()) {
        e = Encoder(out, start);
        e.append(erased);
      }
    }
  }

  reach(e, model[cursorRow - 1], cursorRow, cursorColumn, nullptr);
  if (int(cursorShown) != cursorShown_) {
    if (cursorShown && cursorShape_) e.append(Encoder::text("\x1b[4 q"));
    e.append(Encoder::text(cursorShown ? "\x1b[?25h" : "\x1b[?25l"));
    cursorShown_ = cursorShown;
  }

  std::memcpy(front_, model, sizeof front_);
  frontValid_ = true;
  cleared_ = false;
  cursorRow_ = e.pen().row;
  cursorColumn_ = e.pen().column;
  foreground_ = e.pen().foreground;
  background_ = e.pen().background;
  return e.length();
}
