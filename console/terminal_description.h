// What the console knows of the terminal it drives, and nothing more: the
// terminal device fills it at start from terminfo and the locale; tests set
// it by hand. The encoder is its one reader, so nothing else in the console
// ever looks at TERM.
#pragma once

#include <string_view>

// A control string from terminfo (or a known default). Fixed size, because
// the restore path that sends some of them runs in signal handlers.
struct ControlString {
  char bytes[64] = {};
  int length = 0;

  bool empty() const { return length == 0; }
  std::string_view view() const { return {bytes, static_cast<size_t>(length)}; }
};

struct TerminalDescription {
  // 16: bright foregrounds as SGR 90..97; 8: bright as bold with 30..37.
  int colours = 16;
  // Erasing (ED, EL) fills with the current background (terminfo bce).
  bool backgroundColourErase = true;
  // The locale's character set is UTF-8; otherwise no byte above 127 is
  // sent and input bytes above 127 are read in the locale's own charset.
  bool utf8 = true;

  // Moves besides CUP (ESC [ r ; c H, which every usable entry has), each
  // where the entry has it in ECMA-48's form: CHA ESC [ c G (hpa), VPA
  // ESC [ r d (vpa), CUU / CUD / CUF / CUB ESC [ n A / B / C / D (cuu, cud,
  // cuf, cub), and the one-byte CR (cr), LF (cud1) and BS (cub1).
  bool columnAddress = true;
  bool rowAddress = true;
  bool cursorUp = true;
  bool cursorDown = true;
  bool cursorRight = true;
  bool cursorLeft = true;
  bool carriageReturn = true;
  bool lineFeed = true;
  bool backspace = true;
  // A number that is 1 may be left out (ESC [ H, ESC [ 5 H, ESC [ C): the
  // terminals known to take ECMA-48 whole (xterm's kind, the Linux
  // console). Elsewhere every number is sent.
  bool defaultsLeftOut = true;

  // With 8 colours the bright foregrounds are bold (ESC [ 1 m, the entry's
  // bold); without it they show as the dark ones.
  bool bold = true;
  // Bold and reverse are turned off alone (SGR 22, SGR 27) on the
  // terminals known to take it; elsewhere by SGR 0 and the colours again.
  bool boldOffAlone = true;
  bool reverseOffAlone = true;

  // The whole screen is erased in place with ED 2 (ESC [ 2 J) where the
  // entry's clear uses it; otherwise by clear itself, which puts the cursor
  // home first.
  bool eraseAll = true;
  ControlString clearScreen;

  // The cursor hidden and shown (civis / cnorm, or just DECTCEM's
  // ESC [ ? 25 l / h where they hold it); both empty where the entry
  // cannot hide it.
  ControlString hideCursor;
  ControlString showCursor;

  // Autowrap off and on (rmam / smam, or DECAWM ESC [ ? 7 l / h on the
  // terminals known to take it); both empty where neither: then writing
  // column 80 leaves the cursor there (the entry's xenl).
  ControlString autowrapOff;
  ControlString autowrapOn;

  // smcup / rmcup; both empty when the terminal has no alternate screen.
  ControlString enterAlternateScreen;
  ControlString leaveAlternateScreen;

  // The steady underline (Ss 4, or DECSCUSR where terminfo is silent but
  // the terminal is xterm-like; a steady block where the underline cannot
  // be seen, as in mlterm) and what gives the terminal its own shape back
  // where it did not answer (ESC [ 0 SP q where that is the shape set in
  // its settings, a steady block in rxvt-unicode, else Se); both empty
  // where the terminal would print a shape request (the Linux console).
  ControlString underlineCursor;
  ControlString ownCursor;
  // The shape the terminal answers (DECRQSS) is the one it shows; kitty
  // names another, and gets its own shape back instead.
  bool shapeAnswerHolds = true;

  // The terminal parses OSC and DCS: the console may ask the cursor shape
  // (DECRQSS) and set the cursor colour (OSC 12). Never on the Linux console.
  bool parsesStringSequences = true;
  // Besides, the console asks the cursor shape (DECRQSS) only where the
  // entry says xterm (XT) or describes shapes (Ss): GNU screen sends a DCS
  // on to the terminal around it as it stands, which prints it as text.
  bool asksCursorShape = true;

  // The line-drawing set, used for the blocks outside UTF-8: enacs, smacs,
  // rmacs, and the characters acsc maps the three blocks to (0 where acsc
  // has none, and the block gets an ASCII stand-in).
  ControlString enableLineDrawing;
  ControlString startLineDrawing;
  ControlString endLineDrawing;
  char lightShadeAcs = 0;   // acsc 'h' (board of squares)
  char mediumShadeAcs = 0;  // acsc 'a' (checker board)
  char fullBlockAcs = 0;    // acsc '0' (solid square block)
};

// DECSCUSR, ESC [ N SP q, the cursor shapes of xterm's kind.
enum CursorShape {
  ownDefaultShape = 0,  // the terminal's default (a blinking block in xterm)
  steadyBlockShape = 2,
  steadyUnderlineShape = 4,
};
// s becomes the DECSCUSR of shape (0..9).
void setCursorShape(ControlString& s, int shape);

// xterm's cursor shapes: the steady underline and xterm's Se, the steady
// block.
void useXtermCursorShapes(TerminalDescription& d);

// The cursor hidden and shown with DECTCEM (ESC [ ? 25 l / h), autowrap
// off and on with DECAWM (ESC [ ? 7 l / h), as xterm's kind does.
void useDecModes(TerminalDescription& d);

// An xterm-like UTF-8 terminal with 16 colours and bce, DECSCUSR shapes
// (xterm's Ss 4 and Se) and no alternate screen: what the console drove
// before it read terminfo, and what tests get unless they say otherwise.
TerminalDescription xtermLikeDescription();
