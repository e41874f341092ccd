// A small terminal emulator for the tests and the benchmarks: applies the
// bytes a program sends to an 80 x 25 grid of cells and keeps the cursor, so
// a test can compare what a player would see with the screen model.
//
// Read strictly (the default), it is the terminal the game must draw on
// correctly, as below. Read leniently (VtScreen::lenient()), it is an
// xterm-like terminal showing any program's bytes, such as the benchmark's
// ncurses and naive streams: the default colours are light grey on black,
// writing column 80 leaves the cursor waiting to wrap, moves stop at the
// edges, sequences with nothing to show (titles, scroll regions, modes) are
// skipped, and nothing is recorded as an error.
//
// It knows only the sequences the program is meant to send and records an
// error for anything else, and for output that would look wrong on some
// real terminals: printing in the terminal's own default colours, a
// relative move or a glyph while the cursor position is uncertain (after
// column 80 was written), a move past the screen's edge, a line feed that
// would scroll, writing column 80 with autowrap on.
//
// It behaves as the terminal a description tells of: with 8 colours the
// bright foregrounds come from bold (SGR 90..97 are errors); without bce an
// erase fills in the default colours (an erase with a background set is an
// error); outside UTF-8 every byte above 127 is an error; the line-drawing
// set (ESC ( 0 / ESC ( B, or ESC ) 0 with SO / SI) shows 'a' 'h' '0' as
// the blocks 177, 176, 219, and any other letter in it is an error. A
// reversed cell is kept with its colours swapped (a reversed blank shows as
// a blank in the foreground colour). Read strictly, it also takes only the
// moves, attributes and modes the description has: CHA, VPA, CUU, CUD,
// CUF, CUB, CR, LF and BS each where the description has it, a number left
// out only where it says so, SGR 1 / 22 / 27 likewise, ED 2 where it erases
// so (else the ED 0 of its clear), DECTCEM and DECAWM where its cursor and
// autowrap strings are those; where it cannot turn autowrap off, writing
// column 80 leaves the cursor waiting, its position uncertain.
#pragma once

#include <string>
#include <string_view>

#include "console/cell.h"
#include "console/terminal_description.h"

class VtScreen {
 public:
  // Colour numbers in cells are PC numbers; this one marks a cell drawn
  // without a known colour (the terminal's default, or never drawn).
  static constexpr unsigned char unknownColour = 255;

  // A screen as a terminal holds it before the program starts: every cell
  // unknown (code 1, unknown colours), cursor position unknown, cursor
  // visible, autowrap off (the terminal device turns it off at start).
  VtScreen();
  explicit VtScreen(const TerminalDescription& terminal);

  // A lenient reader: every cell a light grey on black blank, the cursor
  // at row 1, column 1, and everything understood as above.
  static VtScreen lenient();

  // Applies bytes; they may end in the middle of a sequence.
  void feed(std::string_view bytes);

  // The cell at row 1..25, column 1..80.
  const Cell& at(int row, int column) const { return cells_[row - 1][column - 1]; }
  const ScreenModel& cells() const { return cells_; }

  // True when every cell looks as the model's (a blank's foreground and the
  // difference between codes 0 and 32 do not show). Otherwise describes
  // the first few differences in difference.
  bool showsModel(const ScreenModel& model, std::string* difference = nullptr) const;

  // Row r as text: printable codes as themselves, the blocks as '1' '2' '3'
  // (176, 177, 219), anything else as '~'.
  std::string rowText(int row) const;

  int cursorRow = 0;      // 0: unknown
  int cursorColumn = 0;   // 0: unknown
  bool cursorVisible = true;
  int cursorShape = 0;    // last DECSCUSR parameter
  int askedRows = 0;      // the last text area size asked for (ESC [ 8 ; r ; c t)
  int askedColumns = 0;
  bool autowrap = false;
  int foreground = unknownColour;  // current SGR colours as PC numbers
  int background = unknownColour;
  bool bold = false;
  bool reverse = false;
  bool lineDrawing = false;  // the set in use draws lines

  // What kind of terminal this is (see above).
  int colours = 16;
  bool backgroundColourErase = true;
  bool utf8 = true;

  std::string errors;     // empty while every byte was understood

 private:
  bool lacks(bool has, const char* what);
  bool movesAsTheEntrySays(char final);
  void ground(unsigned char byte);
  void utf8Byte(unsigned char byte);
  void escape(unsigned char byte);
  void csiByte(unsigned char byte);
  void control(unsigned char byte);
  void printable(unsigned char code);
  void wrapIfPending();
  void sequence(char final);
  void privateMode(char final);
  bool placeCursor(char final);
  bool eraseOrRepeat(char final);
  bool lenientSequence(char final);
  void setGraphics();
  bool lenientGraphics(int p, int& index);
  void erase(int fromRow, int fromColumn, int toRow, int toColumn);
  void moveBy(int rows, int columns);
  void moveTo(int row, int column);
  void fail(const std::string& why);
  int parameter(int index, int fallback) const;
  unsigned char shownBackground(int colour) const;

  Cell cells_[screenRows][screenColumns];

  void designate(char set, unsigned char which);

  enum class State { ground, escape, csi, utf8, designate, string } state_ = State::ground;
  bool lenient_ = false;
  TerminalDescription terminal_ = xtermLikeDescription();  // what it takes
  int defaultForeground_ = unknownColour;  // what SGR 0 gives
  int defaultBackground_ = unknownColour;
  bool pendingWrap_ = false;  // lenient: column 80 written, the wrap to come
  int savedRow_ = 1, savedColumn_ = 1;
  unsigned char last_ = ' ';  // the last glyph written, for REP
  char designating_ = 0;  // '(' for G0, ')' for G1
  bool g0Lines_ = false;
  bool g1Lines_ = false;
  bool shifted_ = false;  // SO: G1 in use
  std::string sequence_;   // the bytes of the sequence being read
  int utf8Left_ = 0;
  unsigned utf8Value_ = 0;
};
