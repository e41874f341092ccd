"""The program's answers that never touch the terminal: refusals of terminals
that cannot show the game, and the command-line options.

    python3 test_command_line.py path/to/wordsearch

Each run has a pseudo-terminal as standard input and output and a pipe as
standard error; every byte that reaches the terminal is read back from the
master side, and the terminal's settings are compared before and after.
"""

import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import unittest

sys.dont_write_bytecode = True

BINARY = None
SUGGESTION = "xterm-256color"


class Run:
    """One run of the program on a fresh pseudo-terminal."""

    def __init__(self, args=(), term=None, wait_for_output=False, terminfo=None):
        master, slave = pty.openpty()
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}
        if terminfo is not None:
            env["TERMINFO"] = terminfo
        if term is not None:
            env["TERM"] = term
        before = termios.tcgetattr(slave)
        process = subprocess.Popen([BINARY, *args], stdin=slave, stdout=slave,
                                   stderr=subprocess.PIPE, env=env)
        self.terminal = b""
        if wait_for_output:
            # The program takes the terminal: read its first bytes, then end it.
            self.terminal += self._read(master, first_wait=10)
            process.send_signal(signal.SIGTERM)
        self.stderr = process.communicate(timeout=30)[1].decode()
        self.status = process.returncode
        self.terminal += self._read(master)
        self.settings_kept = termios.tcgetattr(slave) == before
        os.close(slave)
        os.close(master)

    @staticmethod
    def _read(master, first_wait=0.05):
        """What has reached the terminal: waits up to first_wait for a first
        chunk, then takes what follows until the line is quiet."""
        data = b""
        wait = first_wait
        while select.select([master], [], [], wait)[0]:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the other side is closed: nothing more
                break
            if not chunk:
                break
            data += chunk
            if first_wait > 0.05:
                break  # a running game never goes quiet; its first bytes will do
            wait = 0.05
        return data


class RefusalTest(unittest.TestCase):
    CASES = [
        ("dumb", 'wordsearch: terminal "dumb" cannot move its cursor; the game needs a terminal '
                 "such as " + SUGGESTION),
        (None, "wordsearch: TERM is not set; set it to your terminal's type, such as " + SUGGESTION),
        ("", "wordsearch: TERM is not set; set it to your terminal's type, such as " + SUGGESTION),
        ("no-such-terminal-here", 'wordsearch: terminal "no-such-terminal-here" has no terminfo entry; '
                                  "set TERM to your terminal's type, such as " + SUGGESTION),
        ("vt100", 'wordsearch: terminal "vt100" has no colours; the game needs a colour terminal '
                  "such as " + SUGGESTION),
    ]

    def test_refused_before_the_terminal_is_touched(self):
        for term, line in self.CASES:
            with self.subTest(term=term):
                run = Run(term=term)
                self.assertEqual(run.status, 1)
                self.assertEqual(run.stderr, line + "\n")
                self.assertEqual(run.terminal, b"")
                self.assertTrue(run.settings_kept)

    def test_an_entry_with_string_parameters_is_refused(self):
        # tiparm would read the number given for a %s as an address.
        tic = shutil.which("tic")
        self.assertIsNotNone(tic, "tic is missing (Debian package ncurses-bin)")
        entries = ("ws-string-shape|Ss takes a string,\n"
                   "\tcup=\\E[%i%p1%d;%p2%dH, colors#8, setaf=\\E[3%p1%dm, kf10=\\E[21~,\n"
                   "\tXT, Ss=\\E[%p1%s q, Se=\\E[2 q,\n"
                   "ws-string-colour|setaf takes a string,\n"
                   "\tsetaf=\\E[3%p1%sm, Ss@, use=ws-string-shape,\n")
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "entries.src"), "w") as f:
                f.write(entries)
            subprocess.run([tic, "-x", "-o", folder, os.path.join(folder, "entries.src")],
                           check=True, capture_output=True)
            for term, capability in [("ws-string-shape", "Ss"), ("ws-string-colour", "setaf")]:
                with self.subTest(term=term):
                    run = Run(term=term, terminfo=folder)
                    self.assertEqual(run.status, 1)
                    self.assertEqual(run.stderr,
                                     f'wordsearch: terminal "{term}" has a terminfo entry the game '
                                     f"cannot use (its {capability} takes a string); the game needs "
                                     f"a terminal such as {SUGGESTION}\n")
                    self.assertEqual(run.terminal, b"")
                    self.assertTrue(run.settings_kept)

    def test_a_usable_terminal_is_taken(self):
        # The same reading of the terminal sees what a taken terminal gets.
        run = Run(term=SUGGESTION, wait_for_output=True)
        self.assertIn(b"\x1b[", run.terminal)
        self.assertEqual(run.stderr, "")
        self.assertTrue(run.settings_kept)


class OptionsTest(unittest.TestCase):
    def test_help_and_version(self):
        for args, first_line in [(["--help"], "wordsearch: a word-search puzzle"),
                                 (["--version"], "wordsearch 1.1.0")]:
            with self.subTest(args=args):
                # Answered with TERM unset too: no option looks at the terminal.
                run = Run(args=args, term=None)
                self.assertEqual(run.status, 0)
                self.assertEqual(run.stderr, "")
                text = run.terminal.decode().replace("\r\n", "\n")
                self.assertTrue(text.startswith(first_line), text)
                self.assertNotIn("\x1b", text)
                self.assertTrue(run.settings_kept)

    def test_help_names_the_keys_and_the_terminal(self):
        text = Run(args=["--help"]).terminal.decode()
        for words in ["Enter", "F10", "Ctrl+C", "colours", "TERM", "--version"]:
            self.assertIn(words, text)
        self.assertLessEqual(max(len(line) for line in text.splitlines()), 80)

    def test_unknown_arguments(self):
        for args, shown in [(["-h"], "-h"), (["play"], "play"), (["--help", "--x"], "--x"),
                            (["--versions"], "--versions"), (["\x1b]0;t\x07"], "?]0;t?")]:
            with self.subTest(args=args):
                run = Run(args=args, term=SUGGESTION)
                self.assertEqual(run.status, 2)
                self.assertEqual(run.stderr, f"wordsearch: unknown argument '{shown}' (try --help)\n")
                self.assertEqual(run.terminal, b"")
                self.assertTrue(run.settings_kept)


def main():
    global BINARY
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    BINARY = os.path.abspath(sys.argv[1])
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
