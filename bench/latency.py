#!/usr/bin/env python3
"""Start-up time, key latency, idle CPU, wake-ups and peak memory of the
real game.

Runs wordsearch in a pseudo-terminal (80 x 25, TERM=xterm-256color,
LANG=C.UTF-8), reads what it sends through a small terminal emulator, and
plays: title, disclaimer, ordering notice, colour 12, then 200 movement keys
on the puzzle screen, one at a time, each timed until the cursor move that
answers it has arrived. Then 5 seconds of waiting for a key (CPU time from
/proc), a miss, the size wait in a 60 x 20 terminal, the peak resident size,
and F10 to end. On every screen that waits for a key (and in the size wait)
the game's wake-ups are counted over 10 seconds: its voluntary and
nonvoluntary context switches from /proc/PID/status.

Usage: latency.py [path/to/wordsearch]
Exit status 0 when the run went through (targets missed or not), 1 when the
game could not be driven to the end.
"""

import codecs
import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import sys
import termios
import time

ROWS, COLUMNS = 25, 80
MOVES = 200
IDLE_SECONDS = 5.0
STEP_TIMEOUT = 5.0

TARGET_MEDIAN_MS = 1.0
TARGET_P99_MS = 5.0
TARGET_IDLE_PERCENT = 1.0
TARGET_PEAK_KB = 4 * 1024
WAKE_SECONDS = 10.0
TARGET_WAKES_PER_SECOND = 0.0

FULL_BLOCK = "\u2588"


class Screen:
    """Just enough of a terminal to see text, the cursor and its visibility."""

    def __init__(self):
        self.cells = [[" "] * COLUMNS for _ in range(ROWS)]
        self.row = 0
        self.column = 0
        self.shown = True
        self.pending_wrap = False
        self.last = " "
        self.saved = (0, 0)
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self.state = "ground"
        self.params = ""

    def text(self, row, column, length):
        """Text of row (1-based) from column (1-based)."""
        return "".join(self.cells[row - 1][column - 1:column - 1 + length])

    def feed(self, data):
        for ch in self.decoder.decode(data):
            self._char(ch)

    def _put(self, ch):
        if self.pending_wrap:
            self.pending_wrap = False
            self.column = 0
            self.row = min(self.row + 1, ROWS - 1)
        self.cells[self.row][self.column] = ch
        self.last = ch
        if self.column == COLUMNS - 1:
            self.pending_wrap = True
        else:
            self.column += 1

    def _char(self, ch):
        if self.state == "escape":
            if ch == "[":
                self.state, self.params = "csi", ""
            elif ch in "]P":
                self.state = "string"
            elif ch in "()":
                self.state = "charset"
            else:
                if ch == "7":
                    self.saved = (self.row, self.column)
                elif ch == "8":
                    self.row, self.column = self.saved
                self.state = "ground"
            return
        if self.state == "charset":
            self.state = "ground"
            return
        if self.state == "string":
            if ch in "\x07\\":
                self.state = "ground"
            return
        if self.state == "csi":
            if "\x40" <= ch <= "\x7e":
                self.state = "ground"
                self._csi(self.params, ch)
            else:
                self.params += ch
            return
        if ch == "\x1b":
            self.state = "escape"
        elif ch == "\r":
            self.column, self.pending_wrap = 0, False
        elif ch == "\n":
            self.row, self.pending_wrap = min(self.row + 1, ROWS - 1), False
        elif ch == "\b":
            self.column, self.pending_wrap = max(0, self.column - 1), False
        elif ch >= " " and ch != "\x7f":
            self._put(ch)

    def _csi(self, params, final):
        if any(c in params for c in " $\"'"):
            return  # intermediates: cursor shape and the like
        private = params.startswith("?")
        numbers = [int(p) if p.isdigit() else 0 for p in params.lstrip("?>=!").split(";")]

        def arg(i, default=1):
            return numbers[i] if i < len(numbers) and numbers[i] > 0 else default

        if private:
            if final in "hl" and 25 in numbers:
                self.shown = final == "h"
            return
        if final != "m":
            self.pending_wrap = False
        if final in "Hf":
            self.row = min(arg(0), ROWS) - 1
            self.column = min(arg(1), COLUMNS) - 1
        elif final == "A":
            self.row = max(0, self.row - arg(0))
        elif final == "B":
            self.row = min(ROWS - 1, self.row + arg(0))
        elif final == "C":
            self.column = min(COLUMNS - 1, self.column + arg(0))
        elif final == "D":
            self.column = max(0, self.column - arg(0))
        elif final in "G`":
            self.column = min(arg(0), COLUMNS) - 1
        elif final == "d":
            self.row = min(arg(0), ROWS) - 1
        elif final == "X":
            for c in range(self.column, min(COLUMNS, self.column + arg(0))):
                self.cells[self.row][c] = " "
        elif final == "b":
            for _ in range(arg(0)):
                self._put(self.last)
        elif final == "K":
            mode = numbers[0] if params else 0
            lo, hi = {0: (self.column, COLUMNS), 1: (0, self.column + 1)}.get(mode, (0, COLUMNS))
            for c in range(lo, hi):
                self.cells[self.row][c] = " "
        elif final == "J":
            mode = numbers[0] if params else 0
            for r in range(ROWS):
                for c in range(COLUMNS):
                    after = r > self.row or (r == self.row and c >= self.column)
                    if mode in (2, 3) or (mode == 0 and after) or (mode == 1 and not after):
                        self.cells[r][c] = " "
        elif final == "s":
            self.saved = (self.row, self.column)
        elif final == "u":
            self.row, self.column = self.saved


