// A pure decoder from the terminal's input bytes to PC keys: bytes and the
// time they arrived go in, keys come out; no I/O.
#pragma once

#include <string_view>

struct Key {
  unsigned char code = 0;  // the character (13 Enter, 8 Backspace, ...); 0 for a key without one
  unsigned char scan = 0;  // the PC scan code when code is 0

  friend bool operator==(const Key&, const Key&) = default;
};

// How long a lone ESC waits for a byte that would make it a sequence.
constexpr int escapeWaitMs = 50;

// How long after its questions the console takes the terminal's answers:
// terminals answer at once, a slow link or a loaded machine within seconds.
constexpr int answerWaitMs = 5000;

// F10 alone or with Shift, Ctrl or Alt.
bool isF10(Key key);

// A cursor colour as terminals answer OSC 12: rgb:h/h/h with 1 to 4 hex
// digits in each part, or # and 3, 6, 9 or 12 hex digits.
bool isAnsweredColour(std::string_view colour);

// The answers to the questions the console asks the terminal at start: the
// first of each kind, and only to a question asked, within answerWaitMs of
// asking (a paste that looks like an answer is none). Never given as keys.
struct TerminalReplies {
  static constexpr int colourCapacity = 48;

  int cursorStyle = -1;  // the DECSCUSR number 0..6 of the cursor shape; -1 none yet
  char cursorColour[colourCapacity] = {};  // the cursor colour as the terminal
                                           // wrote it (rgb:ffff/ffff/ffff), NUL-ended
  int cursorColourLength = -1;             // -1 none yet
  unsigned count = 0;                      // replies recorded so far
};

class KeyDecoder {
 public:
  // A byte after the wait settles what is held first: ESC ESC O gives Esc
  // and Alt+O, then the byte its own key.
  static constexpr int maxKeysPerCall = 3;

  // One byte that arrived at nowMs. Writes the keys it completes to out and
  // returns how many (0 to maxKeysPerCall).
  int feed(unsigned char byte, long long nowMs, Key* out);

  // Resolves a held, unfinished sequence once escapeWaitMs have passed since
  // its last byte: a lone ESC becomes Esc (27). Returns the keys written.
  int expire(long long nowMs, Key* out);

  // Milliseconds until expire would resolve the held sequence; -1 when
  // nothing is held.
  long long msUntilExpiry(long long nowMs) const;

  // Reads bytes 128..255 through table (128 entries: the PC code of byte
  // 128 + i, 0 to drop it) instead of as UTF-8; nullptr goes back to UTF-8.
  // The table is copied.
  void setSingleByteCharset(const unsigned char* table);

  // The questions asked at askedMs: one answer to each that comes within
  // answerWaitMs is kept, nothing else.
  void expectReplies(bool cursorShape, bool cursorColour, long long askedMs);
  const TerminalReplies& replies() const { return replies_; }

 private:
  enum class State : unsigned char {
    ground,        // nothing held
    escape,        // ESC
    escapeEscape,  // ESC ESC: Alt+Esc, or the Alt prefix of a sequence
    csi,           // ESC [ and what followed
    linuxKey,      // ESC [ [ (Linux console F1 to F5)
    ss3,           // ESC O and what followed
    utf8,          // a UTF-8 lead byte and some of its continuation bytes
    mouse,         // ESC [ M and some of its three raw bytes
    string,        // the body of ESC ] (OSC), ESC P (DCS), ESC _, ESC ^ or ESC X
    stringEscape,  // an ESC in that body: ST if a backslash follows
  };
  static constexpr int maxParameters = 4;
  static constexpr int bodyCapacity = 64;  // enough for every reply the console reads

  int step(unsigned char byte, Key* out);
  int stepGround(unsigned char byte, Key* out);
  int stepEscape(unsigned char byte, Key* out);
  int stepEscapeEscape(unsigned char byte, Key* out);
  int stepSequence(unsigned char byte, Key* out);
  int stepUtf8(unsigned char byte, Key* out);
  int stepString(unsigned char byte, Key* out);
  int startUtf8(unsigned char byte, bool drop);
  int expireHeld(Key* out) const;
  void startString(unsigned char introducer);
  void finishString();
  void readShapeReply();
  void readColourReply();
  int abandon(unsigned char byte, Key* out);
  void startSequence(State state, bool alt);
  void addParameterByte(unsigned char byte);
  Key finishCsi(unsigned char final) const;
  Key finishSs3(unsigned char final) const;

  State state_ = State::ground;
  long long lastByteMs_ = 0;

  // The sequence being read. Only these few fields are kept however long
  // it runs, so an endless parameter run holds no more memory.
  bool alt_ = false;          // an extra ESC came first
  bool empty_ = true;         // nothing yet after ESC [ or ESC O
  bool unknown_ = false;      // a marker, intermediate or extra field: no key of ours
  bool afterDigit_ = false;   // the last byte was a digit
  bool intermediate_ = false; // an intermediate byte 0x20-0x2F was seen
  int fieldCount_ = 0;        // parameters seen so far (0 when none)
  int fields_[maxParameters] = {};

  // The UTF-8 character being read.
  unsigned codePoint_ = 0;
  int continuationsLeft_ = 0;
  unsigned char nextLow_ = 0x80;   // range of the next continuation byte
  unsigned char nextHigh_ = 0xBF;
  bool dropCharacter_ = false;     // it came after ESC: Alt with it has no code

  int mouseBytesLeft_ = 0;

  // The string sequence being read: its introducer and the start of its
  // body; what is past bodyCapacity is dropped, and such a body is no reply.
  unsigned char introducer_ = 0;
  int bodyLength_ = 0;
  bool bodyOverflow_ = false;
  char body_[bodyCapacity] = {};

  bool singleByte_ = false;
  unsigned char charset_[128] = {};

  TerminalReplies replies_;
  bool awaitingShape_ = false;
  bool awaitingColour_ = false;
  long long answersUntilMs_ = 0;
};
