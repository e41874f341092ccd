// Decodes the bytes a Linux terminal sends for a key press into PC keys.
//
// What comes out:
// - Characters: printable ASCII as itself; Enter (CR, LF, keypad ESC O M)
//   13; Backspace (DEL, BS) 8; Tab 9; other control characters as
//   themselves; NUL nothing; keypad keys in application mode as the digits
//   and signs printed on them; UTF-8 characters as their PC code 128..255
//   when the PC set has one (in a single-byte charset, bytes 128..255
//   through the table the console gave).
// - Keys without a character (code 0 + scan): F1-F12 plain, Shift, Ctrl,
//   Alt; the cursor and editing keys plain and with Shift (same code); Ctrl
//   with Left 115, Right 116, Home 119, End 117, Page Up 132, Page Down 118;
//   Shift+Tab 15; Alt with a letter, a digit, '-' or '=' (also when the
//   Alt key's bytes are those of a sequence's start and nothing followed
//   within the wait: ESC O is Alt+O, ESC P Alt+P, ESC X Alt+X).
// - Dropped: the combinations that only the PC's extended keyboard read
//   gives a code for (141 and up: Ctrl+Up, Ctrl+Down, Ctrl or Alt with
//   Insert or Delete, Alt with the cursor keys, Ctrl or Alt with Tab), Alt
//   with other signs, keypad 5 with Num Lock off, and every other sequence,
//   whole: none of its bytes is ever given as a character.
// - Also dropped, one press giving one key or none: Alt with a control key
//   or a character beyond ASCII (the PC's Alt+Backspace, Alt+Enter and
//   Alt+Tab come only from the extended read, like Alt with the cursor
//   keys); X10 mouse reports (ESC [ M and three raw bytes); string
//   sequences (OSC ESC ], DCS ESC P, APC ESC _, PM ESC ^, SOS ESC X) up to
//   ST (ESC \), for OSC also BEL, or a cancelling CAN or SUB, however long.
//   The two replies the console asks for, the cursor shape (DECRQSS) and
//   the cursor colour (OSC 12), are kept in replies(): the first of each
//   kind that was asked for, in a form terminals answer with.
//
// When several modifiers are held the key takes the code of one: Alt, else
// Ctrl, else Shift, as the PC keyboard does. The xterm Meta bit counts as
// Alt; modifier bits above Meta (kitty's) are ignored.
#include "console/key_decoder.h"

#include <cstddef>
#include <string_view>

#include "console/cp437.h"

