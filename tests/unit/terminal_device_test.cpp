// The real terminal device on a pseudo-terminal. Each case runs the device
// in a child process that is the foreground job of its own session, the
// way a shell would start it; a middle process plays the shell: it reports
// how the job ended and whether the terminal settings came back.
#include "console/terminal_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// An xterm-like terminal without an alternate screen: the last erase is in
// the default colours, the cursor gets xterm's own shape (Se) back.
const std::string start = "\x1b[?7l\x1b[?25l";
const std::string restore = "\x1b[0m\x1b[2J\x1b[H\x1b[?7h\x1b[2 q\x1b[?25h";

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// How the job ended, as the shell process reports it in its exit status.
constexpr int settingsNotRestored = 100;
constexpr int killedBy = 64;  // + signal number

[[noreturn]] void runShell(const char* slaveName, void (*job)()) {
  setsid();
  signal(SIGHUP, SIG_IGN);  // outlive a hang-up to report on it
  int tty = open(slaveName, O_RDWR);  // becomes the controlling terminal
  termios before;
  tcgetattr(tty, &before);
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(tty, getpgrp());
    signal(SIGTTOU, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    dup2(tty, 0);
    dup2(tty, 1);
    close(tty);
    setenv("TERM", "xterm-256color", 1);  // the device reads terminfo for TERM
    job();
    _exit(99);
  }
  setpgid(child, child);
  int status = 0;
  for (;;) {
    waitpid(child, &status, WUNTRACED);
    if (!WIFSTOPPED(status)) break;
    termios stopped;
    tcgetattr(tty, &stopped);
    if (!sameSettings(stopped, before)) _exit(settingsNotRestored + 1);
    kill(child, SIGCONT);
  }
  termios after;
  if (tcgetattr(tty, &after) == 0 && !sameSettings(after, before)) _exit(settingsNotRestored);
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : killedBy + WTERMSIG(status));
}

struct JobResult {
  int status;          // the shell's exit status
  std::string output;  // every byte the job wrote
};

// Runs job on a new pseudo-terminal. talk, if given, is called in this
// process whenever output arrives, with the master side and the slave's name.
JobResult runOnTerminal(void (*job)(), bool (*talk)(int master, const char* slave,
                                              const std::string& output) = nullptr) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(master);
  unlockpt(master);
  std::string slaveName = ptsname(master);
  std::fflush(nullptr);
  pid_t shell = fork();
  if (shell == 0) {
    close(master);
    runShell(slaveName.c_str(), job);
  }
  JobResult run{-1, ""};
  bool masterOpen = true;
  // Bounded so that a job that hangs fails the test instead of blocking it.
  for (int rounds = 0; rounds < 5000; ++rounds) {
    int status;
    if (waitpid(shell, &status, WNOHANG) == shell) {
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      break;
    }
    if (!masterOpen) {
      usleep(5000);
      continue;
    }
    pollfd p{master, POLLIN, 0};
    // Without a slave side open the master polls as hung up at once.
    if (poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) {
      usleep(2000);
    } else {
      char buffer[512];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) run.output.append(buffer, static_cast<size_t>(n));
      if (talk && !talk(master, slaveName.c_str(), run.output)) {
        close(master);
        masterOpen = false;
      }
    }
  }
  if (masterOpen) {
    char buffer[512];
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      run.output.append(buffer, static_cast<size_t>(n));
    }
    close(master);
  }
  if (run.status == -1) kill(shell, SIGKILL);
  return run;
}

Device* openOrDie() {
  Device* device = openTerminalDevice();
  if (!device) _exit(98);
  return device;
}

void say(Device* device, const char* text) {
  device->writeOutput(text, static_cast<long>(std::strlen(text)));
}

// Waits (bounded) for typed bytes and echoes them as "got:<bytes>".
void echoTyped(Device* device) {
  unsigned char buffer[16];
  for (int tries = 0; tries < 300; ++tries) {
    device->waitForInput(10);
    long n = device->readInput(buffer, sizeof buffer);
    if (n > 0) {
      say(device, "got:");
      device->writeOutput(reinterpret_cast<char*>(buffer), n);
      return;
    }
  }
  say(device, "nothing typed");
}

