// Bytes on the wire for one scripted game: our console against ncurses and a
// naive renderer, fed the same flush-point frames. Prints a table per
// scenario and a breakdown of what our bytes are made of.
//
// --check: only verify that the three byte streams draw every frame and that
// our bytes are those of the real renderer; exit status 1 when not.
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "bench/frame_renderers.h"
#include "bench/recording_device.h"
#include "bench/scripted_game.h"
#include "console/encoder.h"
#include "console/renderer.h"
#include "console/terminfo_description.h"
#include "tests/support/terminal_kinds.h"
#include "tests/support/vt_screen.h"

namespace {
// Upper bound on our bytes divided by those of ncurses; a ratio of exactly 0.9 still passes.
// printTable writes both targets into its verdicts as literal text, so changing either constant
// means changing those strings too.
constexpr double ncursesRatioTarget = 0.9;
// A strict bound, tried on the last scenario alone: 29,999 bytes meet it and 30,000 do not.
constexpr long wholeGameTarget = 30000;

// Matched against the screen character by character, so the spelling and the space at each end
// must stay exactly as the game draws them. Its 55 characters cover columns 11 to 65, counted from
// 0.
const char victoryMessage[] = " CONGRADULATIONS! YOU HAVE COMPLETED THIS WORD SEARCH! ";

// The three count vectors hold one entry per frame, so a frame index fits them and oursBytes
// directly. cursesBytes and naiveBytes begin with an extra set-up entry, which puts frame i at
// index i + 1. When ncurses does not start, its counts are zeros and cursesBytes stays empty.
struct Streams {
  std::vector<long> ours, curses, naive;
  std::vector<std::string> oursBytes, cursesBytes, naiveBytes;
  long cursesSetup = 0;
};

// frames holds indices into the recorded frames, not copies. An empty list is allowed: its sums
// are 0 and the table flags the row.
struct Scenario {
  const char* name;
  std::vector<size_t> frames;
};

// Stops at the first cell that differs, so a partly drawn message does not count. Only character
// codes are compared; colours play no part.
bool showsVictoryMessage(const Frame& frame) {
  for (int i = 0; victoryMessage[i] != '\0'; ++i)
    if (frame.screen[12][11 + i].code != static_cast<unsigned char>(victoryMessage[i])) return false;
  return true;
}

// Finds the frame that opens the given pass under a label, counting passes from 0. The counter
// moves only on frames that match both label and mark, because && tests those first: with matches
// at frames 4, 9 and 15, instance 1 gives {9}. An instance beyond the last match gives an empty
// list, which printTable uses to end its loop.
std::vector<size_t> firstAfterMark(const std::vector<Frame>& frames, int label, int instance) {
  int seen = 0;
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i].label == label && frames[i].firstAfterMark && seen++ == instance) return {i};
  return {};
}

// Collects the victory frames up to and including the first one that shows the full message,
// leaving out the wipe and exit that follow under the same label. If no frame shows the message,
// every victory frame is returned.
std::vector<size_t> victoryBands(const std::vector<Frame>& frames) {
  std::vector<size_t> picked;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].label != labelVictory) continue;
    picked.push_back(i);
    if (showsVictoryMessage(frames[i])) break;
  }
  return picked;
}

