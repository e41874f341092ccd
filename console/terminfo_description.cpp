#include "console/terminfo_description.h"

#include "console/cell.h"  // the screen's size

#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/cp437.h"

// Last: <term.h> defines a macro for every capability name (lines, bell...).
#include <term.h>

namespace {

constexpr const char* suggestion = "xterm-256color";

// TERM as it can safely go into a message: control bytes would reach the
// terminal the message is printed on.
std::string printable(const char* text) {
  std::string shown;
  for (const char* c = text; *c != '\0' && shown.size() < 40; ++c)
    shown += isPrintableAscii(static_cast<unsigned char>(*c)) ? *c : '?';
  if (std::strlen(text) > 40) shown += "...";
  return "\"" + shown + "\"";
}

enum class Lack { entry, cursorAddressing, colours, ansi, stringParameter };

// detail: the number of colours, or the capability that takes a string.
std::string refusalFor(const char* term, Lack lack, int colours = 0, const char* detail = "") {
  std::string prefix = "wordsearch: ";
  if (term == nullptr || *term == '\0')
    return prefix + "TERM is not set; set it to your terminal's type, such as " + suggestion;
  std::string name = "terminal " + printable(term);
  if (lack == Lack::entry)
    return prefix + name + " has no terminfo entry; set TERM to your terminal's type, such as " +
           suggestion;
  if (lack == Lack::cursorAddressing)
    return prefix + name + " cannot move its cursor; the game needs a terminal such as " +
           suggestion;
  if (lack == Lack::ansi)
    return prefix + name +
           " does not take ANSI (ECMA-48) cursor and colour sequences; the game needs " +
           "a terminal such as " + suggestion;
  if (lack == Lack::stringParameter)
    return prefix + name + " has a terminfo entry the game cannot use (its " + detail +
           " takes a string); the game needs a terminal such as " + suggestion;
  std::string what =
      colours <= 0 ? "has no colours" : "has only " + std::to_string(colours) + " colours";
  return prefix + name + " " + what + "; the game needs a colour terminal such as " + suggestion;
}

// A capability string, or an empty view when the entry has none.
std::string_view capability(const char* name) {
  char* value = tigetstr(name);
  // tigetstr says "not a string capability" with the address -1.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

bool hasFlag(const char* name) { return tigetflag(name) > 0; }

// Drops terminfo's padding ($<5>, $<2*/>): delays for hardware terminals
// that a terminal emulator does not need and would print.
std::string withoutPadding(std::string_view text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      size_t end = text.find('>', i);
      if (end != std::string_view::npos &&
          text.substr(i + 2, end - i - 2).find_first_not_of("0123456789.*/") ==
              std::string_view::npos) {
        i = end;
        continue;
      }
    }
    result += text[i];
  }
  return result;
}

// Copies text; false (and s left empty) when it does not fit or holds a
// byte above 127 (an 8-bit control, or a character of some code page).
bool store(ControlString& s, std::string_view text) {
  std::string plain = withoutPadding(text);
  if (plain.size() > sizeof s.bytes) return false;
  for (char c : plain)
    if (static_cast<unsigned char>(c) > 127) return false;
  std::memcpy(s.bytes, plain.data(), plain.size());
  s.length = static_cast<int>(plain.size());
  return true;
}

// Whether a parameterised capability takes numbers only: no %s (with its
// [:flags][width][.precision]) and no %l pops a parameter as a string,
// which tiparm would read as an address. Each % is looked at on its own,
// so that nothing can hide one: at worst a usable entry is refused.
bool takesNumbersOnly(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (text[i + 1] == '%') {
      ++i;  // a plain %
      continue;
    }
    size_t j = i + 1;
    if (text[j] == 'l') return false;
    auto skip = [&](std::string_view set) {
      while (j < text.size() && set.find(text[j]) != std::string_view::npos) ++j;
    };
    if (text[j] == ':') {
      ++j;
      skip("-+# ");
    }
    skip("0123456789.");
    if (j < text.size() && text[j] == 's') return false;
  }
  return true;
}

