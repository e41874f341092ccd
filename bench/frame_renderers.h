// Renderers that draw the same stream of flush-point frames as our console,
// for comparison: ncurses driven cell run by cell run, and a naive one that
// sends an absolute move and a full colour change before every run.
#pragma once

#include <cstdio>
#include <string>

#include "bench/recording_device.h"

// Cells that differ from what the terminal shows, in runs along a row of one
// colour pair; every run is handed to draw(row 0..24, column 0..79, cells,
// count).
template <typename Draw>
void forEachChangedRun(const ScreenModel& shown, const ScreenModel& next, Draw draw) {
  for (int r = 0; r < screenRows; ++r) {
    int c = 0;
    while (c < screenColumns) {
      if (shown[r][c] == next[r][c]) {
        ++c;
        continue;
      }
      int start = c;
      const Cell& first = next[r][c];
      while (c < screenColumns && !(shown[r][c] == next[r][c]) &&
             next[r][c].foreground == first.foreground &&
             next[r][c].background == first.background)
        ++c;
      draw(r, start, &next[r][start], c - start);
    }
  }
}

// The blank cleared screen, 7 on 0, that the comparison renderers start from.
void clearedModel(ScreenModel& model);

class NaiveRenderer {
 public:
  NaiveRenderer() { clearedModel(shown_); }
  // Brings a terminal to the start state (cleared, 7 on 0, cursor hidden);
  // not counted, like ncurses' own start-up.
  static constexpr const char* setup = "\x1b[0m\x1b[H\x1b[2J\x1b[?25l";
  // Appends this frame's bytes to out and returns their count.
  long render(const Frame& frame, std::string& out);

 private:
  ScreenModel shown_;
  int cursorRow_ = 0, cursorColumn_ = 0;
  int cursorShown_ = 0;
};

// ncurses on xterm-256color, 80 x 25, writing into a temporary file.
class CursesRenderer {
 public:
  // False when ncurses cannot start.
  bool open();
  void close();
  // Draws the frame, refreshes, and returns the bytes ncurses wrote.
  long render(const Frame& frame);
  // Bytes ncurses sent while starting (terminal set-up and the first clear).
  long setupBytes() const { return setupBytes_; }
  // Everything ncurses wrote since open, set-up included.
  std::string written();

 private:
  long fileSize();
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  void* screen_ = nullptr;
  ScreenModel shown_;
  long size_ = 0;
  long setupBytes_ = 0;
  int cursorShown_ = 0;
};