// The whole game must stay last: printTable applies the 30,000 byte target to whichever scenario
// ends the list.
std::vector<Scenario> scenarios(const std::vector<Frame>& frames) {
  std::vector<size_t> all(frames.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  return {
      {"first drawing of the puzzle screen", firstAfterMark(frames, labelFirstDraw, 0)},
      {"drawing after a match", firstAfterMark(frames, labelDrawAfterMatch, 0)},
      {"drawing after a miss", firstAfterMark(frames, labelDrawAfterMiss, 0)},
      {"victory bands and message", victoryBands(frames)},
      {"whole game, title to end", all},
  };
}

// The picked indices must be valid for perFrame; they are used unchecked. An empty pick sums to 0.
long total(const std::vector<long>& perFrame, const std::vector<size_t>& picked) {
  long sum = 0;
  for (size_t i : picked) sum += perFrame[i];
  return sum;
}

// Runs the naive and ncurses renderers over the frames in recorded order, since each of them sends
// only what changed since its previous frame. Our own bytes are taken from the recording, not
// rendered again. cursesOk tells the caller whether the ncurses figures mean anything.
Streams renderAll(const std::vector<Frame>& frames, bool& cursesOk) {
  Streams s;
  NaiveRenderer naive;
  CursesRenderer curses;
  cursesOk = curses.open();
  // Stored as bytes only and not in the counts, so an emulator can be brought to the start state
  // without charging the naive renderer for it.
  s.naiveBytes.push_back(NaiveRenderer::setup);
  for (const Frame& frame : frames) {
    s.ours.push_back(static_cast<long>(frame.bytes.size()));
    s.oursBytes.push_back(frame.bytes);
    std::string naiveOut;
    s.naive.push_back(naive.render(frame, naiveOut));
    s.naiveBytes.push_back(naiveOut);
    // A zero keeps this vector as long as the frame list, so total can still index it when ncurses
    // did not start.
    s.curses.push_back(cursesOk ? curses.render(frame) : 0);
  }
  if (cursesOk) {
    s.cursesSetup = curses.setupBytes();
    // Must come before close, which closes the file that these bytes are read back from.
    std::string all = curses.written();
    auto at = static_cast<size_t>(s.cursesSetup);
    s.cursesBytes.push_back(all.substr(0, at));  // set-up, before the first frame
    // The stream is cut by the counts render returned. With a set-up of 100 bytes and frames of 30
    // and 20, the pieces start at 0, 100 and 130.
    for (long n : s.curses) {
      s.cursesBytes.push_back(all.substr(at, static_cast<size_t>(n)));
      at += static_cast<size_t>(n);
    }
    curses.close();
  }
  return s;
}

// Feeds a stream frame by frame into an emulator; counts frames whose
// picture or shown cursor differs from the model.
int badFrames(const std::vector<Frame>& frames, const std::vector<std::string>& bytes,
              size_t offset, const char* who) {
  // One emulator lives through the whole stream, because a frame's bytes build on the picture left
  // by earlier ones. A single wrong frame can therefore make later ones wrong too, and the result
  // counts bad frames, not separate mistakes.
  VtScreen terminal = VtScreen::lenient();
  // The first offset entries are set-up and have no frame to compare with. The caller passes 0 for
  // our stream and 1 for the other two, and bytes must hold offset more entries than frames.
  for (size_t i = 0; i < offset; ++i) terminal.feed(bytes[i]);
  int bad = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    terminal.feed(bytes[i + offset]);
    const Frame& f = frames[i];
    // The cursor position is compared only while the cursor is shown; a renderer may leave a
    // hidden cursor anywhere.
    bool same = terminal.showsModel(f.screen) && terminal.cursorVisible == f.cursorShown &&
                (!f.cursorShown ||
                 (terminal.cursorRow == f.cursorRow && terminal.cursorColumn == f.cursorColumn));
    // Every bad frame is counted, but only the first is printed, because the increment returns the
    // old value. The order of the two tests matters: good frames must not reach the increment.
    if (!same && bad++ == 0)
      std::printf("  %s: frame %zu is not drawn right (cursor %d,%d shown %d; model %d,%d shown %d)\n",
                  who, i, terminal.cursorRow, terminal.cursorColumn, terminal.cursorVisible,
                  f.cursorRow, f.cursorColumn, f.cursorShown);
  }
  return bad;
}

// Our bytes again, from a fresh Renderer fed the same frames.
int rerenderMismatches(const std::vector<Frame>& frames) {
  // Compares bytes, not pictures, so a different but equally correct encoding also counts as a
  // mismatch. This ties the recorded byte counts to what the renderer itself produces.
  static Renderer renderer;
  renderer.setTerminal(xtermLikeDescription());
  int bad = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    // The hint has to arrive before the render call it belongs to. Without it the renderer would
    // not know of the clear and could choose other bytes than the console sent.
    if (f.cleared) renderer.noteClear(f.clearBlank);
    std::span<const char> out = renderer.render(f.screen, f.cursorRow, f.cursorColumn, f.cursorShown);
    if (std::string(out.data(), out.size()) != f.bytes && bad++ == 0)
      std::printf("  renderer: frame %zu differs from what the console sent (%zu against %zu bytes)\n",
                  i, out.size(), f.bytes.size());
  }
  return bad;
}

// The frames drawn again by a fresh Renderer for another terminal.
std::vector<std::string> renderFor(const std::vector<Frame>& frames, const TerminalDescription& t) {
  // Returns one string per frame in frame order, which is what lets the callers pair bytes[i] with
  // frames[i].
  static Renderer renderer;
  renderer.setTerminal(t);
  std::vector<std::string> out;
  for (const Frame& f : frames) {
    if (f.cleared) renderer.noteClear(f.clearBlank);
    std::span<const char> bytes = renderer.render(f.screen, f.cursorRow, f.cursorColumn, f.cursorShown);
    // Copied out before the next render call, so the result does not depend on the renderer's own
    // buffer.
    out.emplace_back(bytes.data(), bytes.size());
  }
  return out;
}