// A parameterised capability with its parameters filled in, padding
// dropped; empty when the entry has none. Never called for a capability
// that takes a string (the reading refuses such an entry first).
std::string expanded(std::string_view text, int first, int second = 0) {
  if (text.empty() || !takesNumbersOnly(text)) return "";
  // All nine parameters, so that an entry naming %p9 reads a zero.
  const char* result = tiparm(text.data(), first, second, 0, 0, 0, 0, 0, 0, 0);
  return result != nullptr ? withoutPadding(result) : "";
}

// The capabilities the console fills parameters into.
constexpr const char* parameterised[] = {"cup", "setaf", "setf", "Ss",
                                         "hpa", "vpa", "cuu", "cud", "cuf", "cub"};

// The first of them that takes a string; nullptr when none does.
const char* takingAString() {
  for (const char* name : parameterised)
    if (!takesNumbersOnly(capability(name))) return name;
  return nullptr;
}

// The console moves the cursor and sets colours with ECMA-48's CUP and SGR,
// as nearly every terminal of today does; some older ones have a language
// of their own.
bool takesAnsiSequences() {
  std::string_view ansiColour = capability("setaf");
  // Red: 1 in ANSI's order, 4 in setf's; \e[31m, \e[38;5;1m, \e[31;22m...
  std::string red = !ansiColour.empty() ? expanded(ansiColour, 1) : expanded(capability("setf"), 4);
  std::string_view cup = capability("cup");
  return expanded(cup, 0, 0) == "\x1b[1;1H" && expanded(cup, 24, 79) == "\x1b[25;80H" &&
         red.starts_with("\x1b[") && red.ends_with("m");
}

// Pairs go together: switching on what cannot be switched off is worse
// than not switching at all.
void storePair(ControlString& on, std::string_view onText, ControlString& off,
               std::string_view offText) {
  if (onText.empty() || offText.empty() || !store(on, onText) || !store(off, offText))
    on = off = {};
}

// The Linux console and its relatives: the name says so, or the entry sets
// the cursor with the console's own ESC [ ? N c.
bool linuxConsoleFamily(const char* term) {
  if (std::strncmp(term, "linux", 5) == 0) return true;
  for (const char* name : {"cnorm", "civis", "cvvis"}) {
    std::string_view value = capability(name);
    if (value.find("\x1b[?0c") != value.npos || value.find("\x1b[?1c") != value.npos) return true;
  }
  return false;
}

// Speaks xterm's control language: the entry says so (XT), or it moves the
// cursor and names F10 the way xterm does.
bool xtermLike() {
  return hasFlag("XT") ||
         (capability("cup") == "\x1b[%i%p1%d;%p2%dH" && capability("kf10") == "\x1b[21~");
}

// The terminal emulators whose cursor shapes need more than the entry.
enum class Emulator { other, xterm, urxvt, mlterm, defaultIsZero, kitty, screen };

