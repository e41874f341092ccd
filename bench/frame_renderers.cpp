/*
 * Draws recorded frames in two other ways and reports the bytes each one costs. Both renderers
 * keep the last frame in shown_, visit the runs that differ from it, copy the new frame over it,
 * then place the cursor and change its visibility if needed. The naive one appends escape
 * sequences to a string, while the ncurses one measures how far its output file has grown. For
 * ncurses, open must succeed before render, and written must be called before close.
 */
#include "bench/frame_renderers.h"

#ifndef NCURSES_WIDECHAR
// Has to be defined before curses.h is included, or the header may not declare wide-character
// calls such as addnwstr.
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {
// PC colour numbers to ANSI / curses colour numbers.
const int ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The two orders swap red and blue, and bright colours keep their offset of 8: PC 12 gives 8 +
// ansiOrder[4] = 9, bright red.
int ansiColour(int pc) { return pc < 8 ? ansiOrder[pc] : 8 + ansiOrder[pc - 8]; }

// Null means the code has no special glyph, and the caller then sends plain ASCII or a space.
const char* utf8Glyph(unsigned char code) {
  switch (code) {
    case 176: return "\xE2\x96\x91";
    case 177: return "\xE2\x96\x92";
    case 219: return "\xE2\x96\x88";
    default: return nullptr;
  }
}

// Yields exactly one character for any code, with a space for unprintable ones, so a run keeps its
// length in cells.
wchar_t wideGlyph(unsigned char code) {
  switch (code) {
    case 176: return L'\u2591';
    case 177: return L'\u2592';
    case 219: return L'\u2588';
    default: return (code >= 32 && code < 127) ? static_cast<wchar_t>(code) : L' ';
  }
}

// Starts at 1 because curses reserves pair 0. 7 on 0 is pair 57 and 15 on 7 is 128. Backgrounds
// must stay within 0 to 7, or two colour pairs would share a number.
short pairOf(int foreground, int background) {
  return static_cast<short>(1 + foreground * 8 + background);
}
}  // namespace

void clearedModel(ScreenModel& model) {
  for (auto& row : model)
    for (Cell& cell : row) cell = Cell{};
}

long NaiveRenderer::render(const Frame& frame, std::string& out) {
  size_t before = out.size();
  char sequence[48];
  forEachChangedRun(shown_, frame.screen, [&](int r, int c, const Cell* cells, int count) {
    int fg = ansiColour(cells[0].foreground);
    // Bright colours have their own code range: PC 12 becomes 9 and then 91, while PC 7 stays 7
    // and becomes 37.
    int fgCode = fg < 8 ? 30 + fg : 90 + fg - 8;
    std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH\x1b[%d;%dm", r + 1, c + 1, fgCode,
                  40 + ansiColour(cells[0].background));
    out += sequence;
    for (int i = 0; i < count; ++i) {
      const char* glyph = utf8Glyph(cells[i].code);
      if (glyph != nullptr)
        out += glyph;
      else
        out += static_cast<char>(cells[i].code >= 32 && cells[i].code < 127 ? cells[i].code : ' ');
    }
  });
  std::memcpy(shown_, frame.screen, sizeof shown_);
  // Drawing a run moves the terminal's cursor, so any output forces a new position even if the
  // frame's cursor stayed put. The stored position starts at 0, which no 1-based position equals,
  // so the first frame sends one too.
  bool moved = out.size() != before || frame.cursorRow != cursorRow_ ||
               frame.cursorColumn != cursorColumn_;
  if (moved) {
    std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", frame.cursorRow, frame.cursorColumn);
    out += sequence;
    cursorRow_ = frame.cursorRow;
    cursorColumn_ = frame.cursorColumn;
  }
  if (int(frame.cursorShown) != cursorShown_) {
    out += frame.cursorShown ? "\x1b[?25h" : "\x1b[?25l";
    cursorShown_ = frame.cursorShown;
  }
  return static_cast<long>(out.size() - before);
}

bool CursesRenderer::open() {
  std::setlocale(LC_ALL, "C.UTF-8");
  // Fixes the size through the environment, so the terminal the benchmark runs in has no
  // influence.
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  out_ = std::tmpfile();
  in_ = std::fopen("/dev/null", "r");
  if (out_ == nullptr || in_ == nullptr) return false;
  SCREEN* screen = newterm("xterm-256color", out_, in_);
  if (screen == nullptr) return false;
  screen_ = screen;
  set_term(screen);
  if (LINES != screenRows || COLS != screenColumns) resizeterm(screenRows, screenColumns);
  start_color();
  for (int fg = 0; fg < 16; ++fg)
    for (int bg = 0; bg < 8; ++bg)
      init_pair(pairOf(fg, bg), static_cast<short>(ansiColour(fg)),
                static_cast<short>(ansiColour(bg)));
  typeahead(-1);  // /dev/null always reads as ready: never cut an update short
  noecho();
  nonl();
  // Makes each refresh leave the terminal's cursor at the window's cursor, which the frame checks
  // compare.
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  // The start state: a cleared screen of blanks in 7 on 0, cursor hidden.
  wbkgdset(stdscr, static_cast<chtype>(COLOR_PAIR(pairOf(7, 0))) | ' ');
  curs_set(0);
  erase();
  move(0, 0);
  refresh();
  clearedModel(shown_);
  // Sets the baseline, so the first render counts its own bytes and not the start-up.
  setupBytes_ = size_ = fileSize();
  return true;
}

void CursesRenderer::close() {
  if (screen_ != nullptr) {
    // endwin still writes to the output file, so the files are closed after it.
    endwin();
    delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
  }
  if (out_ != nullptr) std::fclose(out_);
  if (in_ != nullptr) std::fclose(in_);
  out_ = in_ = nullptr;
}

long CursesRenderer::fileSize() {
  // fstat sees only what has left the stdio buffer, hence the flush.
  std::fflush(out_);
  struct stat info {};
  fstat(fileno(out_), &info);
  return static_cast<long>(info.st_size);
}

long CursesRenderer::render(const Frame& frame) {
  wchar_t run[screenColumns + 1];
  forEachChangedRun(shown_, frame.screen, [&](int r, int c, const Cell* cells, int count) {
    for (int i = 0; i < count; ++i) run[i] = wideGlyph(cells[i].code);
    run[count] = L'\0';
    move(r, c);
    attr_set(A_NORMAL, pairOf(cells[0].foreground, cells[0].background), nullptr);
    addnwstr(run, count);
  });
  std::memcpy(shown_, frame.screen, sizeof shown_);
  // Frame positions count from 1, those of curses from 0.
  move(frame.cursorRow - 1, frame.cursorColumn - 1);
  wnoutrefresh(stdscr);
  doupdate();
  if (int(frame.cursorShown) != cursorShown_) {
    curs_set(frame.cursorShown ? 1 : 0);
    cursorShown_ = frame.cursorShown;
  }
  // Measured after curs_set, so a visibility change is charged to this frame.
  long size = fileSize();
  long n = size - size_;
  size_ = size;
  return n;
}

std::string CursesRenderer::written() {
  fileSize();
  std::string text(static_cast<size_t>(size_), '\0');
  std::rewind(out_);
  size_t got = std::fread(text.data(), 1, text.size(), out_);
  text.resize(got);
  // Returns to the end so that later output is appended.
  std::fseek(out_, 0, SEEK_END);
  return text;
}
