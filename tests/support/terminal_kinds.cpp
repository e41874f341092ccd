/*
 * Builds a set of terminal descriptions by changing a few properties of the xterm-like default,
 * and works out which picture such a terminal should show for a screen model. The small helpers
 * edit a description in place, so a kind can apply one of them and then adjust the result.
 */
#include "tests/support/terminal_kinds.h"

#include <cstring>

// The reset drops every byte of an earlier, longer value. The text must fit in s.bytes, since only
// its own length bounds the copy.
void setControl(ControlString& s, std::string_view text) {
  s = ControlString{};
  text.copy(s.bytes, text.size());
  s.length = static_cast<int>(text.size());
}

namespace {

// What Emacs' term has (eterm-color): CUP with every number, the relative
// moves, bold that only SGR 0 turns off, clear, and no DEC modes.
void emacsTerm(TerminalDescription& t) {
  t.colours = 8;
  t.backgroundColourErase = false;
  t.columnAddress = t.rowAddress = false;
  t.defaultsLeftOut = false;
  t.boldOffAlone = false;
  t.eraseAll = false;
  setControl(t.clearScreen, "\x1b[H\x1b[J");
  t.hideCursor = t.showCursor = ControlString{};
  t.autowrapOff = t.autowrapOn = ControlString{};
  t.underlineCursor = t.ownCursor = ControlString{};
  t.parsesStringSequences = false;
}

void xtermLines(TerminalDescription& t) {
  setControl(t.startLineDrawing, "\x1b(0");
  setControl(t.endLineDrawing, "\x1b(B");
  t.lightShadeAcs = 'h';
  t.mediumShadeAcs = 'a';
  t.fullBlockAcs = '0';
}

}  // namespace

std::vector<TerminalKind> terminalKinds() {
  std::vector<TerminalKind> kinds;
  auto add = [&](const char* what, auto change) {
    // Each kind starts from a fresh default, so changes made for one do not reach the next.
    TerminalDescription t = xtermLikeDescription();
    change(t);
    kinds.push_back(TerminalKind{what, t});
  };
  add("16 colours, bce, UTF-8", [](TerminalDescription&) {});
  add("8 colours", [](TerminalDescription& t) { t.colours = 8; });
  add("no bce", [](TerminalDescription& t) { t.backgroundColourErase = false; });
  add("line-drawing set", [](TerminalDescription& t) {
    t.utf8 = false;
    xtermLines(t);
  });
  add("line-drawing set shifted in and out, no cursor shapes", [](TerminalDescription& t) {
    t.utf8 = false;
    // The set is put in G1 once; after that the single bytes SO and SI switch it on and off.
    setControl(t.enableLineDrawing, "\x1b)0");
    setControl(t.startLineDrawing, "\x0e");
    setControl(t.endLineDrawing, "\x0f");
    t.lightShadeAcs = 'h';
    t.mediumShadeAcs = 'a';
    t.fullBlockAcs = '0';
    t.underlineCursor = ControlString{};
    t.ownCursor = ControlString{};
    t.parsesStringSequences = false;
  });
  add("stand-ins", [](TerminalDescription& t) { t.utf8 = false; });
  add("shades drawn, full block a stand-in", [](TerminalDescription& t) {
    t.utf8 = false;
    xtermLines(t);
    // Has to follow xtermLines, which sets this letter.
    t.fullBlockAcs = 0;
  });
  add("Emacs' term: no CHA, VPA, SGR 22 or DEC modes, every number sent", emacsTerm);
  add("Emacs' term outside UTF-8: stand-ins, reverse off only by SGR 0", [](TerminalDescription& t) {
    emacsTerm(t);
    t.utf8 = false;
    t.reverseOffAlone = false;
  });
  add("cursor moves by CUP only, no bce", [](TerminalDescription& t) {
    t.backgroundColourErase = false;
    t.columnAddress = t.rowAddress = false;
    t.cursorUp = t.cursorDown = t.cursorRight = t.cursorLeft = false;
    t.carriageReturn = t.lineFeed = t.backspace = false;
  });
  add("8 colours, no bce, stand-ins", [](TerminalDescription& t) {
    t.colours = 8;
    t.backgroundColourErase = false;
    t.utf8 = false;
  });
  return kinds;
}

void expectedPicture(const TerminalDescription& t, const ScreenModel& model, ScreenModel& picture) {
  // picture is a reference to the whole array, so sizeof covers the full grid.
  std::memcpy(picture, model, sizeof picture);
  if (t.utf8) return;
  for (auto& row : picture)
    for (Cell& shown : row) {
      if (shown.code == 176) {
        if (t.lightShadeAcs == 0) shown.code = ':';
      } else if (shown.code == 177) {
        if (t.mediumShadeAcs == 0) shown.code = '#';
      } else if (shown.code == 219) {
        // Swaps the colours: a full block in 14 on 1 becomes a blank in 1 on 14.
        if (t.fullBlockAcs == 0) shown = Cell{' ', shown.background, shown.foreground};
      } else if (shown.code >= 127 || (shown.code > 0 && shown.code < 32)) {
        // Code 0 is not replaced, because it counts as a blank.
        shown.code = '?';
      }
    }
}
