// A small terminal emulator, 80 x 25, for checking that a renderer's bytes
// really draw the frames: the sequences ncurses, the naive renderer and our
// console send for this game (moves, erases, repeats, colours, the cursor,
// UTF-8 for the three shade blocks). Unknown sequences are skipped.
#pragma once

#include <string_view>

#include "console/cell.h"

class ScreenEmulator {
 public:
  ScreenEmulator();
  void feed(std::string_view bytes);

  ScreenModel cells;
  int row = 0, column = 0;  // 0-based
  bool cursorShown = true;
  long unknownSequences = 0;

 private:
  void put(unsigned char code);
  void csi(char final, const int* params, int count, bool privateMode);
  void sgr(const int* params, int count);
  Cell blank() const;

  int foreground_ = 7, background_ = 0;
  bool reverse_ = false;
  bool pendingWrap_ = false;
  int savedRow_ = 0, savedColumn_ = 0;
  unsigned char last_ = ' ';
  // parser
  int state_ = 0;
  int params_[16] = {};
  int paramCount_ = 0;
  bool private_ = false;
  bool intermediate_ = false;
  unsigned utf8_ = 0;
  int utf8Left_ = 0;
};
