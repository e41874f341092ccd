// The one owner of the bytes sent to the terminal: every escape sequence the
// program writes is built in encoder.cpp, chosen from the terminal's
// description (never from TERM).
//
// The hand-over (take-over, give-back, around a stop) is the table of
// terminal modes in encoder.cpp: the alternate screen (smcup / rmcup), the
// line-drawing set (enacs / rmacs), autowrap, the cursor's visibility, its
// shape (asked with DECRQSS / given back) and its colour (asked and set
// light grey with OSC 12 / given back). The give-back first sets the
// default colours and erases in them (ESC [ 0 m, then ED 2 and the cursor
// home, or the entry's clear).
//
// The picture's sequences, and when (each move, attribute and mode only
// where the terminal's description has it; numbers that are 1 left out
// only where it takes that):
//   Ss (ESC [ 4 SP q)    the steady underline (in mlterm a steady block,
//                        ESC [ 2 SP q), each time the cursor is shown
//   civis / cnorm        cursor hidden (when the game hides it; the size
//                        message) / shown (when the game shows it): DECTCEM
//                        ESC [ ? 25 l / h where they hold it
//   ESC [ 0 m            the terminal's own colours and attributes: before
//                        the size message and the last erase of a terminal
//                        too small
//   ESC [ a ; f ; b m    colours, only the parts that changed: foreground f
//                        (30..37, and 90..97 with 16 colours), background b
//                        (40..47); with 8 colours a is 1 (bold: the bright
//                        foregrounds 8..15) or 22 (normal); with the stand-in
//                        full block also 7 / 27 (reverse on / off); where
//                        bold or reverse cannot go off alone, 0 first and
//                        the colours again
//   ESC [ 2 J / clear    erase the screen (clear also puts the cursor home):
//                        in the current background where the terminal
//                        erases in colour (bce), otherwise only in the
//                        default colours (size message)
//   ESC [ K              erase to the end of the line (bce terminals only)
//   ESC [ r ; c H        cursor to row r, column c; ESC [ r H for column 1,
//                        ESC [ H for row 1, column 1 (the size message always
//                        gives both numbers)
//   ESC [ n A / B        cursor up / down n rows
//   ESC [ n C / D        cursor right / left n columns
//   ESC [ c G            cursor to column c (hpa)
//   ESC [ r d            cursor to row r (vpa)
//   ESC [ 8 ; r ; c t    resize the text area to r rows, c columns: asked
//                        once when the terminal is too small, and the
//                        player's size asked back at the end and before a
//                        stop where that request is what changed it
//   CR, LF, BS           column 1; down one row (never from row 25, so it
//                        cannot scroll); left one column
//   smacs / rmacs        into / out of the line-drawing set around the blocks
//                        (outside UTF-8, where acsc maps them)
//   glyphs               32..126 as ASCII; in UTF-8 the blocks as U+2591,
//                        U+2592, U+2588 and other PC codes as their code page
//                        437 glyphs; outside UTF-8 no byte above 127: the
//                        blocks from the line-drawing set, else stand-ins
//                        (light shade ':', medium shade '#', full block a
//                        reversed blank), every other code '?'
#pragma once

#include <cstring>
#include <span>
#include <string_view>

#include "console/cell.h"
#include "console/terminal_description.h"

// A short sequence built on the stack (a move, a colour change): the
// renderer compares their lengths to pick the cheapest.
struct Sequence {
  static constexpr int capacity = 40;  // the longest move or colour change is 14
  char data[capacity];
  int length = 0;

  // An empty sequence (its room left as it is).
  static Sequence none() {
    Sequence s;
    return s;
  }
  std::string_view view() const { return {data, static_cast<size_t>(length)}; }
  void add(char c) {
    if (length < capacity) data[length++] = c;
  }
  void add(std::string_view text) {
    for (char c : text) add(c);
  }
  void add(const Sequence& more) { add(more.view()); }
  void number(int n);
  // ESC [ n final, n left out when it is the default 1 (and oneLeftOut).
  void csi(int n, char final, bool oneLeftOut = true);
};

// Fills a caller's fixed buffer; what does not fit is dropped and noted.
class ByteSink {
 public:
  explicit ByteSink(std::span<char> room) : room_(room) {}

  void add(std::string_view bytes) {
    size_t room = room_.size() - static_cast<size_t>(length_);
    size_t n = bytes.size();
    if (n > room) {
      n = room;
      overflowed_ = true;
    }
    if (n > 0) std::memcpy(room_.data() + length_, bytes.data(), n);
    length_ += static_cast<long>(n);
  }
  void add(char c) {
    if (static_cast<size_t>(length_) < room_.size())
      room_[static_cast<size_t>(length_++)] = c;
    else
      overflowed_ = true;
  }
  void add(const Sequence& s) { add(s.view()); }
  long length() const { return length_; }
  bool overflowed() const { return overflowed_; }
  std::span<const char> bytes() const { return room_.first(static_cast<size_t>(length_)); }

 private:
  std::span<char> room_;
  long length_ = 0;
  bool overflowed_ = false;
};

// What the terminal's cursor, colours and attributes are, as far as the
// bytes sent so far tell; 0 or -1 when unknown.
struct Pen {
  int row = 0;          // 1..25
  int column = 0;       // 1..80
  int foreground = -1;  // PC 0..15
  int background = -1;  // PC 0..7
  int bold = -1;        // used with 8 colours only
  int reverse = -1;     // used by the stand-in full block only
  bool lineDrawing = false;  // smacs in effect (never left so after a render)
};

