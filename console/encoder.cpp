// Every escape sequence the program sends is built here (the list is in
// encoder.h).
#include "console/encoder.h"

#include "console/cp437.h"
#include "console/key_decoder.h"

namespace {

// PC colour number 0..7 to its place in the ANSI order.
constexpr int ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

Sequence none() { return Sequence::none(); }

void keepShorter(Sequence& best, const Sequence& candidate) {
  if (candidate.length < best.length) best = candidate;
}

Sequence text(std::string_view bytes) {
  Sequence s;
  s.add(bytes);
  return s;
}

// ESC [ n final, n left out when it is 1 and the terminal takes that.
Sequence csi(const TerminalDescription& t, int n, char final) {
  Sequence s;
  s.csi(n, final, t.defaultsLeftOut);
  return s;
}

// CUP; with defaults left out, a number that is 1 is not sent (ESC [ H,
// ESC [ r H).
Sequence cursorPosition(int row, int column, bool defaultsLeftOut) {
  bool columnSent = !defaultsLeftOut || column != 1;
  Sequence s;
  s.add("\x1b[");
  if (columnSent || row != 1) s.number(row);
  if (columnSent) {
    s.add(';');
    s.number(column);
  }
  s.add('H');
  return s;
}

// The shortest of the ways offered (the first of equal ones); found()
// false when the terminal has none.
class Shortest {
 public:
  void offer(const Sequence& way) {
    if (!found_ || way.length < best_.length) best_ = way;
    found_ = true;
  }
  // A control byte again and again, offered only when it fits.
  void offerRepeated(char c, int times) {
    if (times > Sequence::capacity) return;
    Sequence way;
    for (int i = 0; i < times; ++i) way.add(c);
    offer(way);
  }
  bool found() const { return found_; }
  const Sequence& best() const { return best_; }

 private:
  Sequence best_;
  bool found_ = false;
};

// From row from to row to (they differ), with the moves the terminal has.
Shortest verticalMove(const TerminalDescription& t, int from, int to) {
  Shortest way;
  bool down = to > from;
  if (t.rowAddress) way.offer(csi(t, to, 'd'));  // VPA
  if (down ? t.cursorDown : t.cursorUp) way.offer(csi(t, down ? to - from : from - to, down ? 'B' : 'A'));
  if (down && t.lineFeed) way.offerRepeated('\n', to - from);  // LF, never from row 25
  return way;
}

// From column from to column to (they differ), likewise.
Shortest horizontalMove(const TerminalDescription& t, int from, int to) {
  Shortest way;
  bool right = to > from;
  if (t.columnAddress) way.offer(csi(t, to, 'G'));  // CHA
  if (to == 1 && t.carriageReturn) way.offer(text("\r"));  // CR
  if (right ? t.cursorRight : t.cursorLeft)
    way.offer(csi(t, right ? to - from : from - to, right ? 'C' : 'D'));  // CUF / CUB
  if (!right && t.backspace) way.offerRepeated('\b', from - to);  // BS
  return way;
}

// A parameter of one SGR, with the separator before all but the first.
void parameter(Sequence& s, bool& first, int value) {
  if (!first) s.add(';');
  s.number(value);
  first = false;
}

// The stand-in for a PC code outside UTF-8 without the line-drawing set.
char standIn(unsigned char code) {
  switch (code) {
    case 176: return ':';  // light shade
    case 177: return '#';  // medium shade
    default: return '?';
  }
}

// The line-drawing character acsc gives for a block; 0 for none.
char lineDrawingCharacter(const TerminalDescription& t, unsigned char code) {
  if (t.startLineDrawing.empty() || t.endLineDrawing.empty()) return 0;
  switch (code) {
    case 176: return t.lightShadeAcs;
    case 177: return t.mediumShadeAcs;
    case 219: return t.fullBlockAcs;
    default: return 0;
  }
}

bool usesLineDrawing(const TerminalDescription& t) {
  return !t.utf8 && !t.startLineDrawing.empty() && !t.endLineDrawing.empty();
}

// The whole screen erased: ED 2 in place, else the entry's clear.
Sequence screenErased(const TerminalDescription& t) {
  return t.eraseAll ? text("\x1b[2J") : text(t.clearScreen.view());
}

// SGR 0, the screen erased in the default colours, the cursor home.
Sequence erasedInDefaultColours(const TerminalDescription& t) {
  Sequence s = text("\x1b[0m");
  s.add(screenErased(t));
  if (t.eraseAll) s.add("\x1b[H");
  return s;
}

}  // namespace

