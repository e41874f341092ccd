// libFuzzer target for the key decoder. The input is pairs of bytes: the
// time since the previous byte (a gap byte below 192 is 0-47 ms, under the
// wait; 192 and up is 50-113 ms, past it), then the terminal byte. The seed
// corpus holds real terminal sequences with gaps of 0.
//
// Checked on the input as pairs: no call gives more than maxKeysPerCall
// keys or a key that is both and neither a character and a scan code;
// bytes that arrive within the wait of each other decode the same spread
// out as all at once; a caller that calls expire when due gets the same
// keys as one that only feeds; nothing is held after the last wait.
//
// Checked on the input read a second way (a selector, a position, a length,
// a body, then pairs): a string sequence (OSC, DCS, APC, PM, SOS, ended or
// cancelled each way it can be) or an X10 mouse report put among the pairs,
// and split once within the wait, gives no key of its own: its body changes
// nothing, and once what came before has settled it is as if it were not
// there. A cursor reply split at any point is kept the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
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

// A byte and the milliseconds since the one before it.
struct Event {
  long long gapMs;
  std::uint8_t byte;
};

std::vector<Event> pairsOf(const std::uint8_t* data, std::size_t size) {
  std::vector<Event> events;
  for (std::size_t i = 0; i + 1 < size; i += 2) events.push_back({gapMs(data[i]), data[i + 1]});
  return events;
}

// Feeds the events as the console does: before a byte, a held sequence
// whose wait is over is settled with expire (unless callExpire is off).
struct Run {
  KeyDecoder decoder;
  std::vector<Key> keys;
  long long now = 0;

  Run() { decoder.expectReplies(true, true, 0); }

  void feed(const std::vector<Event>& events, bool callExpire = true) {
    Key out[KeyDecoder::maxKeysPerCall];
    for (const Event& event : events) {
      now += event.gapMs;
      const long long left = decoder.msUntilExpiry(now);
      check(left >= -1 && left <= escapeWaitMs);
      if (callExpire && left == 0) collect(decoder.expire(now, out), out, keys);
      collect(decoder.feed(event.byte, now, out), out, keys);
    }
  }
  void settle() {
    Key out[KeyDecoder::maxKeysPerCall];
    now += 1000;
    collect(decoder.expire(now, out), out, keys);
    check(decoder.msUntilExpiry(now) == -1);
  }
  bool holding() const { return decoder.msUntilExpiry(now) != -1; }
};

std::vector<Key> decode(const std::vector<Event>& events, bool callExpire) {
  Run run;
  run.feed(events, callExpire);
  run.settle();
  return run.keys;
}

// The same bytes, runs of them that came within the wait of each other
// all at once, a long pause between runs.
std::vector<Event> atOnce(std::vector<Event> events) {
  for (Event& event : events) event.gapMs = event.gapMs >= escapeWaitMs ? 1000 : 0;
  return events;
}

void checkPairs(const std::uint8_t* data, std::size_t size) {
  const std::vector<Event> events = pairsOf(data, size);
  const std::vector<Key> spread = decode(events, true);
  check(decode(atOnce(events), true) == spread);
  check(decode(events, false) == spread);
}

constexpr std::uint8_t esc = 0x1B;
const char introducers[] = {']', 'P', '_', '^', 'X'};

// ESC and an introducer, the body with its terminators taken out, then one
// terminator: ST, BEL (which ends only OSC), CAN or SUB. Or, for the sixth
// selector value, an X10 mouse report with three bytes of the body.
std::string sequenceOf(unsigned selector, const std::string& body, bool keepBody) {
  const unsigned kind = selector % 6;
  if (kind == 5) {
    std::string report = "\x1b[M";
    for (std::size_t i = 0; i < 3; ++i) {
      const bool own = keepBody && i < body.size() && static_cast<std::uint8_t>(body[i]) != esc;
      report += own ? body[i] : ' ';
    }
    return report;
  }
  const char introducer = introducers[kind];
  const unsigned ending = (selector / 6) % 4;
  std::string sequence = {static_cast<char>(esc), introducer};
  if (keepBody) {
    for (char c : body) {
      const auto byte = static_cast<std::uint8_t>(c);
      const bool ends = byte == esc || byte == 0x18 || byte == 0x1A ||
                        (byte == 0x07 && introducer == ']');
      sequence += ends ? 'x' : c;
    }
  }
  const char* endings[] = {"\x1b\\", "\a", "\x18", "\x1a"};
  sequence += (ending == 1 && introducer != ']') ? "\x1b\\" : endings[ending];
  return sequence;
}

