// libFuzzer target for the key decoder. The input is pairs of bytes: the
// time since the previous byte (a gap byte below 192 is 0-47 ms, under the
// wait; 192 and up is 50-113 ms, past it), then the terminal byte. The seed
// corpus holds real terminal sequences with gaps of 0.
//
// Checked: no call gives more than maxKeysPerCall keys or a key that is
// both and neither a character and a scan code; bytes that arrive within
// the wait of each other decode the same spread out as all at once; a
// caller that calls expire when due gets the same keys as one that only
// feeds; nothing is held after the last wait.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/key_decoder.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

long long gapMs(std::uint8_t gap) {
  return gap < 192 ? gap / 4 : escapeWaitMs + (gap - 192);
}

void collect(int count, const Key* out, std::vector<Key>& keys) {
  check(count >= 0 && count <= KeyDecoder::maxKeysPerCall);
  for (int i = 0; i < count; ++i) {
    const Key key = out[i];
    check(key.code != 0 || key.scan != 0);
    check(key.code == 0 || key.scan == 0);
    keys.push_back(key);
  }
}

enum class Timing { asGiven, segmentsAtOnce };

// Feeds the bytes as the console does: before a byte, a held sequence whose
// wait is over is settled with expire (unless callExpire is off).
std::vector<Key> decode(const std::uint8_t* data, std::size_t pairs, Timing timing,
                        bool callExpire) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  Key out[KeyDecoder::maxKeysPerCall];
  long long now = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    const long long gap = gapMs(data[2 * i]);
    if (timing == Timing::asGiven) {
      now += gap;
    } else if (gap >= escapeWaitMs) {
      now += 1000;  // a long pause between runs of bytes that come at once
    }
    const long long left = decoder.msUntilExpiry(now);
    check(left >= -1 && left <= escapeWaitMs);
    if (callExpire && left == 0) collect(decoder.expire(now, out), out, keys);
    collect(decoder.feed(data[2 * i + 1], now, out), out, keys);
  }
  now += 1000;
  collect(decoder.expire(now, out), out, keys);
  check(decoder.msUntilExpiry(now) == -1);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t pairs = size / 2;
  const std::vector<Key> spread = decode(data, pairs, Timing::asGiven, true);
  check(decode(data, pairs, Timing::segmentsAtOnce, true) == spread);
  check(decode(data, pairs, Timing::asGiven, false) == spread);
  return 0;
}