class Game:
    def __init__(self, binary):
        self.screen = Screen()
        self.start = time.perf_counter()
        pid, fd = pty.fork()
        if pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
            env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": os.environ.get("PATH", "")}
            try:
                os.execve(binary, [binary], env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd
        self.last_arrival = self.start
        self.closed = False

    def pump(self, timeout):
        """Reads what is there (waiting up to timeout); True when bytes came."""
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            self.closed = True
            return False
        self.last_arrival = time.perf_counter()
        self.screen.feed(data)
        return True

    def wait_for(self, condition, what, timeout=STEP_TIMEOUT):
        """Reads until condition() holds; returns the arrival time of the bytes."""
        deadline = time.perf_counter() + timeout
        while not condition():
            left = deadline - time.perf_counter()
            if left <= 0 or self.closed:
                self.fail(what)
            self.pump(left)
        return self.last_arrival

    def drain(self, quiet=0.1):
        while self.pump(quiet):
            pass

    def send(self, data):
        os.write(self.fd, data)

    def fail(self, what):
        print(f"latency.py: gave up waiting for {what}; the screen shows:", file=sys.stderr)
        for row in self.screen.cells:
            print("  |" + "".join(row).rstrip(), file=sys.stderr)
        self.kill()
        sys.exit(1)

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass

    def cpu_ticks(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime

    def cpu_ns(self):
        try:
            with open(f"/proc/{self.pid}/schedstat") as f:
                return int(f.read().split()[0])
        except OSError:
            return None

    def status_kb(self, field):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return None

    def context_switches(self):
        total = 0
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                    total += int(line.split()[1])
        return total

    def wake_ups(self, seconds=WAKE_SECONDS):
        """Context switches per second while nothing is sent to the game."""
        self.drain()
        before = self.context_switches()
        start = time.perf_counter()
        while time.perf_counter() - start < seconds:
            self.pump(seconds - (time.perf_counter() - start))
        return (self.context_switches() - before) / (time.perf_counter() - start)

    def resize(self, rows, columns):
        """The pseudo-terminal takes a new size; the kernel sends SIGWINCH."""
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def wait_exit(self, timeout=STEP_TIMEOUT):
        deadline = time.perf_counter() + timeout
        while time.perf_counter() < deadline:
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                return os.waitstatus_to_exitcode(status)
            self.pump(0.01)
        self.kill()
        return None


def percentile(values, p):
    ordered = sorted(values)
    index = max(0, min(len(ordered) - 1, int(round(p / 100 * len(ordered) + 0.5)) - 1))
    return ordered[index]


def verdict(ok):
    return "met" if ok else "NOT MET"


def to_puzzle(game, wakes):
    """Title, disclaimer, ordering notice and colour prompt, each counted
    for wake-ups; returns the start-up time in ms."""
    s = game.screen

    def title_shown():
        return (s.text(24, 29, 22) == "PRESS ANY KEY TO GO ON"
                and s.text(6, 19, 43) == FULL_BLOCK * 43 and s.text(20, 19, 43) == FULL_BLOCK * 43)

    title_at = game.wait_for(title_shown, "the title screen")
    game.drain()
    wakes.append(("title screen", game.wake_ups()))
    game.send(b" ")
    game.wait_for(lambda: s.text(1, 30, 20) == "DISCLAIMER AND RULES"
                  and s.text(23, 34, 23) == "PRESS ANY KEY TO GO ON.", "the disclaimer screen")
    wakes.append(("disclaimer and rules", game.wake_ups()))
    game.send(b" ")
    game.wait_for(lambda: s.text(7, 1, 17) == "THE NAME YOU WANT"
                  and s.text(23, 34, 23) == "PRESS ANY KEY TO GO ON.", "the ordering notice")
    wakes.append(("ordering notice", game.wake_ups()))
    game.send(b" ")
    game.wait_for(lambda: s.text(5, 1, 44) == "PLEASE TYPE THE BACKGROUND COLOR YOU PREFER:",
                  "the colour prompt")
    wakes.append(("colour prompt", game.wake_ups()))
    for key in b"12":
        game.send(bytes([key]))
        game.drain(0.05)
    game.send(b"\r")
    game.wait_for(lambda: s.text(21, 1, 10) == "(F10=EXIT)" and s.shown
                  and (s.row, s.column) == (0, 0), "the puzzle screen")
    game.drain()
    return (title_at - game.start) * 1000


def key_latencies(game):
    """Milliseconds from each movement key to the cursor move that answers it."""
    s = game.screen
    latencies = []
    column = 1
    for _ in range(MOVES):
        key, column = (b"6", 3) if column == 1 else (b"4", 1)
        sent = time.perf_counter()
        game.send(key)
        arrived = game.wait_for(lambda: (s.row, s.column) == (0, column - 1) and s.shown,
                                f"the cursor at (1, {column})")
        latencies.append((arrived - sent) * 1000)
    game.drain()
    return latencies


def idle_cpu(game):
    """Seconds waited for a key, and the share of a core used meanwhile: by
    utime+stime, and by schedstat where the kernel has it (else None)."""
    ticks_before, ns_before = game.cpu_ticks(), game.cpu_ns()
    idle_start = time.perf_counter()
    while time.perf_counter() - idle_start < IDLE_SECONDS:
        game.pump(IDLE_SECONDS - (time.perf_counter() - idle_start))
    idle_seconds = time.perf_counter() - idle_start
    ticks_after, ns_after = game.cpu_ticks(), game.cpu_ns()
    tick = os.sysconf("SC_CLK_TCK")
    idle_percent = (ticks_after - ticks_before) / tick / idle_seconds * 100
    fine_percent = None
    if ns_before is not None and ns_after is not None:
        fine_percent = (ns_after - ns_before) / 1e9 / idle_seconds * 100
    return idle_seconds, idle_percent, fine_percent


def size_message_shown(s, rows):
    """The size message alone: one line on the middle row, the rest blank."""
    middle = (rows + 1) // 2
    return all((s.text(r, 1, COLUMNS).strip() != "") == (r == middle) for r in range(1, ROWS + 1))


def miss_and_size_wait(game, wakes):
    """The error line, then the size wait in a 60 x 20 terminal, each
    counted for wake-ups; back to 80 x 25 after."""
    s = game.screen
    # Enter twice on one letter: no word, so the error line waits for a key.
    game.send(b"\r")
    game.drain(0.05)
    game.send(b"\r")
    game.wait_for(lambda: s.text(24, 15, 24) == "YOU HAVE MADE AN ERROR..", "the error line")
    wakes.append(("error line", game.wake_ups()))
    game.send(b" ")
    game.wait_for(lambda: s.text(24, 15, 24).strip() == "", "the error line blanked")

    game.resize(20, 60)
    game.wait_for(lambda: size_message_shown(s, 20), "the size message")
    wakes.append(("size wait (60 x 20)", game.wake_ups()))
    game.resize(ROWS, COLUMNS)
    game.wait_for(lambda: s.text(21, 1, 10) == "(F10=EXIT)", "the puzzle screen again")


def report(binary, startup_ms, latencies, idle, peak_kb, wakes, status):
    idle_seconds, idle_percent, fine_percent = idle
    median = statistics.median(latencies)
    p99 = percentile(latencies, 99)
    print(f"Real program in a pseudo-terminal (80 x 25, xterm-256color, C.UTF-8): {binary}")
    print(f"  start to complete title screen   {startup_ms:9.2f} ms")
    print(f"  key to cursor move, {MOVES} keys    median {median:7.3f} ms  (target < {TARGET_MEDIAN_MS} ms: "
          f"{verdict(median < TARGET_MEDIAN_MS)})")
    print(f"                                   p99    {p99:7.3f} ms  (target < {TARGET_P99_MS} ms: "
          f"{verdict(p99 < TARGET_P99_MS)})")
    print(f"                                   min {min(latencies):.3f} ms, max {max(latencies):.3f} ms")
    fine = f", {fine_percent:.4f} % by schedstat" if fine_percent is not None else ""
    print(f"  CPU while waiting {idle_seconds:.1f} s          {idle_percent:7.3f} % of a core by utime+stime"
          f"{fine}  (target < {TARGET_IDLE_PERCENT} %: {verdict(idle_percent < TARGET_IDLE_PERCENT)})")
    if peak_kb is not None:
        print(f"  peak resident size (VmHWM)       {peak_kb:9d} kB  (target < {TARGET_PEAK_KB} kB: "
              f"{verdict(peak_kb < TARGET_PEAK_KB)})")
    print(f"  wake-ups while waiting, {WAKE_SECONDS:.0f} s each (target {TARGET_WAKES_PER_SECOND:g}/s):")
    for screen, rate in wakes:
        print(f"    {screen:30} {rate:7.2f} /s  ({verdict(rate <= TARGET_WAKES_PER_SECOND)})")
    print(f"  exit status after F10            {status}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "wordsearch")
    binary = os.path.abspath(binary)
    if not os.access(binary, os.X_OK):
        print(f"latency.py: no program at {binary}", file=sys.stderr)
        return 1

    game = Game(binary)
    wakes = []  # (screen, wake-ups per second)
    startup_ms = to_puzzle(game, wakes)
    latencies = key_latencies(game)
    idle = idle_cpu(game)
    wakes.append(("puzzle screen", game.wake_ups()))
    miss_and_size_wait(game, wakes)
    peak_kb = game.status_kb("VmHWM")
    game.send(b"\x1b[21~")  # F10
    status = game.wait_exit()
    report(binary, startup_ms, latencies, idle, peak_kb, wakes, status)
    return 0 if status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
