// The renderer: diffs the screen model against a front buffer of what the
// terminal shows and sends the fewest bytes that make the two equal. Every
// byte it sends comes from its Encoder (encoder.h lists them all).
//
// The terminal runs with autowrap off, so writing column 80 never wraps or
// scrolls (a terminal that cannot turn it off, such as Emacs' term, waits
// there for the next character instead: xenl); where the cursor then
// stands differs between terminals, so the next move after it is absolute.
//
// Where the terminal does not erase in colour (no bce), nothing is erased:
// every cell that must change is written, blanks too.
//
// Upper bound of one render (why maxRenderBytes is enough), for control
// strings (Ss, smacs, rmacs) of at most 8 bytes. The costliest render is a
// full repaint where every cell needs its own move and colours:
//   start:     background (5) + erase screen (4)                     =      9
//   per cell:  a move (at most a full ESC [ 25 ; 80 H, 8) and colours
//              (at most 14: bold, reverse, foreground, background), or
//              the unchanged gap written again (chosen only when cheaper
//              than those two), + glyph (at most 8 + 1)              <=    31
//              2,000 cells                                           <= 62,000
//   per row:   an erase to the end of the line, with its move (8),
//              background (5) and ESC [ K (3)                        <=    16
//              25 rows                                               <=   400
//   end:       rmacs (8) + cursor move (8) + shape (8) + show (6)    =     30
// in all at most 62,439 bytes, below 65,536 (with 16 colours in UTF-8, the
// usual case, per cell at most 19 and in all 38,439). After a clear the
// erased variant is kept only when it is the smaller, so the same bound
// holds. Longer control strings are cut at the buffer's end, never past it.
#include "console/renderer.h"

#include <cstring>

namespace {

// Room for one row drawn in its costliest way (see the bound above), and
// for the longest gap written again.
constexpr int rowBytes = 4096;
constexpr int longestGapBytes = 2048;

// A blank shows no foreground, so two blanks of one background look alike.
bool sameLook(const Cell& a, const Cell& b) {
  if (a.background != b.background) return false;
  if (isBlank(a.code)) return isBlank(b.code);
  return a.code == b.code && a.foreground == b.foreground;
}

// What a terminal shows before anything is known of it: no cell looks like
// any cell of a model.
constexpr Cell unknownCell{1, 255, 255};

// Appends the encoder's sequences to a buffer while following what they do
// to the pen.
class Output {
 public:
  Output(const Encoder& encoder, std::span<char> out, const Pen& pen)
      : encoder_(&encoder), sink_(out), pen_(pen) {}

  const Encoder& encoder() const { return *encoder_; }
  long length() const { return sink_.length(); }
  bool overflowed() const { return cut_ || sink_.overflowed(); }
  const Pen& pen() const { return pen_; }

  void append(const Sequence& s) { sink_.add(s); }
  void append(const Output& other) {
    sink_.add(std::string_view(other.sink_.bytes().data(), other.sink_.bytes().size()));
    cut_ = cut_ || other.overflowed();
    pen_ = other.pen_;
  }

  void moveTo(int row, int column) {
    append(encoder_->move(pen_, row, column));
    pen_.row = row;
    pen_.column = column;
  }
  void cell(const Cell& cell) { encoder_->cell(sink_, pen_, cell); }
  void eraseScreen(int background) { encoder_->eraseScreen(sink_, pen_, background); }
  void eraseLine(int background) { encoder_->eraseLine(sink_, pen_, background); }
  void endLineDrawing() { encoder_->endLineDrawing(sink_, pen_); }
  void cursorVisibility(bool shown) { encoder_->cursorVisibility(sink_, shown); }

