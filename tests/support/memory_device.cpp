/*
 * Plays a scripted terminal whose events fall due by call counts, not by the clock. Reads release
 * queued bytes and trigger the hang-up; waits apply resizes, advance the simulated time and skip
 * ahead to the next scripted bytes. A script that has run dry ends in an exception rather than an
 * endless wait.
 */
#include "tests/support/memory_device.h"

#include <algorithm>
#include <cstring>

#include "console/encoder.h"

void MemoryDevice::type(std::string_view bytes) { ready_.append(bytes); }

void MemoryDevice::typeAfterReads(int reads, std::string_view bytes) {
  scheduled_.push_back(Pending{readCalls + reads, std::string(bytes)});
}

void MemoryDevice::release() {
  // Only the front is tested, so a later-due entry queued first holds back those behind it.
  while (!scheduled_.empty() && scheduled_.front().atRead <= readCalls) {
    ready_ += scheduled_.front().bytes;
    scheduled_.pop_front();
  }
}

void MemoryDevice::hangUpAfterReads(int reads) { hangUpAtRead_ = readCalls + reads; }

long MemoryDevice::readInput(unsigned char* buffer, long capacity) {
  ++readCalls;
  // Tested before release, so bytes due on the same read are never delivered.
  if (hangUpAtRead_ != 0 && readCalls >= hangUpAtRead_) gone = true;
  if (gone) return -1;
  release();
  long n = std::min<long>(capacity, static_cast<long>(ready_.size()));
  std::memcpy(buffer, ready_.data(), static_cast<size_t>(n));
  ready_.erase(0, static_cast<size_t>(n));
  return n;
}

void MemoryDevice::resizeAfterWaits(int waits, int newRows, int newColumns) {
  resizes_.push_back(Resize{waitCalls + waits, newRows, newColumns});
}

// A resize due now takes effect; true when one did.
bool MemoryDevice::applyResizes() {
  bool resized = false;
  while (!resizes_.empty() && resizes_.front().atWait <= waitCalls) {
    rows = resizes_.front().rows;
    columns = resizes_.front().columns;
    repaintRequest = true;
    resizes_.pop_front();
    resized = true;
  }
  return resized;
}

void MemoryDevice::waitForInput(int timeoutMs) {
  ++waitCalls;
  lastWaitLimitMs = timeoutMs;
  if (timeoutMs > 0) clockMs += timeoutMs;  // a wait without limit takes no time here
  if (applyResizes()) idleWaits_ = 0;
  if (!ready_.empty()) return;
  // With 3 reads made and bytes due at read 9, the count jumps to 8, and the next readInput makes
  // it 9 and releases them.
  if (!scheduled_.empty()) {
    // Time passes until the next scheduled bytes arrive.
    readCalls = std::max(readCalls, scheduled_.front().atRead - 1);
    idleWaits_ = 0;
    return;
  }
  // At the default limit of 200, the 201st idle wait throws.
  if (++idleWaits_ > idleWaitLimit) throw InputExhausted{};
}

bool MemoryDevice::writeOutput(const char* data, long length) {
  if (gone) return false;
  ++writes;
  output.append(data, static_cast<size_t>(length));
  return true;
}

void MemoryDevice::terminalSize(int& r, int& c) {
  r = rows;
  c = columns;
}

bool MemoryDevice::takeRepaintRequest() {
  bool request = repaintRequest;
  repaintRequest = false;
  return request;
}

void MemoryDevice::sizeAsked(const SizeRequest& request) {
  ++sizeRequests;
  sizeRequest = request;
  if (growsWhenAsked) resizeAfterWaits(1, request.askedRows, request.askedColumns);
}

void MemoryDevice::endProcess(int status) {
  if (sizeRequest.givesBack(rows, columns)) {
    Sequence back = Encoder::textAreaSize(sizeRequest.playerRows, sizeRequest.playerColumns);
    // Appended directly, so it is captured even after a hang-up and does not count in writes.
    output.append(back.view());
  }
  throw ProgramExit{status};
}