bool startsWith(const char* text, const char* prefix) {
  return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Which terminal runs the game: a name TERM gives first (a multiplexer
// inherits the variables of the window around it), then what emulators
// set in the environment.
Emulator emulatorOf(const char* term, EnvironmentLookup environment) {
  auto has = [&](const char* name) { return environment(name) != nullptr; };
  if (startsWith(term, "screen")) return has("TMUX") ? Emulator::defaultIsZero : Emulator::screen;
  if (startsWith(term, "tmux")) return Emulator::defaultIsZero;
  if (startsWith(term, "xterm-kitty") || has("KITTY_WINDOW_ID")) return Emulator::kitty;
  if (startsWith(term, "rxvt-unicode") || startsWith(environment("COLORTERM"), "rxvt"))
    return Emulator::urxvt;
  if (startsWith(term, "mlterm") || has("MLTERM")) return Emulator::mlterm;
  if (startsWith(term, "alacritty") || startsWith(term, "st-") || std::strcmp(term, "st") == 0 ||
      has("ALACRITTY_SOCKET") || has("ALACRITTY_WINDOW_ID") || has("KONSOLE_VERSION") ||
      has("VTE_VERSION"))
    return Emulator::defaultIsZero;
  return startsWith(term, "xterm") ? Emulator::xterm : Emulator::other;
}

// The shapes as the emulator needs them: mlterm draws the underline in
// black, unseen on black cells, so it gets the nearest visible form, a
// steady block. Its own shape back where it does not answer: ESC [ 0 SP q
// is the shape set in the settings of most emulators, but a blinking
// block in xterm, rxvt-unicode and mlterm, whose own is the steady block.
void fitCursorToEmulator(TerminalDescription& d, Emulator emulator) {
  if (d.underlineCursor.empty()) return;
  if (emulator == Emulator::mlterm) setCursorShape(d.underlineCursor, steadyBlockShape);
  if (emulator == Emulator::urxvt) setCursorShape(d.ownCursor, steadyBlockShape);
  if (emulator == Emulator::defaultIsZero || emulator == Emulator::kitty)
    setCursorShape(d.ownCursor, ownDefaultShape);
  d.shapeAnswerHolds = emulator != Emulator::kitty;  // it names another shape
}

void describeCursor(TerminalDescription& d, bool xterm) {
  std::string_view shape = capability("Ss");
  if (!shape.empty()) {
    std::string underline = expanded(shape, steadyUnderlineShape);
    std::string_view back = capability("Se");
    std::string own = back.empty() ? expanded(shape, steadyBlockShape) : std::string(back);
    storePair(d.underlineCursor, underline, d.ownCursor, own);
  } else if (xterm) {
    useXtermCursorShapes(d);
  }
}

// The characters acsc gives for the line-drawing glyphs 'h', 'a' and '0'.
void describeLineDrawing(TerminalDescription& d) {
  std::string_view pairs = capability("acsc");
  storePair(d.startLineDrawing, capability("smacs"), d.endLineDrawing, capability("rmacs"));
  if (d.startLineDrawing.empty()) return;
  store(d.enableLineDrawing, capability("enacs"));
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    char glyph = pairs[i + 1];
    // A control or a code-page byte: a stand-in is safer.
    if (!isPrintableAscii(static_cast<unsigned char>(glyph))) continue;
    if (pairs[i] == 'h') d.lightShadeAcs = glyph;
    if (pairs[i] == 'a') d.mediumShadeAcs = glyph;
    if (pairs[i] == '0') d.fullBlockAcs = glyph;
  }
}

// Whether the entry's name capability is ECMA-48's ESC [ n final, n the
// parameter given (plus one where oneBased), for the numbers the game needs.
bool ecma48Form(const char* name, char final, bool oneBased, int largest) {
  std::string_view text = capability(name);
  for (int n : {1, largest}) {
    std::string wanted = "\x1b[" + std::to_string(oneBased ? n + 1 : n) + final;
    if (expanded(text, n) != wanted) return false;
  }
  return true;
}

void describeMoves(TerminalDescription& d) {
  d.columnAddress = ecma48Form("hpa", 'G', true, screenColumns - 1);
  d.rowAddress = ecma48Form("vpa", 'd', true, screenRows - 1);
  d.cursorUp = ecma48Form("cuu", 'A', false, screenRows - 1);
  d.cursorDown = ecma48Form("cud", 'B', false, screenRows - 1);
  d.cursorRight = ecma48Form("cuf", 'C', false, screenColumns - 1);
  d.cursorLeft = ecma48Form("cub", 'D', false, screenColumns - 1);
  d.carriageReturn = capability("cr") == "\r";
  d.lineFeed = capability("cud1") == "\n";
  d.backspace = capability("cub1") == "\b";
}

// Colours, erasing and the cursor's visibility. A terminal known to take
// ECMA-48 whole (xterm's kind, the Linux console) gets the shortest forms
// beyond its entry: numbers 1 left out, SGR 22 and 27, ED 2, DECAWM.
void describeAttributes(TerminalDescription& d, bool ecma48) {
  d.defaultsLeftOut = ecma48;
  d.bold = capability("bold") == "\x1b[1m";
  d.boldOffAlone = ecma48;
  d.reverseOffAlone = ecma48 || capability("rmso") == "\x1b[27m";
  store(d.clearScreen, capability("clear"));
  d.eraseAll = ecma48 || d.clearScreen.view().find("\x1b[2J") != std::string_view::npos;
  d.backgroundColourErase = hasFlag("bce") && capability("el") == "\x1b[K" &&
                            (d.eraseAll || !d.clearScreen.empty());
  std::string_view hide = capability("civis");
  std::string_view show = capability("cnorm");
  if (hide.find("\x1b[?25l") != hide.npos && show.find("\x1b[?25h") != show.npos) {
    store(d.hideCursor, "\x1b[?25l");  // DECTCEM alone, the part that hides and shows
    store(d.showCursor, "\x1b[?25h");
  } else {
    storePair(d.hideCursor, hide, d.showCursor, show);
  }
  storePair(d.autowrapOff, capability("rmam"), d.autowrapOn, capability("smam"));
  // Without a way to turn it off, a terminal that wraps at once after
  // column 80 (am without xenl) would scroll on the last cell: DECAWM is
  // worth a try there too. One that waits there (xenl) needs nothing.
  bool wrapsAtOnce = hasFlag("am") && !hasFlag("xenl");
  if (d.autowrapOff.empty() && (ecma48 || wrapsAtOnce)) {
    store(d.autowrapOff, "\x1b[?7l");
    store(d.autowrapOn, "\x1b[?7h");
  }
}

bool isUtf8(const char* codeset) {
  return codeset != nullptr &&
         (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

// Reads the entry loaded by setupterm.
TerminfoReading describeLoaded(const char* term, const char* codeset,
                               EnvironmentLookup environment) {
  TerminfoReading reading;
  if (const char* name = takingAString()) {
    reading.refusal = refusalFor(term, Lack::stringParameter, 0, name);
    return reading;
  }
  int colours = tigetnum("colors");
  bool addressable = !capability("cup").empty();
  if (!addressable || colours < 8 || !takesAnsiSequences()) {
    Lack lack = !addressable ? Lack::cursorAddressing : colours < 8 ? Lack::colours : Lack::ansi;
    reading.refusal = refusalFor(term, lack, colours);
    return reading;
  }
  TerminalDescription& d = reading.description;
  d.colours = colours >= 16 ? 16 : 8;
  d.utf8 = isUtf8(codeset);
  storePair(d.enterAlternateScreen, capability("smcup"), d.leaveAlternateScreen,
            capability("rmcup"));
  bool linuxConsole = linuxConsoleFamily(term);
  bool xterm = xtermLike();
  describeMoves(d);
  describeAttributes(d, xterm || linuxConsole);
  if (!linuxConsole) {
    describeCursor(d, xterm);
    fitCursorToEmulator(d, emulatorOf(term, environment));
  }
  d.parsesStringSequences = !linuxConsole && xterm;
  d.asksCursorShape = d.parsesStringSequences && (hasFlag("XT") || !capability("Ss").empty());
  describeLineDrawing(d);
  reading.usable = true;
  return reading;
}

}  // namespace

TerminfoReading describeTerminal(const char* term, const char* codeset,
                                 EnvironmentLookup environment) {
  if (term == nullptr || *term == '\0') return {false, {}, refusalFor(term, Lack::entry)};
  int error = 0;
  TERMINAL* before = cur_term;  // put back afterwards, for a caller that has one
  // With an error out-parameter setupterm neither prints nor exits; with
  // no descriptor it reads nothing from the terminal itself.
  if (setupterm(term, -1, &error) != 0 || error != 1)
    return {false, {}, refusalFor(term, Lack::entry)};
  TerminfoReading reading = describeLoaded(term, codeset, environment);
  del_curterm(cur_term);
  set_curterm(before);
  return reading;
}

const char* processEnvironment(const char* name) { return std::getenv(name); }

const char* localeCodeset() {
  std::setlocale(LC_CTYPE, "");
  return nl_langinfo(CODESET);
}