// Frames a terminal model that takes only what the description has shows
// wrong: a picture, a cursor position, a visibility where it can hide the
// cursor, or a sequence it does not take.
int badFramesOn(const TerminalDescription& t, const std::vector<Frame>& frames,
                const std::vector<std::string>& bytes, const char* who) {
  // Stricter than badFrames: the emulator is built from the same description the bytes were made
  // for, and any error it notes fails the frame.
  VtScreen terminal(t);
  // Changes are made to a copy, since the unaltered description is still needed below to work out
  // the expected picture.
  TerminalDescription asked = t;
  asked.parsesStringSequences = false;  // the model reads no answers
  asked.enterAlternateScreen = ControlString{};  // and has one screen
  char room[controlBytesCapacity];
  // Take-over bytes go in first so that the frames start from a prepared terminal, as they would
  // after a real start.
  terminal.feed(std::string_view(room, static_cast<size_t>(takeOverBytes(asked, room))));
  int bad = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    terminal.feed(bytes[i]);
    const Frame& f = frames[i];
    ScreenModel expected;
    // The comparison is with the picture expected of this terminal, not with the model itself,
    // because what can be shown depends on the description.
    expectedPicture(t, f.screen, expected);
    bool same = terminal.showsModel(expected) && terminal.errors.empty() &&
                (t.hideCursor.empty() || terminal.cursorVisible == f.cursorShown) &&
                (!f.cursorShown ||
                 (terminal.cursorRow == f.cursorRow && terminal.cursorColumn == f.cursorColumn));
    if (!same && bad++ == 0)
      std::printf("  %s: frame %zu is not drawn right (cursor %d,%d) %s\n", who, i,
                  terminal.cursorRow, terminal.cursorColumn, terminal.errors.c_str());
  }
  return bad;
}

// Entries the whole game is drawn for again, each checked on a model of
// what it has.
constexpr const char* otherEntries[] = {"xterm-256color", "eterm-color", "linux", "screen",
                                        "tmux-256color"};

// Sums the sizes of the strings it is given. renderFor adds no set-up entry, so this figure covers
// frame bytes alone.
long totalBytes(const std::vector<std::string>& bytes) {
  long sum = 0;
  for (const std::string& b : bytes) sum += static_cast<long>(b.size());
  return sum;
}

// Draws the game for each entry: false when an entry cannot be read, its
// frames are drawn wrong, or xterm-256color's bytes are not the recorded
// ones. Prints the totals unless quiet.
bool entriesDrawTheGame(const std::vector<Frame>& frames, bool quiet) {
  // Failures are gathered instead of returned at once, so one bad entry does not keep the others
  // from being tried. Messages about an unreadable entry or a wrong frame appear even when quiet
  // is set.
  bool ok = true;
  if (!quiet) std::printf("\nWhole game, title to end, drawn for each terminfo entry:\n");
  for (const char* term : otherEntries) {
    TerminfoReading reading = describeTerminal(term, "UTF-8", [](const char*) -> const char* {
      return nullptr;  // the entry alone, whatever runs the benchmark
    });
    if (!reading.usable) {
      std::printf("  %s: %s\n", term, reading.refusal.c_str());
      ok = false;
      continue;
    }
    std::vector<std::string> bytes = renderFor(frames, reading.description);
    bool right = badFramesOn(reading.description, frames, bytes, term) == 0;
    // Only this entry is held to the recorded bytes; the others may encode differently and are
    // judged by the picture alone. Indexing bytes by frame is valid because renderFor returns one
    // string for each.
    if (std::strcmp(term, "xterm-256color") == 0)
      for (size_t i = 0; i < frames.size(); ++i) right = right && bytes[i] == frames[i].bytes;
    ok = ok && right;
    if (!quiet)
      std::printf("  %-16s %9ld bytes%s\n", term, totalBytes(bytes), right ? "" : "  (NOT drawn right)");
  }
  return ok;
}

// Only the bytes sent are compared, frame by frame. Equal totals cut into frames at different
// places count as different.
bool sameStreams(const std::vector<Frame>& a, const std::vector<Frame>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].bytes != b[i].bytes) return false;
  return true;
}

