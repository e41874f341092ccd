"""The shell's part inside a real emulator: runs on the emulator's own
terminal, records what the terminal says about itself before and after the
game, and starts the game on that terminal as a shell would.

    python3 harness.py DIR GAME [SHAPE]

DIR receives (each written whole, through a rename):
  before.json  the terminal's answers and size, once the shell's picture is drawn
  sizes        every size the terminal had while the game ran, one line each:
               seconds since the game started, rows, columns
  stopN.json   the size the terminal has once the game stopped (Ctrl+Z) the
               N-th time; the harness then continues it
  continuedN.json  the size it has once the game continued
  status       the game's exit status
  after.json   the terminal's answers and size after the game
The harness starts the game when DIR/go appears and ends when DIR/done does.
SHAPE, when given, is the cursor shape (DECSCUSR number) the shell sets
before anything is asked, as a player's shell may.
"""

import fcntl
import json
import os
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import threading
import time
import tty

ANSWER_TIMEOUT = 5.0
# What is asked, in one burst, ended by the primary device attributes every
# terminal answers, so that no answer is waited for longer than needed.
QUESTIONS = (b"\x1b[18t"          # text area size in characters
             b"\x1bP$q q\x1b\\"   # cursor shape (DECRQSS DECSCUSR)
             b"\x1b]10;?\x1b\\"   # foreground colour
             b"\x1b]11;?\x1b\\"   # background colour
             b"\x1b]12;?\x1b\\"   # cursor colour
             b"\x1b[c")
ANSWERS = {
    "text_area": rb"\x1b\[8;(\d+;\d+)t",
    "shape": rb"\x1bP([01]\$r[^\x1b]*)\x1b\\",
    "foreground": rb"\x1b\]10;([^\x07\x1b]*)(?:\x07|\x1b\\)",
    "background": rb"\x1b\]11;([^\x07\x1b]*)(?:\x07|\x1b\\)",
    "cursor_colour": rb"\x1b\]12;([^\x07\x1b]*)(?:\x07|\x1b\\)",
}
DEVICE_ATTRIBUTES = re.compile(rb"\x1b\[\?[\d;]*c")


def write_whole(directory, name, text):
    path = os.path.join(directory, name)
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.rename(path + ".tmp", path)


def size(fd):
    rows, columns, _, _ = struct.unpack("HHHH", fcntl.ioctl(fd, termios.TIOCGWINSZ, b"\0" * 8))
    return rows, columns


def ask(fd):
    """The terminal's answers to QUESTIONS, with echo off meanwhile."""
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    try:
        os.write(fd, QUESTIONS)
        data = b""
        deadline = time.monotonic() + ANSWER_TIMEOUT
        while not DEVICE_ATTRIBUTES.search(data) and time.monotonic() < deadline:
            if select.select([fd], [], [], 0.1)[0]:
                data += os.read(fd, 4096)
    finally:
        termios.tcsetattr(fd, termios.TCSAFLUSH, saved)
    answers = {"answered": bool(DEVICE_ATTRIBUTES.search(data)), "size": list(size(fd))}
    for name, pattern in ANSWERS.items():
        found = re.search(pattern, data)
        answers[name] = found.group(1).decode("ascii", "replace") if found else None
    return answers


def draw_shell_picture(fd):
    """A shell's screen the game must give back: two lines of text and two
    red marks, in the first and in the last cell, that show the tests where
    the cells lie; the cursor after the prompt. The last mark has text
    beside it: mlterm drops a line of blanks alone when it resizes."""
    rows, columns = size(fd)
    os.write(fd, (f"\x1b[H\x1b[2J\x1b[41m \x1b[m shell before the game\r\n"
                  f"  $ wordsearch\x1b[{rows};{columns - 3}Hend\x1b[41m \x1b[m"
                  f"\x1b[2;15H").encode())


def wait_for(directory, name):
    """Until the test says so; the test gone (its folder too), the harness
    ends, and with it the emulator."""
    while not os.path.exists(os.path.join(directory, name)):
        if not os.path.isdir(directory):
            sys.exit(1)
        time.sleep(0.02)


def log_sizes(fd, directory, started, stop):
    """Every size the terminal takes while the game runs."""
    last = None
    with open(os.path.join(directory, "sizes"), "w", buffering=1) as f:
        while not stop.is_set():
            now = size(fd)
            if now != last:
                f.write(f"{time.monotonic() - started:.3f} {now[0]} {now[1]}\n")
                last = now
            time.sleep(0.005)


def size_after_change(fd, seconds):
    """The terminal's size once it changes, or after seconds without."""
    before = size(fd)
    deadline = time.monotonic() + seconds
    while size(fd) == before and time.monotonic() < deadline:
        time.sleep(0.005)
    return size(fd)


def run_game(game, fd, directory, started):
    """Runs the game to its end as a shell with job control would: in a
    process group of its own in the foreground. Each time it stops (Ctrl+Z)
    the harness takes the terminal back, writes the size it then has to
    stopN.json, and continues the game in the foreground, as fg would."""
    def foreground():
        os.setpgid(0, 0)
        os.tcsetpgrp(fd, os.getpgrp())  # with SIGTTOU ignored, as in the harness
        # The job-control signals as a shell leaves them for its jobs: urxvt
        # starts its command with SIGTSTP ignored.
        for number in (signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU, signal.SIGQUIT):
            signal.signal(number, signal.SIG_DFL)
    child = subprocess.Popen([game], preexec_fn=foreground)
    stop = threading.Event()
    logger = threading.Thread(target=log_sizes, args=(fd, directory, started, stop))
    logger.start()
    stops = 0
    try:
        while True:
            _, status = os.waitpid(child.pid, os.WUNTRACED)
            os.tcsetpgrp(fd, os.getpgrp())
            if not os.WIFSTOPPED(status):
                return os.waitstatus_to_exitcode(status)
            stops += 1
            # A resize reaches the kernel once the emulator has taken it.
            stopped = size_after_change(fd, 1.0)
            write_whole(directory, f"stop{stops}.json", json.dumps({"size": list(stopped)}))
            os.tcsetpgrp(fd, child.pid)
            os.killpg(child.pid, signal.SIGCONT)
            continued = size_after_change(fd, 2.0)
            write_whole(directory, f"continued{stops}.json",
                        json.dumps({"size": list(continued)}))
    finally:
        stop.set()
        logger.join()


def main():
    directory, game = sys.argv[1], sys.argv[2]
    shape = sys.argv[3] if len(sys.argv) > 3 else None
    # Ctrl+C is the game's (its process group is the foreground one).
    signal.signal(signal.SIGINT, lambda *_: None)
    # The terminal is handed to the game and taken back, as a shell does.
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    fd = sys.stdin.fileno()
    if shape is not None:
        os.write(fd, f"\x1b[{shape} q".encode())
    draw_shell_picture(fd)
    write_whole(directory, "before.json", json.dumps(ask(fd)))
    wait_for(directory, "go")
    status = run_game(game, fd, directory, time.monotonic())
    write_whole(directory, "status", str(status))
    write_whole(directory, "after.json", json.dumps(ask(fd)))
    wait_for(directory, "done")


if __name__ == "__main__":
    main()
