// Placeholder decoder: plain bytes only. Replaced by the table-driven one.
#include "console/key_decoder.h"

bool isF10(Key key) {
  return key.code == 0 &&
         (key.scan == 68 || key.scan == 93 || key.scan == 103 || key.scan == 113);
}

int KeyDecoder::feed(unsigned char byte, long long nowMs, Key* out) {
  lastByteMs_ = nowMs;
  if (byte == '\r' || byte == '\n') {
    out[0] = Key{13, 0};
    return 1;
  }
  if (byte == 0x7F) {
    out[0] = Key{8, 0};
    return 1;
  }
  if (byte == 0) return 0;
  out[0] = Key{byte, 0};
  return 1;
}

int KeyDecoder::expire(long long, Key*) { return 0; }

long long KeyDecoder::msUntilExpiry(long long) const { return -1; }

void KeyDecoder::reset() { heldLength_ = 0; }