void Sequence::number(int n) {
  if (n >= 10) number(n / 10);
  add(static_cast<char>('0' + n % 10));
}

void Sequence::csi(int n, char final, bool oneLeftOut) {
  add("\x1b[");
  if (n != 1 || !oneLeftOut) number(n);
  add(final);
}

Encoder::Encoder(const TerminalDescription& terminal)
    : terminal_(terminal),
      usesBold_(terminal.colours < 16 && terminal.bold),
      usesReverse_(!terminal.utf8 && lineDrawingCharacter(terminal, 219) == 0) {}

Sequence Encoder::move(const Pen& pen, int row, int column) const {
  Sequence best = cursorPosition(row, column, terminal_.defaultsLeftOut);
  if (pen.row == 0 || pen.column == 0) return best;
  if (pen.row == row && pen.column == column) return none();
  Sequence relative;
  if (pen.row != row) {
    Shortest way = verticalMove(terminal_, pen.row, row);
    if (!way.found()) return best;
    relative.add(way.best());
  }
  if (pen.column != column) {
    Shortest way = horizontalMove(terminal_, pen.column, column);
    if (!way.found()) return best;
    relative.add(way.best());
  }
  keepShorter(best, relative);
  return best;
}

Sequence Encoder::place(int row, int column) { return cursorPosition(row, column, false); }

int Encoder::foregroundCode(int pc) const {
  if (pc < 8) return 30 + ansiOrder[pc];
  return (terminal_.colours < 16 ? 30 : 90) + ansiOrder[pc - 8];
}

// Whether bold or reverse must go off where the terminal cannot turn it off
// alone: then SGR 0 first, and the pen is back to the default colours.
bool Encoder::resetFirst(const Pen& pen, const Cell& cell, bool showsForeground) const {
  bool boldOff = usesBold_ && showsForeground && cell.foreground < 8 && pen.bold != 0;
  bool reverseOff = usesReverse_ && !reversedBlock(cell) && pen.reverse != 0;
  return (boldOff && !terminal_.boldOffAlone) || (reverseOff && !terminal_.reverseOffAlone);
}

Sequence Encoder::changeColours(Pen& pen, const Cell& cell) const {
  bool reversed = reversedBlock(cell);
  bool showsForeground = reversed || !isBlank(cell.code);
  bool first = true;
  Sequence s;
  s.add("\x1b[");  // SGR, the parameters that changed
  if (resetFirst(pen, cell, showsForeground)) {
    parameter(s, first, 0);  // the default colours, bold and reverse off
    pen.foreground = pen.background = -1;
    pen.bold = pen.reverse = 0;
  }
  if (usesBold_ && showsForeground && pen.bold != (cell.foreground >= 8)) {
    pen.bold = cell.foreground >= 8;
    parameter(s, first, pen.bold ? 1 : 22);  // bold: bright foreground / normal
  }
  if (usesReverse_ && pen.reverse != int(reversed)) {
    pen.reverse = reversed;
    parameter(s, first, reversed ? 7 : 27);  // reverse on / off
  }
  if (showsForeground &&
      (pen.foreground < 0 || foregroundCode(pen.foreground) != foregroundCode(cell.foreground))) {
    parameter(s, first, foregroundCode(cell.foreground));  // 30..37, 90..97
  }
  if (showsForeground) pen.foreground = cell.foreground;
  if (pen.background != cell.background) {
    parameter(s, first, 40 + ansiOrder[cell.background & 7]);  // 40..47
    pen.background = cell.background;
  }
  if (first) return none();
  s.add('m');
  return s;
}

