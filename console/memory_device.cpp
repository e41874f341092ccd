/*
 * Plays the terminal from memory: reads take queued bytes, writes collect in a string, and a wait
 * adds its timeout to the clock without sleeping. Scheduled input falls due by the count of reads,
 * not by the clock.
 */
#include "console/memory_device.h"

#include <algorithm>
#include <cstring>

void MemoryDevice::type(std::string_view bytes) { ready_.append(bytes); }

void MemoryDevice::typeAfterReads(int reads, std::string_view bytes) {
  scheduled_.push_back(Pending{readCalls + reads, std::string(bytes)});
}

// Stops at the first entry not yet due, so one due sooner but queued behind it waits too.
void MemoryDevice::release() {
  while (!scheduled_.empty() && scheduled_.front().atRead <= readCalls) {
    ready_ += scheduled_.front().bytes;
    scheduled_.pop_front();
  }
}

long MemoryDevice::readInput(unsigned char* buffer, long capacity) {
  ++readCalls;
  if (gone) return -1;
  release();
  long n = std::min<long>(capacity, static_cast<long>(ready_.size()));
  std::memcpy(buffer, ready_.data(), static_cast<size_t>(n));
  ready_.erase(0, static_cast<size_t>(n));
  return n;
}

void MemoryDevice::waitForInput(int timeoutMs) {
  clockMs += timeoutMs;
  if (!ready_.empty()) return;
  // With 2 reads done and bytes due at read 5, the count becomes 4 and the next readInput releases
  // them.
  if (!scheduled_.empty()) {
    // Time passes until the next scheduled bytes arrive.
    readCalls = std::max(readCalls, scheduled_.front().atRead - 1);
    idleWaits_ = 0;
    return;
  }
  // Ends a loop that waits for input when none is ready or scheduled.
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

void MemoryDevice::endProcess(int status) { throw ProgramExit{status}; }
