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

  // smcup / rmcup; both empty when the terminal has no alternate screen.
  ControlString enterAlternateScreen;
  ControlString leaveAlternateScreen;

  // The steady underline (Ss 4, or DECSCUSR where terminfo is silent but
  // the terminal is xterm-like) and the terminal's own shape back (Se);
  // both empty where the terminal would print a shape request (the Linux
  // console).
  ControlString underlineCursor;
  ControlString ownCursor;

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

// xterm's cursor shapes (DECSCUSR, ESC [ N SP q): the steady underline
// (4) and xterm's Se, the steady block (2; 0 would be a blinking block).
void useXtermCursorShapes(TerminalDescription& d);

// An xterm-like UTF-8 terminal with 16 colours and bce, DECSCUSR shapes
// (xterm's Ss 4 and Se) and no alternate screen: what the console drove
// before it read terminfo, and what tests get unless they say otherwise.
TerminalDescription xtermLikeDescription();
