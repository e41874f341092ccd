"""The puzzle screen, cell by cell, before and after two words are found."""

import unittest

import game_flow as flow

COLOUR = 9  # light blue; as a background it shows as blue, 1
FOUND = (9, 16)  # a diagonal word read upwards and a word read right to left


class PuzzlePictureTest(unittest.TestCase):
    def test_grid_frame_hint_list_and_highlights(self):
        game = flow.run(self)
        puzzle = flow.to_puzzle(game, COLOUR)

        for (r, c), letter in puzzle.letters.items():
            self.assertRegex(letter, "^[a-z]$", (r, c))
        for n in range(1, 22):
            self.assertEqual(puzzle.spelled(n), puzzle.words[flow.entry(n)[0] - 1].lower(),
                             f"answer entry {n}")
        self.check_against_tables(puzzle)
        game.expect(lambda s: flow.assert_picture(s, flow.puzzle_picture(puzzle, COLOUR)))

        for n in FOUND:
            flow.find(game, n)
        screen = game.expect(
            lambda s: flow.assert_picture(s, flow.puzzle_picture(puzzle, COLOUR, FOUND)))
        # Spot checks in plain numbers, so the picture itself is checked too.
        word, first, last = flow.entry(FOUND[0])
        self.assertEqual(screen.cell(*first)[1:], (0, 1))
        self.assertEqual(screen.cell(*last)[1:], (0, 1))
        self.assertEqual(screen.cell(word, 41)[1:], (0, 1))
        self.assertEqual(screen.cell(1, 1)[1:], (9, 0))
        self.assertEqual(screen.cell(20, 40)[1:], (9, 0))
        self.assertEqual(game.cursor(), (1, 1, 1))

    def check_against_tables(self, puzzle):
        """The letters on the screen are the built-in ones, filler included,
        and the list shows the built-in words in order."""
        tables = flow.tables()
        rows = ["".join(puzzle.letters[(r, c)] for c in range(1, 40, 2)) for r in range(1, 20)]
        self.assertEqual(rows, [tables.rows[r] for r in range(1, 20)])
        self.assertEqual(puzzle.words, [tables.words[k] for k in range(1, 21)])


if __name__ == "__main__":
    unittest.main()
