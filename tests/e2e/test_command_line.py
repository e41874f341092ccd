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


HELP_FIRST_LINE = "Usage: wordsearch [OPTION]"
VERSION_FIRST_LINE = "wordsearch 1.1.0"


class OptionsTest(unittest.TestCase):
    def answer(self, *args):
        """The text an option prints on the terminal; it must exit 0, say
        nothing on standard error and leave the terminal as it was."""
        # Answered with TERM unset too: no option looks at the terminal.
        run = Run(args=args, term=None)
        self.assertEqual(run.status, 0)
        self.assertEqual(run.stderr, "")
        self.assertTrue(run.settings_kept)
        text = run.terminal.decode().replace("\r\n", "\n")
        self.assertNotIn("\x1b", text)
        return text

    def test_option_forms(self):
        # getopt_long's forms: unambiguous abbreviations, the first option
        # answered once all are known good.
        for args, first_line in [(["--help"], HELP_FIRST_LINE), (["--he"], HELP_FIRST_LINE),
                                 (["--h"], HELP_FIRST_LINE), (["--version"], VERSION_FIRST_LINE),
                                 (["--vers"], VERSION_FIRST_LINE), (["--v"], VERSION_FIRST_LINE),
                                 (["--help", "--version"], HELP_FIRST_LINE),
                                 (["--version", "--he"], VERSION_FIRST_LINE)]:
            with self.subTest(args=args):
                self.assertEqual(self.answer(*args).split("\n")[0], first_line)

    def test_help_as_gnu_programs_write_it(self):
        lines = self.answer("--help").splitlines()
        self.assertEqual(lines[0], HELP_FIRST_LINE)
        options = [line.split()[0] for line in lines if line.startswith("      --")]
        self.assertEqual(options, ["--help", "--version"])
        text = "\n".join(lines)
        for words in ["Enter", "F10", "Ctrl+C", "colours", "TERM", "25 rows",
                      "once a number has been entered"]:
            self.assertIn(words, text)
        self.assertTrue(lines[-1].startswith("Report bugs"), lines[-1])
        self.assertNotIn("@", text)  # no personal address
        self.assertLessEqual(max(len(line) for line in lines), 80)

    def test_version_is_version_copyright_licence(self):
        lines = self.answer("--version").splitlines()
        self.assertEqual(len(lines), 3, lines)
        self.assertEqual(lines[0], VERSION_FIRST_LINE)
        self.assertRegex(lines[1], r"^Copyright \(C\) 20\d\d ")
        self.assertRegex(lines[2], r"^License MIT\b")

    def test_an_answer_that_cannot_be_written_is_an_error(self):
        for option in ["--help", "--version"]:
            with self.subTest(option=option), open("/dev/full", "wb") as full:
                result = subprocess.run([BINARY, option], stdout=full, stderr=subprocess.PIPE,
                                        stdin=subprocess.DEVNULL, timeout=30)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode(),
                                 "wordsearch: write error: No space left on device\n")

    def test_double_dash_alone_starts_the_game(self):
        run = Run(args=["--"], term=SUGGESTION, wait_for_output=True)
        self.assertIn(b"\x1b[", run.terminal)
        self.assertEqual(run.stderr, "")

    def test_unknown_arguments(self):
        for args, shown in [(["-h"], "-h"), (["play"], "play"), (["--help", "--x"], "--x"),
                            (["--versions"], "--versions"), (["--help=yes"], "--help=yes"),
                            (["--", "--help"], "--help"), (["--help", "play"], "play"),
                            (["-"], "-"), (["\x1b]0;t\x07"], "?]0;t?")]:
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
