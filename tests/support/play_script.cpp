/*
 * Turns grid positions into the keystrokes that reach them, and plays scripted steps of checks and
 * keystrokes through an in-memory device.
 */
#include "play_script.h"

#include "console/console.h"
#include "console/console_state.h"

// Each 6 or 4 covers two columns, so the column distance must be even: from 1 to 4 the loop types
// two keys and its counter ends on 5.
std::string movesBetween(int fromRow, int fromColumn, int toRow, int toColumn) {
  std::string keys;
  for (int r = fromRow; r < toRow; ++r) keys += '2';
  for (int r = fromRow; r > toRow; --r) keys += '8';
  for (int c = fromColumn; c < toColumn; c += 2) keys += '6';
  for (int c = fromColumn; c > toColumn; c -= 2) keys += '4';
  return keys;
}

std::string selectionKeys(int firstRow, int firstColumn, int lastRow, int lastColumn) {
  return movesBetween(1, 1, firstRow, firstColumn) + enter +
         movesBetween(firstRow, firstColumn, lastRow, lastColumn) + enter;
}

std::string selectionKeys(const AnswerEntry& e) {
  return selectionKeys(e.firstRow, e.firstColumn, e.lastRow, e.lastColumn);
}

std::string reversedSelectionKeys(const AnswerEntry& e) {
  return selectionKeys(e.lastRow, e.lastColumn, e.firstRow, e.firstColumn);
}

long ScriptedPlayer::readInput(unsigned char* buffer, long capacity) {
  long n = MemoryDevice::readInput(buffer, capacity);
  lastReadEmpty_ = n == 0;
  return n;
}

void ScriptedPlayer::waitForInput(int timeoutMs) {
  // A step is due only after a read that returned nothing.
  if (lastReadEmpty_ && next_ < steps_.size()) {
    Step& step = steps_[next_++];
    if (step.look) step.look();
    type(step.keys);
    // Without this, a second wait with no read in between would type the next step too early.
    lastReadEmpty_ = false;
    return;
  }
  MemoryDevice::waitForInput(timeoutMs);
}

int bandColour(unsigned state) { return roundHalfEven(generatorValue(state) * 15); }
