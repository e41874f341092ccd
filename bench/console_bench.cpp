// The console's own cost of one drawing of the puzzle screen: the console
// calls drawPuzzleScreen makes, then the diff and encoding of one flush, on
// an in-memory device. Reported, not asserted.
#include <benchmark/benchmark.h>

#include "console/console.h"
#include "console/console_state.h"
#include "tests/support/memory_device.h"
#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"

namespace {
constexpr float benchColour = 12;

void startPuzzle(MemoryDevice& device) {
  startConsole(device);
  initWordList();
  initGrid();
  setPuzzleColour(benchColour);
  setColour(puzzleColourNumber(), 0);
  clearScreen();
  flushOutput();
  device.output.clear();
}

// Taken after the timed part: bytes of the last flush.
void countBytes(benchmark::State& state, MemoryDevice& device, long bytes) {
  state.counters["bytes"] = static_cast<double>(bytes);
  (void)device;
}

// The first drawing: the terminal shows the cleared screen the colour choice
// leaves, and the whole puzzle screen goes out.
void firstDrawing(benchmark::State& state) {
  MemoryDevice device;
  startPuzzle(device);
  long bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clearScreen();
    flushOutput();
    device.output.clear();
    state.ResumeTiming();
    drawPuzzleScreen();
    flushOutput();
    benchmark::DoNotOptimize(device.output.data());
    bytes = static_cast<long>(device.output.size());
  }
  countBytes(state, device, bytes);
}
BENCHMARK(firstDrawing);

// The drawing after a match: one more word found, the rest as shown.
void drawingAfterMatch(benchmark::State& state) {
  MemoryDevice device;
  startPuzzle(device);
  long bytes = 0;
  int word = 1;
  for (auto _ : state) {
    state.PauseTiming();
    puzzle.foundFlags[word] = 0;
    drawPuzzleScreen();
    flushOutput();
    device.output.clear();
    state.ResumeTiming();
    puzzle.foundFlags[word] = 1;
    drawPuzzleScreen();
    flushOutput();
    benchmark::DoNotOptimize(device.output.data());
    bytes = static_cast<long>(device.output.size());
    word = word % wordCount + 1;
  }
  countBytes(state, device, bytes);
}
BENCHMARK(drawingAfterMatch);

// A drawing that changes nothing: the cost of the drawing and the diff alone.
void unchangedDrawing(benchmark::State& state) {
  MemoryDevice device;
  startPuzzle(device);
  drawPuzzleScreen();
  flushOutput();
  long bytes = 0;
  for (auto _ : state) {
    device.output.clear();
    drawPuzzleScreen();
    flushOutput();
    benchmark::DoNotOptimize(device.output.data());
    bytes = static_cast<long>(device.output.size());
  }
  countBytes(state, device, bytes);
}
BENCHMARK(unchangedDrawing);
// The two halves of the first drawing apart: the console calls alone (the
// model only), and the diff and encoding of the flush alone.
void drawingCallsOnly(benchmark::State& state) {
  MemoryDevice device;
  startPuzzle(device);
  for (auto _ : state) {
    drawPuzzleScreen();
    benchmark::DoNotOptimize(console.screen);
  }
}
BENCHMARK(drawingCallsOnly);

void firstFlushOnly(benchmark::State& state) {
  MemoryDevice device;
  startPuzzle(device);
  long bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clearScreen();
    flushOutput();
    device.output.clear();
    drawPuzzleScreen();
    state.ResumeTiming();
    flushOutput();
    benchmark::DoNotOptimize(device.output.data());
    bytes = static_cast<long>(device.output.size());
  }
  countBytes(state, device, bytes);
}
BENCHMARK(firstFlushOnly);

// What timing a step costs here, for reading the figures above.
void pauseAndResumeOnly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    state.ResumeTiming();
  }
}
BENCHMARK(pauseAndResumeOnly);
}  // namespace

BENCHMARK_MAIN();
