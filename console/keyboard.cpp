// The key queue, the F10 trap and pollKey.
#include <algorithm>

#include "console/console.h"
#include "console/console_internal.h"
#include "console/console_state.h"
#include "console/device.h"

namespace {
constexpr int readChunk = 64;
// A wait that takes no keys reads at most this much at a time, so that a
// flood that never ends still lets the wait look at the trap and the size.
constexpr long longestDroppingRead = keyQueueCapacity;

void queueKey(Key key) {
  if (console.trapArmed && isF10(key)) {
    // Taken out of the key stream; after the one run of the handler later
    // presses do nothing.
    if (!console.trapServiced) console.trapPending = true;
    return;
  }
  // Only a wait that takes no keys reads on with the queue full.
  if (console.keyCount == keyQueueCapacity) return;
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

// The terminal's answers to the take-over's questions go to the device,
// which gives the cursor's shape and colour back with them at the end.
void passOnAnswers() {
  const TerminalReplies& replies = console.decoder.replies();
  if (replies.count == console.repliesPassedOn) return;
  console.repliesPassedOn = replies.count;
  std::string_view colour;
  if (replies.cursorColourLength > 0)
    colour = {replies.cursorColour, static_cast<size_t>(replies.cursorColourLength)};
  console.device->terminalAnswered(replies.cursorStyle, colour);
}

// Reads what is waiting. Unless dropping, no more than the queue can take.
void readBytes(bool dropWhenFull) {
  Device& device = *console.device;
  unsigned char bytes[readChunk];
  long budget = longestDroppingRead;
  for (;;) {
    long wanted = dropWhenFull ? std::min<long>(readChunk, budget)
                               : std::min<long>(readChunk, bytesThatFit());
    if (wanted == 0) return;
    long got = device.readInput(bytes, wanted);
    if (got < 0) device.endProcess(terminalGoneStatus);
    if (got == 0) return;
    budget -= got;
    long long now = device.monotonicMs();
    Key keys[KeyDecoder::maxKeysPerCall];
    for (long i = 0; i < got; ++i) queueKeys(keys, console.decoder.feed(bytes[i], now, keys));
    passOnAnswers();
    if (got < wanted) return;
  }
}

// Sleeps until a key or a signal comes, or a held lone Esc is due; then
// reads and resolves the Esc if its time has come.
void waitForBytes(bool dropWhenFull) {
  Device& device = *console.device;
  if (!dropWhenFull && console.keyCount > 0) {
    // A key is there already (the size wait in the flush before this wait
    // read it): nothing to sleep for, the caller takes it next.
    readBytes(false);
    return;
  }
  long long untilExpiry = console.decoder.msUntilExpiry(device.monotonicMs());
  device.waitForInput(untilExpiry >= 0 ? static_cast<int>(untilExpiry) : Device::noTimeout);
  readBytes(dropWhenFull);
  if (!dropWhenFull && bytesThatFit() == 0) return;
  Key keys[KeyDecoder::maxKeysPerCall];
  queueKeys(keys, console.decoder.expire(device.monotonicMs(), keys));
}

// Reads what the player typed, without waiting: F10 goes to the trap once it
// is armed, every other key to the queue. Stops reading while the queue is
// full, so nothing is dropped.
void readKeyboard() { readBytes(false); }
}  // namespace

void waitForKeyboard() { waitForBytes(false); }

void waitForKeyboardTakingNoKeys() { waitForBytes(true); }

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
