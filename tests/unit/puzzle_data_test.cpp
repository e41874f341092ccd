// The built-in puzzle's content against the rules the rest of the game
// relies on: words spelled along their entries, no shared cells, the
// palindrome, the highlight form, and no word readable anywhere else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"

namespace {

using CellList = std::vector<std::pair<int, int>>;  // screen (row, column)

int sign(int v) { return (v > 0) - (v < 0); }

// The screen cells of an entry, first to last, walking one letter at a time.
CellList cellsOf(const AnswerEntry& e) {
  int rowStep = sign(e.lastRow - e.firstRow);
  int columnStep = 2 * sign(e.lastColumn - e.firstColumn);
  CellList cells{{e.firstRow, e.firstColumn}};
  while (cells.back() != std::pair{e.lastRow, e.lastColumn} && cells.size() < 40) {
    cells.emplace_back(cells.back().first + rowStep, cells.back().second + columnStep);
  }
  return cells;
}

char letterAt(int row, int column) { return puzzle.gridLetters[row][(column + 1) / 2]; }

std::string lower(std::string_view word) {
  std::string s(word);
  for (char& c : s) c = static_cast<char>(c - 'A' + 'a');
  return s;
}

class PuzzleData : public ::testing::Test {
 protected:
  void SetUp() override {
    initWordList();
    initGrid();
  }
};

constexpr int lengths[wordCount + 1] = {0, 7, 5, 5, 5, 6, 5, 4, 8, 7, 6,
                                          4, 4, 5, 5, 7, 6, 4, 3, 8, 5};

// Where each word lies, restated here on purpose to pin the puzzle players
// know: the other tests (the tmux ones too) read the program's own table.
// This is the tests' only copy.
constexpr AnswerEntry pinnedAnswers[answerEntries + 1] = {
    {0, 0, 0, 0, 0},
    {1, 11, 25, 11, 13},  {2, 19, 1, 15, 9},    {3, 2, 9, 2, 1},
    {4, 1, 39, 5, 31},    {5, 13, 39, 18, 39},  {6, 19, 37, 15, 29},
    {7, 2, 11, 5, 5},     {8, 8, 3, 8, 17},     {9, 7, 21, 1, 33},
    {10, 6, 19, 1, 19},   {11, 14, 1, 14, 7},   {12, 5, 39, 8, 33},
    {13, 19, 17, 15, 25}, {14, 19, 11, 15, 3},  {15, 7, 27, 13, 27},
    {16, 18, 33, 18, 23}, {17, 6, 9, 6, 15},    {18, 17, 1, 15, 5},
    {19, 12, 1, 12, 15},  {20, 10, 31, 10, 39}, {18, 15, 5, 17, 1},
};

TEST_F(PuzzleData, AnswerTableIsThePinnedOne) {
  for (int i = 1; i <= answerEntries; ++i) {
    const AnswerEntry& got = answerTable[i];
    const AnswerEntry& want = pinnedAnswers[i];
    EXPECT_EQ((std::vector{got.word, got.firstRow, got.firstColumn, got.lastRow, got.lastColumn}),
              (std::vector{want.word, want.firstRow, want.firstColumn, want.lastRow,
                           want.lastColumn}))
        << "entry " << i;
  }
}

TEST_F(PuzzleData, WordListAndFlagsAfterSetUp) {
  puzzle.foundFlags[4] = 1;
  initWordList();
  for (int k = 1; k <= wordCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(puzzle.foundFlags[k], 0);
    ASSERT_EQ(static_cast<int>(puzzle.wordList[k].size()), lengths[k]);
    for (char c : puzzle.wordList[k]) EXPECT_TRUE(c >= 'A' && c <= 'Z') << puzzle.wordList[k];
  }
}

// Every cell of the 19 rows of 20 a letter; the entries below show that
// each sits where the puzzle's words put it.
TEST_F(PuzzleData, GridIsNineteenRowsOfTwentyLowerCaseLetters) {
  for (int r = 1; r <= gridRowCount; ++r) {
    for (int p = 1; p <= gridRowLength; ++p) {
      char c = puzzle.gridLetters[r][p];
      EXPECT_TRUE(c >= 'a' && c <= 'z') << r << "," << p;
    }
  }
}

TEST_F(PuzzleData, TitleIsOneUpperCaseLineThatFitsTheFrame) {
  EXPECT_FALSE(puzzleTitle.empty());
  EXPECT_LE(puzzleTitle.size(), 41u);
  for (char c : puzzleTitle) EXPECT_FALSE(c >= 'a' && c <= 'z') << puzzleTitle;
}

TEST_F(PuzzleData, EachEntrySpellsItsWordAlongAStraightLineOnTheGrid) {
  std::set<std::pair<int, int>> directions;
  for (int i = 1; i <= answerEntries; ++i) {
    SCOPED_TRACE(i);
    const AnswerEntry& e = answerTable[i];
    ASSERT_GE(e.word, 1);
    ASSERT_LE(e.word, 20);
    int dr = e.lastRow - e.firstRow, dc = e.lastColumn - e.firstColumn;
    // A line: straight, diagonal at one row per two columns, or upright.
    ASSERT_TRUE(dr == 0 || dc == 0 || std::abs(dc) == 2 * std::abs(dr));
    for (auto [row, column] : cellsOf(e)) {
      ASSERT_TRUE(row >= 1 && row <= 19 && column >= 1 && column <= 39 && column % 2 == 1);
    }
    CellList cells = cellsOf(e);
    ASSERT_EQ(cells.back(), (std::pair{e.lastRow, e.lastColumn}));
    std::string spelled;
    for (auto [row, column] : cells) spelled += letterAt(row, column);
    EXPECT_EQ(spelled, lower(puzzle.wordList[e.word]));
    if (i <= 20) directions.emplace(sign(dr), sign(dc));
  }
  // Every direction but down-and-right.
  std::set<std::pair<int, int>> expected = {{0, 1},  {0, -1}, {-1, 0}, {1, 0},
                                            {-1, 1}, {-1, -1}, {1, -1}};
  EXPECT_EQ(directions, expected);
}

TEST_F(PuzzleData, EntriesOneToTwentyAreTheWordsInOrderOnDistinctCells) {
  std::set<std::pair<int, int>> cells;
  size_t total = 0;
  for (int k = 1; k <= wordCount; ++k) {
    EXPECT_EQ(answerTable[k].word, k);
    CellList own = cellsOf(answerTable[k]);
    total += own.size();
    cells.insert(own.begin(), own.end());
  }
  EXPECT_EQ(total, 109u);
  EXPECT_EQ(cells.size(), 109u);
}

TEST_F(PuzzleData, TheThreeLetterPalindromeHasBothEnds) {
  std::string_view w = puzzle.wordList[18];
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0], w[2]);
  const AnswerEntry& forward = answerTable[18];
  const AnswerEntry& back = answerTable[21];
  EXPECT_EQ(back.word, 18);
  EXPECT_EQ((std::pair{forward.firstRow, forward.firstColumn}), (std::pair{17, 1}));
  EXPECT_EQ((std::pair{forward.lastRow, forward.lastColumn}), (std::pair{15, 5}));
  EXPECT_EQ((std::pair{back.firstRow, back.firstColumn}), (std::pair{forward.lastRow, forward.lastColumn}));
  EXPECT_EQ((std::pair{back.lastRow, back.lastColumn}), (std::pair{forward.firstRow, forward.firstColumn}));
}

