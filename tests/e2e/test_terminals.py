"""Terminals that cannot show the game, in a real tmux pane: the game says
why in one line and leaves the pane as it found it."""

import unittest

import cells
import driver
import game_flow as flow


class RefusedTerminalTest(unittest.TestCase):
    CASES = [
        ("vt100", 'wordsearch: terminal "vt100" has no colours; the game needs a colour '
                  "terminal such as xterm-256color"),
        ("dumb", 'wordsearch: terminal "dumb" cannot move its cursor; the game needs a '
                 "terminal such as xterm-256color"),
        ("no-such-terminal", 'wordsearch: terminal "no-such-terminal" has no terminfo entry; '
                             "set TERM to your terminal's type, such as xterm-256color"),
    ]

    def test_refused_with_one_line_and_nothing_else(self):
        for term, line in self.CASES:
            with self.subTest(term=term):
                game = driver.Game(flow.BINARY, terminal=term)
                try:
                    self.assertEqual(game.wait_exit(), 1)
                    before, after = game.settings_before_and_after()
                    self.assertEqual(before, after)
                    screen = game.screen()
                    # The line as the pane wraps it, in the pane's own colours;
                    # below it nothing.
                    rows = -(-len(line) // cells.COLUMNS)
                    shown = "".join(screen.line(r) for r in range(1, rows + 1)).rstrip()
                    self.assertEqual(shown, line, screen.dump())
                    for row in range(1, rows + 1):
                        for column in range(1, cells.COLUMNS + 1):
                            self.assertEqual(screen.cell(row, column)[1:], cells.BLANK[1:])
                    for row in range(rows + 1, cells.ROWS + 1):
                        self.assertTrue(screen.is_blank(row), screen.dump())
                finally:
                    game.close()


if __name__ == "__main__":
    unittest.main()
