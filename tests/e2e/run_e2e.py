"""Runs end-to-end tests against the game binary in tmux.

    python3 run_e2e.py [--tables path/to/puzzle_tables] path/to/wordsearch test_module[.Class] ...

puzzle_tables prints the built-in puzzle's tables; the tests that need the
words, the grid or the answers read them from it.

Fails, naming the Debian package, when tmux is not installed; a case that
needs GNU screen fails the same way without it.
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import driver  # noqa: E402
import game_flow  # noqa: E402


def main():
    args = sys.argv[1:]
    if args[:1] == ["--tables"] and len(args) > 1:
        game_flow.TABLES = os.path.abspath(args[1])
        args = args[2:]
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        driver.require("tmux", "tmux")
    except driver.MissingTool as missing:
        print(f"FAILED: {missing}")
        return 1
    game_flow.BINARY = os.path.abspath(args[0])
    suite = unittest.defaultTestLoader.loadTestsFromNames(args[1:])
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