TEST_F(PuzzleData, NoTwoEntriesShareTheirEndsAndNoEntryStartsWhereItEnds) {
  std::set<std::vector<int>> ends;
  for (int i = 1; i <= answerEntries; ++i) {
    const AnswerEntry& e = answerTable[i];
    EXPECT_NE((std::pair{e.firstRow, e.firstColumn}), (std::pair{e.lastRow, e.lastColumn}));
    EXPECT_TRUE(ends.insert({e.firstRow, e.firstColumn, e.lastRow, e.lastColumn}).second) << i;
  }
}

TEST_F(PuzzleData, HighlightCellsAreTheEntryCellsWithTheWordsLetters) {
  for (int k = 1; k <= wordCount; ++k) {
    SCOPED_TRACE(k);
    CellList cells = cellsOf(answerTable[k]);
    const Highlight& h = highlightCells[k];
    ASSERT_EQ(h.length, static_cast<int>(cells.size()));
    for (int i = 0; i < h.length; ++i) {
      EXPECT_EQ((std::pair{h.cells[i].row, h.cells[i].column}), cells[static_cast<size_t>(i)]);
      EXPECT_EQ(h.cells[i].letter, puzzle.wordList[k][static_cast<size_t>(i)]);
      EXPECT_EQ(h.cells[i].letter - 'A' + 'a', letterAt(h.cells[i].row, h.cells[i].column));
    }
  }
}

// Reading along any of the eight directions, a listed word shows up only on
// its own entry (the palindrome from both ends there), so a player who finds
// a word elsewhere is never told off for a correct find.
TEST_F(PuzzleData, NoWordCanBeReadAnywhereButOnItsOwnEntry) {
  const int steps[8][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}, {-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
  for (int k = 1; k <= wordCount; ++k) {
    std::string word = lower(puzzle.wordList[k]);
    int n = static_cast<int>(word.size());
    std::set<CellList> expected = {cellsOf(answerTable[k])};
    if (k == 18) expected.insert(cellsOf(answerTable[21]));
    std::set<CellList> found;
    for (int r = 1; r <= 19; ++r) {
      for (int p = 1; p <= 20; ++p) {
        for (const auto& s : steps) {
          int endRow = r + s[0] * (n - 1), endP = p + s[1] * (n - 1);
          if (endRow < 1 || endRow > 19 || endP < 1 || endP > 20) continue;
          CellList cells;
          std::string read;
          for (int i = 0; i < n; ++i) {
            read += puzzle.gridLetters[r + s[0] * i][p + s[1] * i];
            cells.emplace_back(r + s[0] * i, 2 * (p + s[1] * i) - 1);
          }
          if (read == word) found.insert(cells);
        }
      }
    }
    EXPECT_EQ(found, expected) << puzzle.wordList[k];
  }
}

}  // namespace