// Builds the picture's sequences for one terminal. Each renderer has its
// own, so two renderers share nothing.
class Encoder {
 public:
  explicit Encoder(const TerminalDescription& terminal = xtermLikeDescription());

  const TerminalDescription& terminal() const { return terminal_; }
  bool erasesInColour() const { return terminal_.backgroundColourErase; }

  // The cheapest way from the pen's position to (row, column).
  Sequence move(const Pen& pen, int row, int column) const;
  // ESC [ r ; c H with both numbers, for text placed outside the picture.
  static Sequence place(int row, int column);

  // The colour change the cell needs (only what differs), applied to pen.
  Sequence colours(Pen& pen, const Cell& cell) const {
    if (unchangedColours(pen, cell)) return Sequence::none();
    return changeColours(pen, cell);
  }
  // The cell at the pen's position: colours, glyph; the pen moves on
  // (after column 80 its position is unknown).
  void cell(ByteSink& out, Pen& pen, const Cell& cell) const {
    // Most cells: ASCII in the colours already set.
    if (cell.code > ' ' && cell.code < 127 && !pen.lineDrawing && unchangedColours(pen, cell)) {
      out.add(static_cast<char>(cell.code));
      if (++pen.column > screenColumns) pen.row = pen.column = 0;
      return;
    }
    anyCell(out, pen, cell);
  }
  // Leaves the line-drawing set if the pen is in it.
  void endLineDrawing(ByteSink& out, Pen& pen) const;

  // ED / EL in the background (bce terminals; the renderer never asks
  // otherwise).
  void eraseScreen(ByteSink& out, Pen& pen, int background) const;
  void eraseLine(ByteSink& out, Pen& pen, int background) const;

  // Cursor shown (with the underline shape first, where the terminal takes
  // shapes) or hidden.
  void cursorVisibility(ByteSink& out, bool shown) const;

  // The terminal's own colours, the cursor hidden, the screen erased in
  // those colours (the size message's background).
  Sequence blankInDefaultColours() const;
  // The terminal's own colours, the screen erased in them, the cursor home.
  Sequence eraseInDefaultColours() const;

  // ESC [ 8 ; r ; c t (XTWINOPS): a request to the terminal to make its
  // text area rows x columns; terminals that do not take it ignore it.
  static Sequence textAreaSize(int rows, int columns);

  // Whether the cell is a full block shown as a reversed blank (outside
  // UTF-8 without the line-drawing set's block).
  bool reversedBlock(const Cell& cell) const { return usesReverse_ && cell.code == 219; }

  // The longest colour change this terminal needs (8 for ESC [ 97 ; 47 m,
  // more with bold and reverse; an SGR 0 first, where one of them cannot go
  // off alone, takes the place of turning it off).
  int longestColourChange() const { return 8 + (usesBold_ ? 3 : 0) + (usesReverse_ ? 3 : 0); }

 private:
  int foregroundCode(int pc) const;
  bool unchangedColours(const Pen& pen, const Cell& cell) const {
    bool reversed = reversedBlock(cell);
    bool showsForeground = reversed || !isBlank(cell.code);
    return pen.background == cell.background &&
           (!showsForeground || pen.foreground == cell.foreground) &&
           (!usesBold_ || !showsForeground || pen.bold == (cell.foreground >= 8)) &&
           (!usesReverse_ || pen.reverse == int(reversed));
  }
  bool resetFirst(const Pen& pen, const Cell& cell, bool showsForeground) const;
  Sequence changeColours(Pen& pen, const Cell& cell) const;
  void anyCell(ByteSink& out, Pen& pen, const Cell& cell) const;

  TerminalDescription terminal_;
  bool usesBold_;
  bool usesReverse_;
};

// What the terminal answered to the take-over's questions (plain values, so
// the builders need no part of the key decoder).
struct TerminalAnswers {
  int cursorStyle = -1;           // N of the DECRQSS reply; -1: no answer
  std::string_view cursorColour;  // the OSC 12 reply's colour; empty: no answer
};

// Room enough for any take-over or give-back (control strings are at most
// 64 bytes each).
constexpr long controlBytesCapacity = 512;

// The questions the take-over asks: the cursor's shape (DECRQSS), where
// the terminal parses string sequences and says xterm or knows shapes, and
// its colour (OSC 12), wherever it parses them. The answers are given back.
inline bool takeOverAsksCursorShape(const TerminalDescription& terminal) {
  return terminal.parsesStringSequences && terminal.asksCursorShape;
}
inline bool takeOverAsksCursorColour(const TerminalDescription& terminal) {
  return terminal.parsesStringSequences;
}

// The bytes that take the terminal over: every terminal mode entered.
// Returns the length written to out (cut where out is too small).
long takeOverBytes(const TerminalDescription& terminal, std::span<char> out);

// The bytes that give it back: a last erase in the default colours, then
// every terminal mode left, in the reverse order (rmcup last).
long giveBackBytes(const TerminalDescription& terminal, const TerminalAnswers& answers,
                   std::span<char> out);

// Ctrl+Z leaves the game's screen as the exit does; after the continue the
// terminal is taken over again (and the console repaints).
inline long beforeStopBytes(const TerminalDescription& terminal, const TerminalAnswers& answers,
                            std::span<char> out) {
  return giveBackBytes(terminal, answers, out);
}
inline long afterContinueBytes(const TerminalDescription& terminal, std::span<char> out) {
  return takeOverBytes(terminal, out);
}
