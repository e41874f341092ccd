"""Keys during a selection, and keys typed ahead."""

import unittest

import game_flow as flow
from cells import Cell
from game_flow import ENTER

# Keys that must not move the cursor, nor end the selection.
IGNORED = {
    "Up": b"\x1b[A", "Down": b"\x1b[B", "Right": b"\x1b[C", "Left": b"\x1b[D",
    "Up, cursor application mode": b"\x1bOA",
    "Ctrl+Right": b"\x1b[1;5C",
    "Home": b"\x1b[1~", "Page Up": b"\x1b[5~", "F1": b"\x1bOP", "F5": b"\x1b[15~",
    "Shift+Tab": b"\x1b[Z", "Tab": b"\t", "Backspace": b"\x7f",
    "5": b"5", "keypad 5": b"\x1bOu", "letter a": b"a", "letter Z": b"Z",
    "space": b" ", "unknown sequence": b"\x1b[99;9~",
    "Alt+a": b"\x1ba", "Alt+6": b"\x1b6",
}

# Keypad digits in application keypad mode, from the middle of a row.
KEYPAD = {  # key: (bytes, row change, column change)
    "keypad 6": (b"\x1bOv", 0, 2), "keypad 4": (b"\x1bOt", 0, -2),
    "keypad 8": (b"\x1bOx", -1, 0), "keypad 2": (b"\x1bOr", 1, 0),
    "keypad 7": (b"\x1bOw", -1, -2), "keypad 3": (b"\x1bOs", 1, 2),
    "keypad 9": (b"\x1bOy", -1, 2), "keypad 1": (b"\x1bOq", 1, -2),
}

WORD = 1  # lies right to left along row 11, from column 25 to 13

# What terminals send back when a program asks them something, and what a
# multiplexer may pass on unasked. Their digits, ";" and letters must never
# reach the game as moves.
REPLIES = {
    "OSC 11 background colour, ended by ST": b"\x1b]11;rgb:0000/0000/0000\x1b\\",
    "OSC 4 palette colour, ended by BEL": b"\x1b]4;1;rgb:cdcd/0000/0000\x07",
    "OSC 12 cursor colour": b"\x1b]12;rgb:ffff/ffff/ffff\x07",
    "DECRQSS cursor shape": b"\x1bP1$r2 q\x1b\\",
    "DECRQSS colours": b"\x1bP1$r0m\x1b\\",
    "XTVERSION": b"\x1bP>|xterm(327)\x1b\\",
    "APC graphics answer": b"\x1b_Gi=31;OK\x1b\\",
    "X10 mouse report": b'\x1b[M"23',
}


class SelectionKeysTest(unittest.TestCase):
    def test_keys_without_a_meaning_move_nothing_and_keypad_digits_move(self):
        game = flow.run(self)
        flow.to_puzzle(game, 7)
        _, first, last = flow.entry(WORD)
        game.send(flow.path((1, 1), first) + ENTER)
        game.wait_cursor(*first)
        row, column = first

        for name, keys in IGNORED.items():
            with self.subTest(key=name):
                # A stray move, or a leaked "1", "5", "9" or Enter, leaves the
                # cursor somewhere else after one step right.
                game.send(keys)
                game.send(b"6")
                game.wait_cursor(row, column + 2)
                game.send(b"4")
                game.wait_cursor(row, column)

        for name, (keys, dr, dc) in KEYPAD.items():
            with self.subTest(key=name):
                game.send(keys)
                game.wait_cursor(row + dr, column + dc)
                game.send(flow.path((row + dr, column + dc), (row, column)))
                game.wait_cursor(row, column)

        screen = game.screen()
        self.assertEqual(screen.cell(*first), Cell("1", 0, 7), "marker still there")
        self.assertTrue(screen.is_blank(24), "the selection did not end")
        # Keypad digits and keypad Enter finish the word.
        steps = (first[1] - last[1]) // 2
        game.send(b"\x1bOt" * steps + b"\x1bOM")
        flow.wait_found(game, WORD)
        screen = game.screen()
        self.assertEqual(screen.cell(WORD, 41)[1:], (0, 7))
        self.assertEqual(screen.cell(*first), Cell(screen.cell(*first).char.upper(), 0, 7))
        self.assertTrue(screen.is_blank(24))


class TerminalRepliesTest(unittest.TestCase):
    def test_replies_on_the_puzzle_screen_move_nothing(self):
        game = flow.run(self)
        flow.to_puzzle(game, 7)
        before = game.screen()
        for name, reply in REPLIES.items():
            with self.subTest(reply=name):
                # A leaked digit moves the cursor, a leaked Enter marks a
                # letter: either way one step right does not end at (1, 3).
                game.send(reply)
                game.send(b"6")
                game.wait_cursor(1, 3)
                game.send(b"4")
                game.wait_cursor(1, 1)
        # All of them in one burst, with a move after them.
        game.send(b"".join(REPLIES.values()) + b"3")
        game.wait_cursor(2, 3)
        game.send(b"7")
        game.wait_cursor(1, 1)
        self.assertEqual(game.screen().dump(), before.dump())


class TypeAheadTest(unittest.TestCase):
    def test_keys_typed_during_the_title_reach_the_puzzle_in_colour_7(self):
        game = flow.run(self)
        game.wait_text(9, 30, "ORIGINAL PROGRAM BY:")
        # Three keys for the three waits (one of them without a character),
        # then the colour and Enter, all in one burst.
        game.send(b"x\x1b[A 7" + ENTER)
        puzzle = flow.Puzzle(flow.wait_puzzle(game))
        game.expect(lambda s: flow.assert_picture(s, flow.puzzle_picture(puzzle, 7)))
        self.assertEqual(puzzle.screen.cell(1, 1)[1:], (7, 0))
        self.assertEqual(puzzle.screen.cell(21, 1), Cell("(", 7, 0))


if __name__ == "__main__":
    unittest.main()
