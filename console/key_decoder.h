// A pure decoder from the terminal's input bytes to PC keys: bytes and the
// time they arrived go in, keys come out; no I/O.
#pragma once

struct Key {
  unsigned char code = 0;  // the character (13 Enter, 8 Backspace, ...); 0 for a key without one
  unsigned char scan = 0;  // the PC scan code when code is 0

  friend bool operator==(const Key&, const Key&) = default;
};

// How long a lone ESC waits for a byte that would make it a sequence.
constexpr int escapeWaitMs = 50;

// F10 alone or with Shift, Ctrl or Alt (scan codes 68, 93, 103, 113).
bool isF10(Key key);

class KeyDecoder {
 public:
  static constexpr int maxKeysPerCall = 2;

  // One byte that arrived at nowMs. Writes the keys it completes to out and
  // returns how many (0 to maxKeysPerCall).
  int feed(unsigned char byte, long long nowMs, Key* out);

  // Resolves a held, unfinished sequence once escapeWaitMs have passed since
  // its last byte: a lone ESC becomes Esc (27). Returns the keys written.
  int expire(long long nowMs, Key* out);

  // Milliseconds until expire would resolve the held sequence; -1 when
  // nothing is held.
  long long msUntilExpiry(long long nowMs) const;

  void reset();

 private:
  unsigned char held_[40] = {};
  int heldLength_ = 0;
  long long lastByteMs_ = 0;
};
