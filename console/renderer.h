// Turns the screen model into terminal output: a front buffer remembers what
// the terminal shows, and each render sends only the cells that differ.
#pragma once

#include "console/cell.h"

class Renderer {
 public:
  // Room out must have for one render: a full repaint fits with margin.
  static constexpr long maxRenderBytes = 65536;

  // The terminal's picture, colours and cursor are unknown (start, resumed
  // after a stop, resized): the next render repaints every cell.
  void invalidate();

  // Whether the cursor's underline shape is asked for (DECSCUSR) when it is
  // shown; off for terminals that do not know the request.
  void setCursorShape(bool send) { cursorShape_ = send; }

  // Hint: the model was cleared to blank cells of this colour since the last
  // render, so erasing the terminal may be cheaper than cell updates.
  void noteClear(Cell blank);

  // Writes to out the bytes that make the terminal show model, with the
  // cursor at (cursorRow 1..25, cursorColumn 1..80) shown or hidden, and
  // records that the terminal now shows it. Returns the byte count (0 when
  // nothing differs).
  long render(const ScreenModel& model, int cursorRow, int cursorColumn,
              bool cursorShown, char* out);

 private:
  bool cursorShape_ = true;
  ScreenModel front_{};
  bool frontValid_ = false;
  int cursorRow_ = 0;        // 0: unknown
  int cursorColumn_ = 0;
  int cursorShown_ = -1;     // -1: unknown
  int foreground_ = -1;      // -1: unknown
  int background_ = -1;
  bool cleared_ = false;
  Cell clearCell_{};
};
