// The key queue, the F10 trap and pollKey.
#include <algorithm>

#include "console/console.h"
#include "console/console_internal.h"
#include "console/console_state.h"
#include "console/device.h"

namespace {
constexpr int longestKeyWaitMs = 50;
constexpr int readChunk = 64;

void queueKey(Key key) {
  if (console.trapArmed && isF10(key)) {
    // Taken out of the key stream; after the one run of the handler later
    // presses do nothing.
    if (!console.trapServiced) console.trapPending = true;
    return;
  }
  console.keys[(console.keyHead + console.keyCount) % keyQueueCapacity] = key;
  ++console.keyCount;
}

void queueKeys(const Key* keys, int count) {
  for (int i = 0; i < count; ++i) queueKey(keys[i]);
}

// One byte can complete at most maxKeysPerCall keys, so reading no more bytes
// than that many fit keeps the queue from overflowing.
long bytesThatFit() {
  return (keyQueueCapacity - console.keyCount) / KeyDecoder::maxKeysPerCall;
}
}  // namespace

void readKeyboard() {
  Device& device = *console.device;
  unsigned char bytes[readChunk];
  for (;;) {
    long wanted = std::min<long>(readChunk, bytesThatFit());
    if (wanted == 0) return;
    long got = device.readInput(bytes, wanted);
    if (got < 0) device.endProcess(terminalGoneStatus);
    if (got == 0) return;
    long long now = device.monotonicMs();
    Key keys[KeyDecoder::maxKeysPerCall];
    for (long i = 0; i < got; ++i) queueKeys(keys, console.decoder.feed(bytes[i], now, keys));
    if (got < wanted) return;
  }
}

void waitForKeyboard() {
  Device& device = *console.device;
  if (bytesThatFit() == 0) {
    // Nothing can be read until keys are taken; waiting for input would
    // return at once while bytes wait unread, and spin.
    device.sleepFor(longestKeyWaitMs);
    return;
  }
  long long timeout = longestKeyWaitMs;
  long long untilExpiry = console.decoder.msUntilExpiry(device.monotonicMs());
  if (untilExpiry >= 0) timeout = std::min(timeout, untilExpiry);
  device.waitForInput(static_cast<int>(timeout));
  readKeyboard();
  if (bytesThatFit() == 0) return;
  Key keys[KeyDecoder::maxKeysPerCall];
  queueKeys(keys, console.decoder.expire(device.monotonicMs(), keys));
}

bool takeKey(Key& key) {
  if (console.keyCount == 0) return false;
  key = console.keys[console.keyHead];
  console.keyHead = (console.keyHead + 1) % keyQueueCapacity;
  --console.keyCount;
  return true;
}

void serviceTrap() {
  readKeyboard();
  if (!console.trapArmed || console.trapHandler == nullptr || !console.trapPending) return;
  console.trapPending = false;
  console.trapServiced = true;
  console.trapHandler();
}

void armF10Trap() {
  serviceTrap();
  console.trapArmed = true;
}

void setF10Handler(void (*handler)()) {
  serviceTrap();
  console.trapHandler = handler;
}

std::string pollKey() {
  serviceTrap();
  flushOutput();
  Key key;
  if (!takeKey(key)) {
    waitForKeyboard();
    if (!takeKey(key)) return {};
  }
  if (key.code != 0) return std::string(1, static_cast<char>(key.code));
  return std::string{'\0', static_cast<char>(key.scan)};
}
