"""Runs end-to-end tests against the game binary in tmux.

    python3 run_e2e.py [--tables path/to/puzzle_tables] path/to/wordsearch test_module[.Class] ...

puzzle_tables prints the built-in puzzle's tables; the tests that need the
words, the grid or the answers read them from it.

Exits 77 (reported as skipped) when tmux is not installed, or when every case
run skipped itself (GNU screen missing).
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import driver  # noqa: E402
import game_flow  # noqa: E402

SKIP = 77


def main():
    args = sys.argv[1:]
    if args[:1] == ["--tables"] and len(args) > 1:
        game_flow.TABLES = os.path.abspath(args[1])
        args = args[2:]
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    if not driver.tmux_available():
        print("tmux is not installed: end-to-end tests skipped")
        return SKIP
    game_flow.BINARY = os.path.abspath(args[0])
    suite = unittest.defaultTestLoader.loadTestsFromNames(args[1:])
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    if not result.wasSuccessful():
        return 1
    # Every case skipped (a program they need, such as GNU screen, is missing).
    return SKIP if result.skipped and len(result.skipped) == result.testsRun else 0


if __name__ == "__main__":
    sys.exit(main())