void Encoder::endLineDrawing(ByteSink& out, Pen& pen) const {
  if (!pen.lineDrawing) return;
  pen.lineDrawing = false;
  out.add(terminal_.endLineDrawing.view());  // rmacs
}

void Encoder::anyCell(ByteSink& out, Pen& pen, const Cell& cell) const {
  Sequence change = colours(pen, cell);
  if (change.length > 0) out.add(change);
  unsigned char code = cell.code;
  char glyph[4];
  int length = 1;
  if (reversedBlock(cell) || code == 0) {
    glyph[0] = ' ';
  } else if (code >= 32 && code < 127) {
    if (code != ' ') endLineDrawing(out, pen);
    glyph[0] = static_cast<char>(code);
  } else if (terminal_.utf8) {
    length = encodeUtf8(cp437ToUnicode(code), glyph);
  } else if (char drawing = lineDrawingCharacter(terminal_, code)) {
    if (!pen.lineDrawing) out.add(terminal_.startLineDrawing.view());  // smacs
    pen.lineDrawing = true;
    glyph[0] = drawing;
  } else {
    endLineDrawing(out, pen);
    glyph[0] = standIn(code);
  }
  if (length == 1)
    out.add(glyph[0]);
  else
    out.add(std::string_view(glyph, static_cast<size_t>(length)));
  if (++pen.column > screenColumns) pen.row = pen.column = 0;
}

void Encoder::eraseScreen(ByteSink& out, Pen& pen, int background) const {
  out.add(colours(pen, blankCell(background)));
  out.add(screenErased(terminal_));
  if (!terminal_.eraseAll) pen.row = pen.column = 1;  // clear puts the cursor home
}

void Encoder::eraseLine(ByteSink& out, Pen& pen, int background) const {
  out.add(colours(pen, blankCell(background)));
  out.add("\x1b[K");  // EL 0
}

void Encoder::cursorVisibility(ByteSink& out, bool shown) const {
  if (shown) out.add(terminal_.underlineCursor.view());  // Ss: underline (mlterm: block)
  out.add(shown ? terminal_.showCursor.view() : terminal_.hideCursor.view());
}

Sequence Encoder::blankInDefaultColours() const {
  Sequence s = text("\x1b[0m");
  s.add(terminal_.hideCursor.view());
  s.add(screenErased(terminal_));
  return s;
}

Sequence Encoder::eraseInDefaultColours() const { return erasedInDefaultColours(terminal_); }

Sequence Encoder::textAreaSize(int rows, int columns) {
  Sequence s;
  s.add("\x1b[8;");
  s.number(rows);
  s.add(';');
  s.number(columns);
  s.add('t');
  return s;
}