namespace {

constexpr unsigned char esc = 0x1B;
constexpr unsigned char bel = 0x07;
constexpr unsigned char can = 0x18;
constexpr unsigned char sub = 0x1A;

enum Modifier : unsigned char { shiftKey = 1, ctrlKey = 2, altKey = 4 };

enum class Pc : unsigned char {
  none, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  home, up, pageUp, left, right, end, down, pageDown, insert, del, backTab,
};

// Scan codes by modifier; 0 where the console drops the combination.
struct PcCodes {
  unsigned char plain, shift, ctrl, alt;
};

constexpr PcCodes pcCodes[] = {
    {0, 0, 0, 0},                                              // none
    {59, 84, 94, 104},   {60, 85, 95, 105},   {61, 86, 96, 106},   // F1-F3
    {62, 87, 97, 107},   {63, 88, 98, 108},   {64, 89, 99, 109},   // F4-F6
    {65, 90, 100, 110},  {66, 91, 101, 111},  {67, 92, 102, 112},  // F7-F9
    {68, 93, 103, 113},  {133, 135, 137, 139}, {134, 136, 138, 140},  // F10-F12
    {71, 71, 119, 0},    {72, 72, 0, 0},      {73, 73, 132, 0},    // Home Up PgUp
    {75, 75, 115, 0},    {77, 77, 116, 0},                         // Left Right
    {79, 79, 117, 0},    {80, 80, 0, 0},      {81, 81, 118, 0},    // End Down PgDn
    {82, 82, 0, 0},      {83, 83, 0, 0},                           // Insert Delete
    {15, 15, 0, 0},                                            // Shift+Tab
};

// CSI number ~ (xterm, VT220, rxvt, Linux, tmux). The shifted numbers are
// rxvt's and the Linux console's Shift+F3..F10; 23 and 24 are also their
// Shift+F1/F2, which cannot be told from F11/F12.
struct NumberKey {
  unsigned char number;
  Pc key;
  unsigned char modifiers;
};

constexpr NumberKey numberKeys[] = {
    {1, Pc::home, 0},    {2, Pc::insert, 0},  {3, Pc::del, 0},
    {4, Pc::end, 0},     {5, Pc::pageUp, 0},  {6, Pc::pageDown, 0},
    {7, Pc::home, 0},    {8, Pc::end, 0},     {11, Pc::f1, 0},
    {12, Pc::f2, 0},     {13, Pc::f3, 0},     {14, Pc::f4, 0},
    {15, Pc::f5, 0},     {17, Pc::f6, 0},     {18, Pc::f7, 0},
    {19, Pc::f8, 0},     {20, Pc::f9, 0},     {21, Pc::f10, 0},
    {23, Pc::f11, 0},    {24, Pc::f12, 0},    {25, Pc::f3, shiftKey},
    {26, Pc::f4, shiftKey}, {28, Pc::f5, shiftKey}, {29, Pc::f6, shiftKey},
    {31, Pc::f7, shiftKey}, {32, Pc::f8, shiftKey}, {33, Pc::f9, shiftKey},
    {34, Pc::f10, shiftKey},
};

// rxvt's endings of a number key: ~ plain, $ Shift, ^ Ctrl, @ Ctrl+Shift.
struct Ending {
  unsigned char final;
  unsigned char modifiers;
};

constexpr Ending endings[] = {
    {'~', 0}, {'$', shiftKey}, {'^', ctrlKey}, {'@', ctrlKey | shiftKey},
};

// Final letters of CSI (ESC [ x, ESC [ 1 ; m x) and SS3 (ESC O x).
struct LetterKey {
  unsigned char final;
  Pc key;
  unsigned char modifiers;
};

// Keypad 5 with Num Lock off (E, G) has no entry and is dropped.
constexpr LetterKey csiLetters[] = {
    {'A', Pc::up, 0},    {'B', Pc::down, 0},  {'C', Pc::right, 0},
    {'D', Pc::left, 0},  {'H', Pc::home, 0},  {'F', Pc::end, 0},
    {'P', Pc::f1, 0},    {'Q', Pc::f2, 0},    {'R', Pc::f3, 0},
    {'S', Pc::f4, 0},    {'Z', Pc::backTab, 0},
    // rxvt's Shift with the arrows.
    {'a', Pc::up, shiftKey},    {'b', Pc::down, shiftKey},
    {'c', Pc::right, shiftKey}, {'d', Pc::left, shiftKey},
};

// Keypad 5 with Num Lock off in cursor application mode (E) is dropped.
constexpr LetterKey ss3Letters[] = {
    {'A', Pc::up, 0},    {'B', Pc::down, 0},  {'C', Pc::right, 0},
    {'D', Pc::left, 0},  {'H', Pc::home, 0},  {'F', Pc::end, 0},
    {'P', Pc::f1, 0},    {'Q', Pc::f2, 0},    {'R', Pc::f3, 0},
    {'S', Pc::f4, 0},
    // rxvt's Ctrl with the arrows.
    {'a', Pc::up, ctrlKey},    {'b', Pc::down, ctrlKey},
    {'c', Pc::right, ctrlKey}, {'d', Pc::left, ctrlKey},
};

// The Linux console's ESC [ [ A .. E.
constexpr LetterKey linuxLetters[] = {
    {'A', Pc::f1, 0}, {'B', Pc::f2, 0}, {'C', Pc::f3, 0},
    {'D', Pc::f4, 0}, {'E', Pc::f5, 0},
};

// Keypad keys in application keypad mode (ESC O x): their characters.
struct CharacterKey {
  unsigned char final;
  unsigned char code;
};

constexpr CharacterKey ss3Characters[] = {
    {'M', 13},  {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'},
    {'t', '4'}, {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'},
    {'y', '9'}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'},
    {'n', '.'}, {'o', '/'},
};
// ESC O u is also what rxvt sends for keypad 5 with Num Lock off; it is the
// keypad's 5 in application mode everywhere, so it gives "5" in both cases.

// Alt + a key (ESC then the key): the PC's Alt codes, either letter case.
constexpr auto altCodes = [] {
  struct Table {
    unsigned char code[128] = {};
  } table;
  auto row = [&table](const char* keys, unsigned char first) {
    for (int i = 0; keys[i] != 0; ++i) {
      const auto c = static_cast<unsigned char>(keys[i]);
      table.code[c] = static_cast<unsigned char>(first + i);
      table.code[c - 'a' + 'A'] = static_cast<unsigned char>(first + i);
    }
  };
  row("qwertyuiop", 16);
  row("asdfghjkl", 30);
  row("zxcvbnm", 44);
  const char* digits = "1234567890";
  for (int i = 0; i < 10; ++i) {
    table.code[static_cast<unsigned char>(digits[i])] = static_cast<unsigned char>(120 + i);
  }
  table.code[static_cast<unsigned char>('-')] = 130;
  table.code[static_cast<unsigned char>('=')] = 131;
  return table;
}();

// The xterm modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8).
unsigned char xtermModifiers(int parameter) {
  if (parameter < 2) return 0;
  const int bits = parameter - 1;
  unsigned char modifiers = 0;
  if (bits & 1) modifiers |= shiftKey;
  if (bits & (2 | 8)) modifiers |= altKey;
  if (bits & 4) modifiers |= ctrlKey;
  return modifiers;
}

Key pcKey(Pc key, unsigned char modifiers) {
  const PcCodes& codes = pcCodes[static_cast<int>(key)];
  unsigned char scan = codes.plain;
  if (modifiers & altKey) {
    scan = codes.alt;
  } else if (modifiers & ctrlKey) {
    scan = codes.ctrl;
  } else if (modifiers & shiftKey) {
    scan = codes.shift;
  }
  return Key{0, scan};
}

template <typename Entry, std::size_t size>
const Entry* findFinal(const Entry (&table)[size], unsigned char final) {
  for (const Entry& entry : table) {
    if (entry.final == final) return &entry;
  }
  return nullptr;
}

bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// Alt with the key that sends byte; the empty Key where the PC has no code.
Key altWith(unsigned char byte) {
  return Key{0, byte < 0x80 ? altCodes.code[byte] : static_cast<unsigned char>(0)};
}

bool isStringIntroducer(unsigned char byte) {
  return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// Writes key when it is one (not the empty Key{0, 0}); returns the count.
int put(Key key, Key* out) {
  if (key.code == 0 && key.scan == 0) return 0;
  *out = key;
  return 1;
}

}  // namespace

namespace {
bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// How many hex digits text starts with.
std::size_t hexDigits(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && isHexDigit(text[n])) ++n;
  return n;
}
}  // namespace

bool isAnsweredColour(std::string_view colour) {
  if (colour.substr(0, 1) == "#") {
    const std::size_t n = hexDigits(colour.substr(1));
    return n == colour.size() - 1 && n % 3 == 0 && n >= 3 && n <= 12;
  }
  if (colour.substr(0, 4) != "rgb:") return false;
  std::string_view rest = colour.substr(4);
  for (int part = 0; part < 3; ++part) {
    const std::size_t n = hexDigits(rest);
    if (n < 1 || n > 4) return false;
    rest.remove_prefix(n);
    if (part < 2) {
      if (rest.substr(0, 1) != "/") return false;
      rest.remove_prefix(1);
    }
  }
  return rest.empty();
}

void KeyDecoder::expectReplies(bool cursorShape, bool cursorColour, long long askedMs) {
  awaitingShape_ = cursorShape;
  awaitingColour_ = cursorColour;
  answersUntilMs_ = askedMs + answerWaitMs;
}

bool isF10(Key key) {
  const PcCodes& f10 = pcCodes[static_cast<int>(Pc::f10)];
  return key.code == 0 && key.scan != 0 &&
         (key.scan == f10.plain || key.scan == f10.shift || key.scan == f10.ctrl ||
          key.scan == f10.alt);
}

int KeyDecoder::feed(unsigned char byte, long long nowMs, Key* out) {
  // A byte that comes after the wait first settles what is held, as expire
  // would have, so two presses never join into one sequence.
  int count = 0;
  if (state_ != State::ground && nowMs - lastByteMs_ >= escapeWaitMs) {
    count = expire(nowMs, out);
  }
  lastByteMs_ = nowMs;
  return count + step(byte, out + count);
}

int KeyDecoder::expire(long long nowMs, Key* out) {
  if (state_ == State::ground || nowMs - lastByteMs_ < escapeWaitMs) return 0;
  const int count = expireHeld(out);
  state_ = State::ground;
  return count;
}

// An unfinished sequence at the end of the wait. A lone ESC is Esc; ESC ESC
// is Alt+Esc, which has no code of its own, so it too is one Esc. An
// introducer that nothing followed was the Alt key with the same bytes
// (ESC O Alt+O, ESC P Alt+P, ESC [ or ESC ] an Alt key without a code), an
// extra ESC before it an Esc; a terminal's reply always comes in one burst.
// Anything longer (ESC [ 1, half a character, a string cut short, even
// right after the ESC of its ST) is dropped.
int KeyDecoder::expireHeld(Key* out) const {
  switch (state_) {
    case State::escape:
    case State::escapeEscape: return put(Key{27, 0}, out);
    case State::csi:
    case State::ss3: {
      if (!empty_) return 0;
      const int count = alt_ ? put(Key{27, 0}, out) : 0;
      return count + put(altWith(state_ == State::csi ? '[' : 'O'), out + count);
    }
    case State::string: return bodyLength_ == 0 ? put(altWith(introducer_), out) : 0;
    default: return 0;
  }
}

long long KeyDecoder::msUntilExpiry(long long nowMs) const {
  if (state_ == State::ground) return -1;
  const long long left = lastByteMs_ + escapeWaitMs - nowMs;
  return left > 0 ? left : 0;
}

void KeyDecoder::setSingleByteCharset(const unsigned char* table) {
  singleByte_ = table != nullptr;
  for (int i = 0; i < 128; ++i) charset_[i] = singleByte_ ? table[i] : 0;
}

int KeyDecoder::step(unsigned char byte, Key* out) {
  switch (state_) {
    case State::ground: return stepGround(byte, out);
    case State::escape: return stepEscape(byte, out);
    case State::escapeEscape: return stepEscapeEscape(byte, out);
    case State::csi:
    case State::linuxKey:
    case State::ss3: return stepSequence(byte, out);
    case State::utf8: return stepUtf8(byte, out);
    case State::mouse:
      // Raw bytes, each 32 and up; an ESC is the start of what comes next.
      if (byte == esc) return abandon(byte, out);
      if (--mouseBytesLeft_ == 0) state_ = State::ground;
      return 0;
    case State::string:
    case State::stringEscape: return stepString(byte, out);
  }
  return 0;
}

int KeyDecoder::stepGround(unsigned char byte, Key* out) {
  if (byte == esc) {
    state_ = State::escape;
    return 0;
  }
  if (byte >= 0x80) {
    if (!singleByte_) return startUtf8(byte, false);
    // Codes below 128 in the table would be control glyphs: dropped.
    const unsigned char code = charset_[byte - 0x80];
    return code >= 0x80 ? put(Key{code, 0}, out) : 0;
  }
  switch (byte) {
    case 0: return 0;
    case '\r':
    case '\n': return put(Key{13, 0}, out);
    case 0x7F:
    case 0x08: return put(Key{8, 0}, out);
    default: return put(Key{byte, 0}, out);
  }
}

// UTF-8 lead bytes; the ranges of the first continuation byte rule out
// overlong forms, surrogates and code points beyond U+10FFFF. With drop, the
// character is read whole and given as nothing.
int KeyDecoder::startUtf8(unsigned char byte, bool drop) {
  state_ = State::ground;
  nextLow_ = 0x80;
  nextHigh_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    continuationsLeft_ = 1;
    codePoint_ = byte & 0x1Fu;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    continuationsLeft_ = 2;
    codePoint_ = byte & 0x0Fu;
    if (byte == 0xE0) nextLow_ = 0xA0;
    if (byte == 0xED) nextHigh_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    continuationsLeft_ = 3;
    codePoint_ = byte & 0x07u;
    if (byte == 0xF0) nextLow_ = 0x90;
    if (byte == 0xF4) nextHigh_ = 0x8F;
  } else {
    return 0;  // a stray continuation byte or a lead no character uses
  }
  dropCharacter_ = drop;
  state_ = State::utf8;
  return 0;
}

int KeyDecoder::stepEscape(unsigned char byte, Key* out) {
  if (byte == '[' || byte == 'O') {
    startSequence(byte == '[' ? State::csi : State::ss3, false);
    return 0;
  }
  if (byte == esc) {
    state_ = State::escapeEscape;
    return 0;
  }
  if (isStringIntroducer(byte)) {
    startString(byte);
    return 0;
  }
  state_ = State::ground;
  if (isPrintableAscii(byte)) return put(altWith(byte), out);
  // Alt with a control key or a character beyond ASCII: one press, with no
  // PC code, so nothing. A UTF-8 character goes whole.
  if (byte >= 0x80 && !singleByte_) return startUtf8(byte, true);
  return 0;
}

int KeyDecoder::stepEscapeEscape(unsigned char byte, Key* out) {
  if (byte == '[' || byte == 'O') {
    startSequence(byte == '[' ? State::csi : State::ss3, true);
    return 0;
  }
  // Alt+Esc, given as Esc; the byte starts afresh. No key sends Alt with a
  // string sequence: that is Esc, then a string (a reply right after Esc).
  state_ = State::ground;
  const int count = put(Key{27, 0}, out);
  if (isStringIntroducer(byte)) {
    startString(byte);
    return count;
  }
  return count + stepGround(byte, out + count);
}

void KeyDecoder::startString(unsigned char introducer) {
  state_ = State::string;
  introducer_ = introducer;
  bodyLength_ = 0;
  bodyOverflow_ = false;
}

int KeyDecoder::stepString(unsigned char byte, Key* out) {
  if (state_ == State::stringEscape) {
    if (byte == '\\') {
      finishString();
      return 0;
    }
    // ESC and anything but a backslash: the string is dropped and the ESC
    // begins a new sequence.
    state_ = State::escape;
    return stepEscape(byte, out);
  }
  if (byte == esc) {
    state_ = State::stringEscape;
  } else if (byte == can || byte == sub) {
    state_ = State::ground;  // cancelled
  } else if (byte == bel && introducer_ == ']') {
    finishString();
  } else if (bodyLength_ < bodyCapacity) {
    body_[bodyLength_++] = static_cast<char>(byte);
  } else {
    bodyOverflow_ = true;
  }
  return 0;
}

void KeyDecoder::finishString() {
  state_ = State::ground;
  if (bodyOverflow_) return;
  if (introducer_ == 'P') readShapeReply();
  if (introducer_ == ']') readColourReply();
}

// The DECRQSS answer about the cursor shape: a validity flag, "$r", then the
// setting as it would be sent ("2 q"). Terminals differ on the flag's value
// for a valid request; the setting decides.
void KeyDecoder::readShapeReply() {
  const std::string_view body(body_, static_cast<std::size_t>(bodyLength_));
  if (!awaitingShape_ || lastByteMs_ > answersUntilMs_) return;
  if (body.size() != 6 || (body[0] != '0' && body[0] != '1')) return;
  if (body.substr(1, 2) != "$r" || body.substr(4) != " q") return;
  if (body[3] < '0' || body[3] > '6') return;
  replies_.cursorStyle = body[3] - '0';
  awaitingShape_ = false;
  ++replies_.count;
}

// The OSC 12 answer: "12;" and the colour as the terminal names it. Kept
// only in a form terminals answer with, since it is sent back as is.
void KeyDecoder::readColourReply() {
  const std::string_view body(body_, static_cast<std::size_t>(bodyLength_));
  if (!awaitingColour_ || lastByteMs_ > answersUntilMs_ || body.substr(0, 3) != "12;") return;
  const std::string_view colour = body.substr(3);
  if (!isAnsweredColour(colour)) return;
  awaitingColour_ = false;
  colour.copy(replies_.cursorColour, colour.size());
  replies_.cursorColour[colour.size()] = 0;
  replies_.cursorColourLength = static_cast<int>(colour.size());
  ++replies_.count;
}

void KeyDecoder::startSequence(State state, bool alt) {
  state_ = state;
  alt_ = alt;
  empty_ = true;
  unknown_ = false;
  afterDigit_ = false;
  intermediate_ = false;
  fieldCount_ = 0;
  for (int& field : fields_) field = 0;
}

// A byte that cannot go on a sequence (ESC, a control byte, a byte of
// 0x80 and up): the partial sequence is dropped and the byte decoded anew.
int KeyDecoder::abandon(unsigned char byte, Key* out) {
  state_ = State::ground;
  return stepGround(byte, out);
}

void KeyDecoder::addParameterByte(unsigned char byte) {
  if (fieldCount_ == 0) fieldCount_ = 1;
  if (intermediate_) unknown_ = true;  // parameters after an intermediate
  if (byte >= '0' && byte <= '9') {
    int& field = fields_[fieldCount_ - 1];
    if (field < 10000) field = field * 10 + (byte - '0');  // 10000+ is no key
  } else if (byte == ';') {
    if (fieldCount_ == maxParameters) {
      unknown_ = true;
    } else {
      ++fieldCount_;
    }
  } else {
    unknown_ = true;  // ':' sub-parameters, '<' '=' '>' '?' private markers
  }
  afterDigit_ = byte >= '0' && byte <= '9';
}

int KeyDecoder::stepSequence(unsigned char byte, Key* out) {
  if (isControl(byte) || byte >= 0x80) return abandon(byte, out);
  const bool wasEmpty = empty_;
  empty_ = false;

  if (state_ == State::linuxKey) {
    state_ = State::ground;
    const LetterKey* entry = findFinal(linuxLetters, byte);
    if (entry == nullptr) return 0;
    return put(pcKey(entry->key, alt_ ? altKey : 0), out);
  }
  if (state_ == State::csi && wasEmpty && byte == 'M') {
    state_ = State::mouse;  // an X10 mouse report: three raw bytes follow
    mouseBytesLeft_ = 3;
    return 0;
  }
  if (state_ == State::csi && wasEmpty && byte == '[') {
    state_ = State::linuxKey;  // the second '[' does not end the sequence
    return 0;
  }
  if (state_ == State::ss3) {
    if ((byte >= '0' && byte <= '9') || byte == ';') {
      addParameterByte(byte);
      return 0;
    }
    state_ = State::ground;
    return put(finishSs3(byte), out);
  }
  if (byte >= 0x30 && byte <= 0x3F) {
    addParameterByte(byte);
    return 0;
  }
  // rxvt ends its sequences with '$', an intermediate byte by the grammar,
  // right after the digits. Not after a private marker: those are replies.
  const bool rxvtEnd = byte == '$' && afterDigit_ && !unknown_;
  if (byte >= 0x20 && byte <= 0x2F && !rxvtEnd) {
    intermediate_ = true;
    unknown_ = true;
    afterDigit_ = false;
    return 0;
  }
  state_ = State::ground;
  return put(finishCsi(byte), out);
}

Key KeyDecoder::finishCsi(unsigned char final) const {
  if (unknown_) return Key{};
  const unsigned char prefix = alt_ ? altKey : 0;

  if (const Ending* ending = findFinal(endings, final); ending && fieldCount_ >= 1) {
    if (fieldCount_ > 2) return Key{};
    for (const NumberKey& entry : numberKeys) {
      if (entry.number != fields_[0]) continue;
      const int modifierField = fieldCount_ == 2 ? fields_[1] : 1;
      const auto modifiers = static_cast<unsigned char>(
          entry.modifiers | ending->modifiers | xtermModifiers(modifierField) | prefix);
      return pcKey(entry.key, modifiers);
    }
    return Key{};
  }

  // ESC [ x, or ESC [ 1 ; m x.
  const LetterKey* entry = findFinal(csiLetters, final);
  if (entry == nullptr) return Key{};
  int modifierField = 1;
  if (fieldCount_ == 2 && fields_[0] <= 1) {
    modifierField = fields_[1];
  } else if (fieldCount_ > 1 || fields_[0] > 1) {
    return Key{};
  }
  return pcKey(entry->key, static_cast<unsigned char>(
                               entry->modifiers | xtermModifiers(modifierField) | prefix));
}

Key KeyDecoder::finishSs3(unsigned char final) const {
  if (unknown_) return Key{};
  if (const CharacterKey* entry = findFinal(ss3Characters, final)) {
    return Key{entry->code, 0};
  }
  const LetterKey* entry = findFinal(ss3Letters, final);
  if (entry == nullptr) return Key{};
  // ESC O x, the old ESC O m x and ESC O 1 ; m x.
  int modifierField = 1;
  if (fieldCount_ == 1) {
    modifierField = fields_[0];
  } else if (fieldCount_ == 2 && fields_[0] <= 1) {
    modifierField = fields_[1];
  } else if (fieldCount_ > 1) {
    return Key{};
  }
  const unsigned char prefix = alt_ ? altKey : 0;
  return pcKey(entry->key, static_cast<unsigned char>(
                               entry->modifiers | xtermModifiers(modifierField) | prefix));
}

int KeyDecoder::stepUtf8(unsigned char byte, Key* out) {
  if (byte < nextLow_ || byte > nextHigh_) {
    // Malformed: the partial character is dropped, the byte read anew.
    state_ = State::ground;
    return stepGround(byte, out);
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3Fu);
  nextLow_ = 0x80;
  nextHigh_ = 0xBF;
  if (--continuationsLeft_ > 0) return 0;
  state_ = State::ground;
  if (dropCharacter_) return 0;
  // Only the PC codes above ASCII: a glyph such as U+263A would otherwise
  // come out as a control character.
  const int code = unicodeToCp437(codePoint_);
  if (code < 128) return 0;
  return put(Key{static_cast<unsigned char>(code), 0}, out);
}
