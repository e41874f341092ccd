// The built-in puzzle: a day on a farm. The grid rows come from
// tools/make_grid.py, which places the words along their answer entries and
// chooses filler letters in which no listed word can be read anywhere else.
#include <array>

#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"

namespace {

// Word k at index k - 1; the lengths follow the answer entries.
constexpr std::array<std::string_view, wordCount> words = {
    "TRACTOR", "SHEEP",  "HORSE",  "GEESE",   "CATTLE", "FENCE",    "BARN",
    "HAYSTACK", "ORCHARD", "DONKEY", "GOAT",  "LAMB",   "WHEAT",    "STRAW",
    "ROOSTER", "PIGLET", "MILK",   "EWE",     "FARMYARD", "DAIRY",
};

constexpr std::array<std::string_view, gridRowCount> rows = {
    "tlzveotrvyhhmnxadtrg",
    "esrohbensecvkegrhoey",
    "zoltaieeekmdenafaesy",
    "erarvhrdonnowhavshie",
    "sdnmtauyiotbciyeyrsl",
    "rwaimilkidlrrrslehao",
    "bzstwandgjowprnehmmr",
    "thaystackjtreonrbpeh",
    "eigcllsmaaroeokaddos",
    "rnlnhomdcpenxspdairy",
    "rtrjdarotcarttsehnld",
    "farmyardarsrnesneddu",
    "xcihcezouadlarezdzoc",
    "goatpweeehebboootzua",
    "awenpieatoratmeomyit",
    "hwaegirhteiannscqaot",
    "eteropracseeaestneyl",
    "thhgtrwsdhatelgipeue",
    "szfrhsarwmeswlzimufs",
};

constexpr int sign(int v) { return (v > 0) - (v < 0); }

// The cells of word k's entry, first letter to last, each with the word's
// own letter (the grid holds the same letter in lower case).
constexpr Highlight highlightOf(const AnswerEntry& entry) {
  Highlight h{};
  std::string_view word = words[static_cast<size_t>(entry.word - 1)];
  h.length = static_cast<int>(word.size());
  int rowStep = sign(entry.lastRow - entry.firstRow);
  int columnStep = 2 * sign(entry.lastColumn - entry.firstColumn);
  for (int i = 0; i < h.length; ++i) {
    h.cells[i] = HighlightCell{entry.firstRow + i * rowStep,
                               entry.firstColumn + i * columnStep,
                               word[static_cast<size_t>(i)]};
  }
  return h;
}

constexpr std::array<Highlight, wordCount + 1> highlightsOf(const AnswerEntry* table) {
  std::array<Highlight, wordCount + 1> all{};
  for (int k = 1; k <= wordCount; ++k) all[static_cast<size_t>(k)] = highlightOf(table[k]);
  return all;
}

}  // namespace

// Slot 0 unused. Entry 21 is the palindrome again, from its other end.
constexpr AnswerEntry answerTable[answerEntries + 1] = {
    {0, 0, 0, 0, 0},
    {1, 11, 25, 11, 13},  {2, 19, 1, 15, 9},    {3, 2, 9, 2, 1},
    {4, 1, 39, 5, 31},    {5, 13, 39, 18, 39},  {6, 19, 37, 15, 29},
    {7, 2, 11, 5, 5},     {8, 8, 3, 8, 17},     {9, 7, 21, 1, 33},
    {10, 6, 19, 1, 19},   {11, 14, 1, 14, 7},   {12, 5, 39, 8, 33},
    {13, 19, 17, 15, 25}, {14, 19, 11, 15, 3},  {15, 7, 27, 13, 27},
    {16, 18, 33, 18, 23}, {17, 6, 9, 6, 15},    {18, 17, 1, 15, 5},
    {19, 12, 1, 12, 15},  {20, 10, 31, 10, 39}, {18, 15, 5, 17, 1},
};

constexpr std::array<Highlight, wordCount + 1> highlightCells = highlightsOf(answerTable);

void initWordList() {
  for (int k = 1; k <= wordCount; ++k) puzzle.foundFlags[k] = 0;
  for (int k = 1; k <= wordCount; ++k) puzzle.wordList[k] = words[static_cast<size_t>(k - 1)];
}

// Letter by letter, each position down all the rows.
void initGrid() {
  for (int p = 1; p <= gridRowLength; ++p) {
    for (int r = 1; r <= gridRowCount; ++r) {
      puzzle.gridLetters[r][p] = rows[static_cast<size_t>(r - 1)][static_cast<size_t>(p - 1)];
    }
  }
}