TEST(TerminalDevice, EveryWayOutGivesTheTerminalBack) {
  struct Case {
    const char* what;
    void (*job)();
    int status;
  };
  const Case cases[] = {
      {"endProcess", [] { openOrDie()->endProcess(3); }, 3},
      {"SIGTERM", [] { openOrDie(); raise(SIGTERM); }, killedBy + SIGTERM},
      {"SIGINT (Ctrl+C)", [] { openOrDie(); raise(SIGINT); }, killedBy + SIGINT},
      {"SIGHUP", [] { openOrDie(); raise(SIGHUP); }, killedBy + SIGHUP},
      {"SIGQUIT (Ctrl+backslash)", [] { openOrDie(); raise(SIGQUIT); }, killedBy + SIGQUIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JobResult run = runOnTerminal(c.job);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, start + restore);
  }
}

TEST(TerminalDevice, RawModeReadsKeysAsTyped) {
  JobResult run = runOnTerminal(
      [] {
        Device* device = openOrDie();
        say(device, "ready");
        echoTyped(device);
        device->endProcess(0);
      },
      [](int master, const char* slave, const std::string& output) {
        static bool typed = false;
        if (typed || output.find("ready") == std::string::npos) return true;
        typed = true;
        int tty = open(slave, O_RDWR | O_NOCTTY);
        termios raw;
        tcgetattr(tty, &raw);
        close(tty);
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | IEXTEN), 0u);
        EXPECT_NE(raw.c_lflag & ISIG, 0u);
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT), 0u);
        EXPECT_EQ(raw.c_oflag & OPOST, 0u);
        EXPECT_EQ(raw.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(raw.c_cc[VMIN], 0);
        EXPECT_EQ(raw.c_cc[VTIME], 0);
        EXPECT_EQ(write(master, "7\r", 2), 2);
        return true;
      });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, start + "readygot:7\r" + restore);
}

TEST(TerminalDevice, StopAndContinueRestoresThenRetakesTheTerminal) {
  JobResult run = runOnTerminal([] {
    Device* device = openOrDie();
    device->takeRepaintRequest();
    say(device, "before");
    raise(SIGTSTP);  // the shell checks the settings, then continues us
    say(device, device->takeRepaintRequest() ? "repaint" : "no repaint");
    device->endProcess(0);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, start + "before" + restore + start + "repaint" + restore);
}

TEST(TerminalDevice, HangUpReadsAsTerminalGone) {
  JobResult run = runOnTerminal(
      [] {
        Device* device = openOrDie();
        say(device, "ready");
        unsigned char buffer[16];
        for (int tries = 0; tries < 300; ++tries) {
          device->waitForInput(10);
          if (device->readInput(buffer, sizeof buffer) < 0) _exit(7);
        }
        _exit(8);
      },
      [](int, const char*, const std::string& output) {
        // Then hang up; the shell outlives it, so no SIGHUP reaches the job.
        return output.find("ready") == std::string::npos;
      });
  EXPECT_EQ(run.status, 7);
}

// Signals keep interrupting a write that is larger than the terminal's
// buffer, so it comes back short or with EINTR many times over.
constexpr long longWrite = 256L * 1024;
volatile sig_atomic_t alarms = 0;

std::string longText() {
  std::string text(static_cast<size_t>(longWrite), ' ');
  for (long i = 0; i < longWrite; ++i) text[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
  return text;
}

TEST(TerminalDevice, InterruptedWritesAreCompleted) {
  JobResult run = runOnTerminal([] {
    Device* device = openOrDie();
    struct sigaction action {};
    action.sa_handler = [](int) { alarms = alarms + 1; };
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);  // no SA_RESTART
    itimerval every{{0, 500}, {0, 500}};
    setitimer(ITIMER_REAL, &every, nullptr);
    std::string text = longText();
    bool written = device->writeOutput(text.data(), longWrite);
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    device->endProcess(written && alarms > 0 ? 0 : 5);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.output == start + longText() + restore) << run.output.size() << " bytes";
}

TEST(TerminalDevice, NotATerminalChangesNothing) {
  JobResult run = runOnTerminal([] {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    _exit(openTerminalDevice() == nullptr ? 0 : 1);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
}

}  // namespace
