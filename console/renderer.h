// Turns the screen model into terminal output: a front buffer remembers what
// the terminal shows, and each render sends only the cells that differ.
#pragma once

#include <span>

#include "console/cell.h"
#include "console/encoder.h"
#include "console/terminal_description.h"

class Renderer {
 public:
  // Room for one render: a full repaint fits with margin.
  static constexpr long maxRenderBytes = 65536;

  // The terminal the bytes are for (the picture is then unknown).
  void setTerminal(const TerminalDescription& terminal);
  // Its encoder, for bytes sent outside the picture.
  const Encoder& encoder() const { return encoder_; }

  // The terminal's picture, colours and cursor are unknown (start, resumed
  // after a stop, resized): the next render repaints every cell.
  void invalidate();

  // Hint: the model was cleared to blank cells of this colour since the last
  // render, so erasing the terminal may be cheaper than cell updates.
  void noteClear(Cell blank);

  // The bytes that make the terminal show model, with the cursor at
  // (cursorRow 1..25, cursorColumn 1..80) shown or hidden (empty when
  // nothing differs), and records that the terminal now shows it. The
  // bytes stay valid until the next render.
  std::span<const char> render(const ScreenModel& model, int cursorRow, int cursorColumn,
                               bool cursorShown);

  // Whether the last render had the clear hint, and its blank: what a second
  // renderer fed the same frames needs to send the same bytes.
  bool lastRenderCleared(Cell& blank) const {
    blank = clearCell_;
    return lastRenderCleared_;
  }

 private:
  Encoder encoder_;
  ScreenModel front_{};
  bool frontValid_ = false;
  Pen pen_;
  int cursorShown_ = -1;  // -1: unknown
  bool cleared_ = false;
  bool lastRenderCleared_ = false;
  Cell clearCell_{};

  char out_[maxRenderBytes];
  // Scratch: the erased variant of a render, and the picture it is drawn on.
  char erasedOut_[maxRenderBytes];
  ScreenModel erasedPicture_{};
};