namespace {

// Light grey, the game's colour 7, so the underline shows on black cells.
constexpr char gameCursorColour[] = "\x1b]12;rgb:aa/aa/aa\x07";

bool always(const TerminalDescription&) { return true; }
bool outsideUtf8WithLineDrawing(const TerminalDescription& t) { return usesLineDrawing(t); }
bool parsesStrings(const TerminalDescription& t) { return t.parsesStringSequences; }

void alternateScreenOn(ByteSink& out, const TerminalDescription& t) {
  out.add(t.enterAlternateScreen.view());  // smcup
}
void alternateScreenOff(ByteSink& out, const TerminalDescription& t, const TerminalAnswers&) {
  out.add(t.leaveAlternateScreen.view());  // rmcup
}

void lineDrawingEnabled(ByteSink& out, const TerminalDescription& t) {
  out.add(t.enableLineDrawing.view());  // enacs
}
void lineDrawingLeft(ByteSink& out, const TerminalDescription& t, const TerminalAnswers&) {
  out.add(t.endLineDrawing.view());  // rmacs
}

void autowrapOff(ByteSink& out, const TerminalDescription& t) { out.add(t.autowrapOff.view()); }
void autowrapOn(ByteSink& out, const TerminalDescription& t, const TerminalAnswers&) {
  out.add(t.autowrapOn.view());
}

void cursorHidden(ByteSink& out, const TerminalDescription& t) { out.add(t.hideCursor.view()); }
void cursorShown(ByteSink& out, const TerminalDescription& t, const TerminalAnswers&) {
  out.add(t.showCursor.view());
}

void cursorShapeAsked(ByteSink& out, const TerminalDescription& t) {
  if (takeOverAsksCursorShape(t)) out.add("\x1bP$q q\x1b\\");  // DECRQSS
}
// The shape the terminal answered where its answer holds, else what gives
// it its own shape back. Only a terminal that takes shapes had its shape
// changed.
void cursorShapeBack(ByteSink& out, const TerminalDescription& t, const TerminalAnswers& answers) {
  if (answers.cursorStyle < 0 || t.underlineCursor.empty() || !t.shapeAnswerHolds) {
    out.add(t.ownCursor.view());
    return;
  }
  ControlString shape;
  setCursorShape(shape, answers.cursorStyle);  // the shape it answered it had
  out.add(shape.view());
}

// Asked before it is set.
void cursorColourSet(ByteSink& out, const TerminalDescription&) {
  out.add("\x1b]12;?\x07");
  out.add(gameCursorColour);
}
void cursorColourBack(ByteSink& out, const TerminalDescription&, const TerminalAnswers& answers) {
  if (!isAnsweredColour(answers.cursorColour)) {
    // The terminal's own cursor colour, ended by ST: mlterm, which does not
    // know it, takes the next sequence for part of it after a BEL.
    out.add("\x1b]112\x1b\\");
    return;
  }
  out.add("\x1b]12;");  // the colour it had
  out.add(answers.cursorColour);
  out.add("\x07");
}

// A mode of the terminal the game changes while it runs: how it is entered
// and left, and on which terminals. The take-over enters the modes in this
// order; the give-back leaves them in the reverse order.
struct TerminalMode {
  bool (*applies)(const TerminalDescription&);
  void (*enter)(ByteSink&, const TerminalDescription&);
  void (*leave)(ByteSink&, const TerminalDescription&, const TerminalAnswers&);
};

constexpr TerminalMode terminalModes[] = {
    {always, alternateScreenOn, alternateScreenOff},  // left last
    {outsideUtf8WithLineDrawing, lineDrawingEnabled, lineDrawingLeft},
    {always, autowrapOff, autowrapOn},
    {always, cursorHidden, cursorShown},
    {always, cursorShapeAsked, cursorShapeBack},
    {parsesStrings, cursorColourSet, cursorColourBack},
};

}  // namespace

long takeOverBytes(const TerminalDescription& terminal, std::span<char> out) {
  ByteSink sink(out);
  for (const TerminalMode& mode : terminalModes)
    if (mode.applies(terminal)) mode.enter(sink, terminal);
  return sink.length();
}

long giveBackBytes(const TerminalDescription& terminal, const TerminalAnswers& answers,
                   std::span<char> out) {
  ByteSink sink(out);
  // SGR 0, so no cell the game draws later keeps its colours, then a last
  // erase in the terminal's default colours, also before rmcup: a terminal
  // may take no notice of the alternate screen (GNU screen without
  // altscreen, xterm's titeInhibit), and would otherwise be left black with
  // the game's last clear.
  sink.add(erasedInDefaultColours(terminal));
  for (auto mode = std::rbegin(terminalModes); mode != std::rend(terminalModes); ++mode)
    if (mode->applies(terminal)) mode->leave(sink, terminal, answers);
  return sink.length();
}