// What a stream of our bytes is made of: sequences by kind, with count and bytes.
std::map<std::string, std::pair<long, long>> breakdown(const std::string& bytes) {
  std::map<std::string, std::pair<long, long>> kinds;
  size_t i = 0;
  // Books one sequence and moves i past it. Every branch below must advance i, through this helper
  // or directly, or the loop would not end.
  auto add = [&](const std::string& kind, size_t length) {
    kinds[kind].first += 1;
    kinds[kind].second += static_cast<long>(length);
    i += length;
  };
  while (i < bytes.size()) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // Scans to the final byte, the first one from 0x40 to 0x7e. For ESC [ 1 2 ; 5 H that is
      // index 6, so the length is 6 + 1 - 0 = 7 bytes, booked as a cursor position.
      size_t j = i + 2;
      bool priv = j < bytes.size() && bytes[j] == '?';
      while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) ++j;
      char final = j < bytes.size() ? bytes[j] : '?';
      size_t length = j + 1 - i;
      std::string kind;
      if (priv) kind = "cursor show/hide (CSI ? 25 h/l)";
      else if (final == 'H' || final == 'f') kind = "cursor position (CSI r;c H)";
      else if (std::strchr("ABCDEFGd`", final)) kind = std::string("relative move (CSI ") + final + ")";
      else if (final == 'm') kind = "colour (CSI ... m)";
      else if (final == 'K' || final == 'J' || final == 'X') kind = std::string("erase (CSI ") + final + ")";
      else if (final == 'b') kind = "repeat (CSI n b)";
      else if (final == 'q') kind = "cursor shape (CSI n SP q)";
      else kind = std::string("other CSI ") + final;
      add(kind, length);
    } else if (b == 0x1b) {
      add("other ESC", 2);
    } else if (b >= 0xe0) {
      add("shade glyph (UTF-8, 3 bytes)", 3);
    } else if (b >= 32 && b < 127) {
      // A whole run is booked as one item: HELLO adds 1 to the count and 5 to the bytes. The
      // length is taken before i moves, which is why add is not used here.
      size_t j = i;
      while (j < bytes.size() && bytes[j] >= 32 && bytes[j] < 127) ++j;
      kinds["text run (ASCII)"].first += 1;
      kinds["text run (ASCII)"].second += static_cast<long>(j - i);
      i = j;
    } else {
      add("control byte (CR, LF, BS)", 1);
    }
  }
  return kinds;
}

// The picked frames are joined before they are split into kinds, so text that ends one frame and
// goes on in the next counts as one run. Rows come out in alphabetical order of kind, the order of
// the map.
void printBreakdown(const char* name, const Streams& s, const std::vector<size_t>& picked) {
  std::string ours;
  for (size_t i : picked) ours += s.oursBytes[i];
  std::printf("\n  %s: ours %zu bytes\n", name, ours.size());
  for (const auto& [kind, figures] : breakdown(ours))
    std::printf("    %-36s %6ld x  %7ld bytes\n", kind.c_str(), figures.first, figures.second);
}