 private:
  const Encoder* encoder_;
  ByteSink sink_;
  Pen pen_;
  bool cut_ = false;
};

// The colour change cell would need from pen, without sending it.
long colourCost(const Encoder& encoder, Pen pen, const Cell& cell) {
  return encoder.colours(pen, cell).length;
}

// No move to the right along a row is shorter than ESC [ C.
constexpr long shortestRightMove = 3;

// Brings the pen to (row, column) of the row want: by a move, or by writing
// the unchanged cells in between again when that is cheaper, counting the
// colours next (the cell to be written there, or none) then needs.
void reach(Output& e, const Cell* want, int row, int column, const Cell* next) {
  const Encoder& encoder = e.encoder();
  const Pen& pen = e.pen();
  bool known = pen.row != 0 && pen.column != 0;
  if (known && pen.row == row && pen.column == column) return;
  int gap = column - pen.column;
  // A gap longer than a move and a colour change together is never cheaper.
  int longestGap = 8 + encoder.longestColourChange();
  if (known && pen.row == row && gap > 0 && gap <= longestGap) {
    char buffer[longestGapBytes];
    Output trial(encoder, buffer, pen);
    for (int c = pen.column; c < column; ++c) trial.cell(want[c - 1]);
    if (trial.overflowed()) {
      e.moveTo(row, column);
      return;
    }
    long viaGap = trial.length();
    long colourAfterMove = next ? colourCost(encoder, pen, *next) : 0;
    if (next) viaGap += colourCost(encoder, trial.pen(), *next);
    // Cheaper than any move: no need to price the moves (the common case of
    // one unchanged blank between two letters).
    if (viaGap < shortestRightMove + colourAfterMove ||
        viaGap < encoder.move(pen, row, column).length + colourAfterMove) {
      e.append(trial);
      return;
    }
  }
  e.moveTo(row, column);
}

// Draws the cells of row (1..25) in columns from..to-1 (0-based) where want
// differs from shown.
void drawDiffs(Output& e, const Cell* want, const Cell* shown, int row, int from, int to) {
  for (int c = from; c < to; ++c) {
    if (sameLook(want[c], shown[c])) continue;
    reach(e, want, row, c + 1, &want[c]);
    e.cell(want[c]);
  }
}

// First column (0-based) of the row's blank tail in one background; 80 when
// the last cell is not blank.
int blankTailStart(const Cell* want) {
  int start = screenColumns;
  while (start > 0 && isBlank(want[start - 1].code) &&
         want[start - 1].background == want[screenColumns - 1].background)
    --start;
  return start;
}

// Whether the terminal's row already looks as the model's.
bool rowLooksSame(const Cell* want, const Cell* shown) {
  if (std::memcmp(want, shown, sizeof(Cell) * screenColumns) == 0) return true;
  for (int c = 0; c < screenColumns; ++c)
    if (!sameLook(want[c], shown[c])) return false;
  return true;
}

// Draws one row: cell by cell, or (where the terminal erases in colour)
// with its blank tail erased to the end of the line when that comes out
// shorter.
void drawRow(Output& e, const Cell* want, const Cell* shown, int row) {
  // Most rows of most flushes have not changed at all.
  if (rowLooksSame(want, shown)) return;
  int tail = blankTailStart(want);
  int eraseFrom = tail;
  while (eraseFrom < screenColumns && sameLook(want[eraseFrom], shown[eraseFrom])) ++eraseFrom;

  char plainBuffer[rowBytes];
  Output plain(e.encoder(), plainBuffer, e.pen());
  drawDiffs(plain, want, shown, row, 0, screenColumns);
  if (eraseFrom < screenColumns && e.encoder().erasesInColour()) {
    char erasedBuffer[rowBytes];
    Output erased(e.encoder(), erasedBuffer, e.pen());
    drawDiffs(erased, want, shown, row, 0, eraseFrom);
    Cell blank = blankCell(want[screenColumns - 1].background);
    reach(erased, want, row, eraseFrom + 1, &blank);
    erased.eraseLine(blank.background);
    if (erased.length() < plain.length()) {
      e.append(erased);
      return;
    }
  }
  e.append(plain);
}

void drawScreen(Output& e, const ScreenModel& want, const ScreenModel& shown) {
  for (int r = 0; r < screenRows; ++r) drawRow(e, want[r], shown[r], r + 1);
}

void fill(ScreenModel& picture, Cell with) {
  for (auto& row : picture)
    for (Cell& cell : row) cell = with;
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

// Erases the terminal in a background, then draws what differs from that.
void eraseAndDraw(Output& e, const ScreenModel& want, int background, ScreenModel& scratch) {
  e.eraseScreen(background);
  fill(scratch, blankCell(background));
  drawScreen(e, want, scratch);
}

// Draws every cell, as on a terminal whose picture is unknown.
void drawAll(Output& e, const ScreenModel& want, ScreenModel& scratch) {
  fill(scratch, unknownCell);
  drawScreen(e, want, scratch);
}

}  // namespace

void Renderer::setTerminal(const TerminalDescription& terminal) {
  encoder_ = Encoder(terminal);
  invalidate();
}

void Renderer::invalidate() {
  frontValid_ = false;
  pen_ = Pen{};
  cursorShown_ = -1;
  cleared_ = false;
}

void Renderer::noteClear(Cell blank) {
  cleared_ = true;
  clearCell_ = blank;
}

std::span<const char> Renderer::render(const ScreenModel& model, int cursorRow, int cursorColumn,
                                       bool cursorShown) {
  Pen start = pen_;
  Output e(encoder_, out_, start);
  bool erase = encoder_.erasesInColour();
  if (!frontValid_) {
    if (erase)
      eraseAndDraw(e, model, commonBlankBackground(model), erasedPicture_);
    else
      drawAll(e, model, erasedPicture_);
  } else {
    drawScreen(e, model, front_);
    if (cleared_ && erase) {
      Output erased(encoder_, erasedOut_, start);
      eraseAndDraw(erased, model, clearCell_.background, erasedPicture_);
      if (erased.length() < e.length()) {
        e = Output(encoder_, out_, start);
        e.append(erased);
      }
    }
  }

  e.endLineDrawing();
  reach(e, model[cursorRow - 1], cursorRow, cursorColumn, nullptr);
  if (int(cursorShown) != cursorShown_) {
    e.cursorVisibility(cursorShown);
    cursorShown_ = cursorShown;
  }

  std::memcpy(front_, model, sizeof front_);
  frontValid_ = true;
  lastRenderCleared_ = cleared_;
  cleared_ = false;
  pen_ = e.pen();
  // Cut short (control strings far longer than any terminal's): what was
  // sent is unknown, so the next render repaints.
  if (e.overflowed()) invalidate();
  return std::span<const char>(out_, static_cast<size_t>(e.length()));
}