// The sequence's bytes at once, but for one split after byte `split`,
// which comes just within the wait.
std::vector<Event> eventsOf(const std::string& bytes, long long firstGap, std::size_t split) {
  std::vector<Event> events;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    long long gap = i == 0 ? firstGap : 0;
    if (i != 0 && i == split) gap = escapeWaitMs - 1;
    events.push_back({gap, static_cast<std::uint8_t>(bytes[i])});
  }
  return events;
}

std::vector<Key> decodeAround(const std::vector<Event>& before, const std::vector<Event>& middle,
                              std::vector<Event> after, bool pauseWhenHeld) {
  Run run;
  run.feed(before);
  const bool held = run.holding();
  std::vector<Event> rest = middle;
  if (pauseWhenHeld && held) {
    // What came before settles first: the pause goes on the next byte.
    std::vector<Event>& next = rest.empty() ? after : rest;
    if (!next.empty() && next[0].gapMs < escapeWaitMs) next[0].gapMs = escapeWaitMs;
  }
  run.feed(rest);
  run.feed(after);
  run.settle();
  return run.keys;
}

void checkSequenceAmongPairs(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return;
  const unsigned selector = data[0];
  const std::size_t length = std::min<std::size_t>(data[2], size - 3);
  const std::string body(reinterpret_cast<const char*>(data + 3), length);
  const std::vector<Event> pairs = pairsOf(data + 3 + length, size - 3 - length);
  const std::size_t at = std::min<std::size_t>(data[1], pairs.size());
  const std::vector<Event> before(pairs.begin(), pairs.begin() + static_cast<long>(at));
  const std::vector<Event> after(pairs.begin() + static_cast<long>(at), pairs.end());

  const std::string sequence = sequenceOf(selector, body, true);
  const std::size_t split = (selector / 24) % sequence.size();
  const std::vector<Event> whole = eventsOf(sequence, 0, split);
  const std::vector<Event> bare = eventsOf(sequenceOf(selector, body, false), 0, 0);

  // Straight after whatever came before: the body makes no difference.
  check(decodeAround(before, whole, after, false) == decodeAround(before, bare, after, false));
  // After what came before has settled: as if the sequence were not there.
  check(decodeAround(before, whole, after, true) == decodeAround(before, {}, after, true));
}

// A reply about the cursor built from the body, split at every point.
void checkReplySplits(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const bool shape = data[0] % 2 == 0;
  std::string reply;
  std::string colour;
  if (shape) {
    reply = std::string("\x1bP") + (data[0] % 4 == 0 ? '1' : '0') + "$r" +
            static_cast<char>('0' + data[1] % 7) + " q\x1b\\";
  } else {
    // rgb:h/h/h with 1 to 4 hex digits each, from the data.
    const char* hex = "0123456789abcdefABCDEF";
    colour = "rgb:";
    for (std::size_t part = 0; part < 3; ++part) {
      const std::size_t at = 2 + part;
      const std::uint8_t digits = at < size ? data[at] : 0;
      for (int n = 0; n <= digits % 4; ++n) colour += hex[(digits / 4 + n) % 22];
      if (part < 2) colour += '/';
    }
    reply = "\x1b]12;" + colour + (data[1] % 2 == 0 ? "\a" : "\x1b\\");
  }
  for (std::size_t split = 0; split < reply.size(); ++split) {
    Run run;
    run.feed(eventsOf(reply, 0, split));
    run.settle();
    check(run.keys.empty());
    const TerminalReplies& replies = run.decoder.replies();
    check(replies.count == 1);
    if (shape) {
      check(replies.cursorStyle == data[1] % 7 && replies.cursorColourLength == -1);
    } else {
      check(replies.cursorStyle == -1 &&
            replies.cursorColourLength == static_cast<int>(colour.size()) &&
            std::strcmp(replies.cursorColour, colour.c_str()) == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkPairs(data, size);
  checkSequenceAmongPairs(data, size);
  checkReplySplits(data, size);
  return 0;
}