void printTable(const std::vector<Frame>& frames, const std::vector<Scenario>& list,
                const Streams& s, bool cursesOk) {
  std::printf("Bytes sent, scripted game on an 80 x 25 xterm-256color screen\n");
  std::printf("(ncurses: changed cells as move + attr_set + addnwstr runs, one doupdate per flush;\n");
  std::printf(" its start-up of %ld bytes, terminal set-up and first clear, is left out)\n\n",
              s.cursesSetup);
  std::printf("  %-36s %9s %9s %9s %13s  %s\n", "scenario", "ours", "ncurses", "naive",
              "ours/ncurses", "targets");
  for (const Scenario& sc : list) {
    long ours = total(s.ours, sc.frames);
    long curses = total(s.curses, sc.frames);
    long naive = total(s.naive, sc.frames);
    // Without ncurses bytes the ratio is set to 0 to avoid a division by zero. That 0 would pass
    // the target, so the verdict tests for this case first and prints n/a.
    double ratio = curses > 0 ? double(ours) / double(curses) : 0.0;
    std::string verdict = !cursesOk || curses == 0 ? "<= 0.9 n/a"
                          : ratio <= ncursesRatioTarget ? "<= 0.9 met"
                                                        : "<= 0.9 NOT MET";
    // Recognises the last scenario by its address, which works only while sc is a reference into
    // list; a copy would never match.
    if (&sc == &list.back())
      verdict += ours < wholeGameTarget ? ", < 30,000 met" : ", < 30,000 NOT MET";
    std::printf("  %-36s %9ld %9ld %9ld %13.3f  %s%s\n", sc.name, ours, curses, naive, ratio,
                verdict.c_str(), sc.frames.empty() ? " (no frames!)" : "");
  }
  // Where the whole game's bytes go.
  auto phase = [&](const char* name, int from, int to) {
    // Takes every frame whose label number lies between from and to, both included, so a phase
    // depends on the numeric order of the labels.
    std::vector<size_t> picked;
    for (size_t i = 0; i < frames.size(); ++i)
      if (frames[i].label >= from && frames[i].label <= to) picked.push_back(i);
    long ours = total(s.ours, picked), curses = total(s.curses, picked);
    std::printf("  %-36s %9ld %9ld %9ld %13.3f  (%zu flushes)\n", name, ours, curses,
                total(s.naive, picked), curses > 0 ? double(ours) / double(curses) : 0.0,
                picked.size());
  };
  phase("  title to colour choice", labelIntro, labelIntro);
  phase("  play, every pass", labelFirstDraw, labelDrawAfterMiss);
  phase("  victory screen, wipe and exit", labelVictory, labelVictory);
  // Every drawing after a match, not only the first: the mean.
  long ours = 0, curses = 0, naive = 0, count = 0;
  // Steps through the passes until one is missing. The ratio printed afterwards is that of the
  // summed bytes, not a mean of the single ratios, so large drawings weigh more.
  for (int k = 0;; ++k) {
    std::vector<size_t> one = firstAfterMark(frames, labelDrawAfterMatch, k);
    if (one.empty()) break;
    ours += total(s.ours, one), curses += total(s.curses, one), naive += total(s.naive, one);
    ++count;
  }
  if (count > 0)
    std::printf("  %-36s %9.1f %9.1f %9.1f %13.3f  (mean of %ld)\n", "  every drawing after a match",
                double(ours) / double(count), double(curses) / double(count),
                double(naive) / double(count), curses > 0 ? double(ours) / double(curses) : 0.0,
                count);
}
}  // namespace

// The exit status reflects the checks alone, with or without --check. A target printed as NOT MET
// does not change it.
int main(int argc, char** argv) {
  bool checkOnly = argc > 1 && std::strcmp(argv[1], "--check") == 0;

  RecordingDevice device;
  int status = playScriptedRoutines(device);
  RecordingDevice whole;
  int wholeStatus = playScriptedRunGame(whole);
  const std::vector<Frame>& frames = device.frames;

  bool cursesOk = false;
  Streams s = renderAll(frames, cursesOk);

  std::printf("Checks (%zu frames, %zu keys):\n", frames.size(), device.keysGiven);
  int failures = 0;
  // The first argument is worked out before the call, so details printed by badFrames or
  // rerenderMismatches appear above the verdict line they explain.
  auto check = [&](bool ok, const char* what) {
    std::printf("  %-64s %s\n", what, ok ? "ok" : "FAILED");
    failures += ok ? 0 : 1;
  };
  check(status == 0 && wholeStatus == 0, "both runs end through the exit routine with status 0");
  check(device.keysGiven == scriptedKeys().size(), "the whole script was played");
  check(sameStreams(frames, whole.frames), "runGame sends the same bytes as the routines one by one");
  check(rerenderMismatches(frames) == 0, "a fresh Renderer fed the frames sends the recorded bytes");
  check(cursesOk, "ncurses starts on xterm-256color");
  check(badFrames(frames, s.oursBytes, 0, "ours") == 0, "our bytes draw every frame");
  check(badFrames(frames, s.naiveBytes, 1, "naive") == 0, "the naive bytes draw every frame");
  // Skipped when ncurses did not start, because cursesBytes is then empty and badFrames would
  // index past its end. The failed start has already been counted above.
  if (cursesOk) check(badFrames(frames, s.cursesBytes, 1, "ncurses") == 0, "the ncurses bytes draw every frame");
  check(entriesDrawTheGame(frames, true),
        "each entry's bytes draw every frame on a model of what it has; xterm-256color's are ours");
  if (checkOnly) return failures == 0 ? 0 : 1;

  std::printf("\n");
  std::vector<Scenario> list = scenarios(frames);
  printTable(frames, list, s, cursesOk);
  // Draws the entries a second time just to print their totals; the result is dropped because the
  // quiet run was already counted as a check.
  entriesDrawTheGame(frames, false);
  std::printf("\nWhat our bytes are made of:\n");
  for (const Scenario& sc : list) printBreakdown(sc.name, s, sc.frames);
  return failures == 0 ? 0 : 1;
}
