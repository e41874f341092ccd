// The real terminal device on a pseudo-terminal. Each case runs the device
// in a child process that is the foreground job of its own session, the
// way a shell would start it; a middle process plays the shell: it reports
// how the job ended and whether the terminal settings came back.
#include "console/terminal_device.h"

#include "console/console.h"
#include "console/encoder.h"
#include "console/terminfo_description.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

// Stands in for the C library's tcsetattr in this program: while
// refuseRawMode is set it refuses every request for non-canonical input,
// as a terminal that cannot be put in raw mode would.
volatile sig_atomic_t refuseRawMode = 0;

extern "C" int tcsetattr(int fd, int when, const termios* settings) {
  using Real = int (*)(int, int, const termios*);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"));
  if (refuseRawMode && !(settings->c_lflag & ICANON)) {
    errno = EIO;
    return -1;
  }
  return real(fd, when, settings);
}

namespace {

// An xterm-like terminal without an alternate screen: the last erase is in
// the default colours, the cursor gets xterm's own shape (Se) back.
// The bytes the device sends on the terminal the tests give it (TERM
// xterm-256color in a UTF-8 locale), as the encoder builds them: the
// alternate screen, the cursor's shape and colour asked and given back.
TerminalDescription testTerminal() {
  return describeTerminal("xterm-256color", "UTF-8").description;
}
std::string handOver(long (*build)(const TerminalDescription&, std::span<char>)) {
  char bytes[controlBytesCapacity];
  long n = build(testTerminal(), std::span<char>(bytes));
  return std::string(bytes, static_cast<size_t>(n));
}
const std::string start = handOver(takeOverBytes);
const std::string restore = [] {
  char bytes[controlBytesCapacity];
  long n = giveBackBytes(testTerminal(), TerminalAnswers{}, std::span<char>(bytes));
  return std::string(bytes, static_cast<size_t>(n));
}();

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// How the job ended, as the shell process reports it in its exit status.
constexpr int settingsNotRestored = 100;
constexpr int killedBy = 64;  // + signal number
constexpr int noTypedLine = 97;

// What the shell does besides continuing a stopped job. Set before a run;
// the forked shell gets its own copy.
struct ShellPlan {
  // On the first stop: say "[stopped]", wait until a whole line has been
  // typed, send signalWhileStopped (if not 0), and only then continue.
  bool typeWhileStopped = false;
  int signalWhileStopped = 0;
  // Once the job has ended, read what is left for the shell on the
  // terminal and say it as "shell got:[...]".
  bool reportLeftover = false;
  // On every stop, put the shell's own settings back (as bash does) instead
  // of checking that the job gave them back: a stop the job cannot catch
  // gives nothing back.
  bool ownSettingsOnStop = false;
  // On the first stop, read what is waiting for the shell on the terminal
  // and say it as "shell got while stopped:[...]".
  bool readWhileStopped = false;
};
ShellPlan shellPlan;

// The test process does not read the terminal until the job has ended: a
// frozen terminal, a stalled link.
bool readerStalled = false;

void sayOn(int tty, const std::string& text) {
  if (write(tty, text.data(), text.size()) < 0) _exit(96);
}

// Waits (bounded) until the line discipline holds a whole typed line.
void waitForTypedLine(int tty) {
  pollfd p{tty, POLLIN, 0};
  if (poll(&p, 1, 5000) <= 0) _exit(noTypedLine);
}

// The terminal in the shell's hands, as a shell takes it.
void shellTakesTerminal(int tty) {
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(tty, getpgrp());
}

// What is waiting for the shell on the terminal.
std::string readWaiting(int tty) {
  std::string got;
  pollfd p{tty, POLLIN, 0};
  char buffer[256];
  while (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
    ssize_t n = read(tty, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

void reportLeftover(int tty) {
  shellTakesTerminal(tty);
  sayOn(tty, "shell got:[" + readWaiting(tty) + "]");
}

// What the shell does while the job is stopped, before it continues it.
void whileStopped(int tty, pid_t job, const termios& own, bool firstStop) {
  if (shellPlan.ownSettingsOnStop || (firstStop && shellPlan.readWhileStopped)) {
    shellTakesTerminal(tty);
    if (shellPlan.ownSettingsOnStop) tcsetattr(tty, TCSANOW, &own);
    if (firstStop && shellPlan.readWhileStopped)
      sayOn(tty, "shell got while stopped:[" + readWaiting(tty) + "]");
    tcsetpgrp(tty, job);
    return;
  }
  termios stopped;
  tcgetattr(tty, &stopped);
  if (!sameSettings(stopped, own)) _exit(settingsNotRestored + 1);
}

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
    setenv("LC_ALL", "C.UTF-8", 1);       // and the locale's character set
    job();
    _exit(99);
  }
  setpgid(child, child);
  int status = 0;
  for (bool firstStop = true;; firstStop = false) {
    waitpid(child, &status, WUNTRACED);
    if (!WIFSTOPPED(status)) break;
    whileStopped(tty, child, before, firstStop);
    if (firstStop && shellPlan.typeWhileStopped) {
      sayOn(tty, "[stopped]");
      waitForTypedLine(tty);
      if (shellPlan.signalWhileStopped != 0) kill(child, shellPlan.signalWhileStopped);
    }
    kill(child, SIGCONT);
  }
  termios after;
  if (tcgetattr(tty, &after) == 0 && !sameSettings(after, before)) _exit(settingsNotRestored);
  if (shellPlan.reportLeftover) reportLeftover(tty);
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : killedBy + WTERMSIG(status));
}

struct JobResult {
  int status;          // the shell's exit status
  std::string output;  // every byte the job wrote
};

// The jobs run in the C.UTF-8 locale. Without it every case would fail on
// bytes that are not the expected ones; this says what is missing instead.
bool utf8LocaleLoads() {
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (utf8 != nullptr) freelocale(utf8);
  return utf8 != nullptr;
}

// Runs job on a new pseudo-terminal. talk, if given, is called in this
// process whenever output arrives, with the master side and the slave's name.
JobResult runOnTerminal(void (*job)(), bool (*talk)(int master, const char* slave,
                                              const std::string& output) = nullptr) {
  if (!utf8LocaleLoads()) {
    ADD_FAILURE() << "the C.UTF-8 locale cannot be loaded (Debian's libc-bin has it; "
                     "under an emulator it must be in the target's byte order)";
    return {-1, ""};
  }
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
    if (!masterOpen || readerStalled) {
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

// The signal the next job raises, or the job a wrapper runs (the forked
// job gets its own copy).
int jobSignal = 0;
void (*wrappedJob)() = nullptr;

// Every signal whose default action ends the process gives the terminal
// back first, then ends it the way the signal would.
TEST(TerminalDevice, EveryEndingSignalGivesTheTerminalBackThenEndsAsItWould) {
  const int signals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGABRT, SIGSEGV,  SIGBUS,
                         SIGFPE,  SIGILL,    SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM,
                         SIGPROF, SIGXCPU,   SIGXFSZ, SIGSYS,  SIGTRAP, SIGIO,    SIGPWR,
                         SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
  // qemu-user keeps the last real-time signal for itself, so a program it
  // runs cannot be sent that one; tools/cross-test.sh sets
  // WORDSEARCH_EMULATED when it runs the tests under qemu-user.
  const bool emulated = std::getenv("WORDSEARCH_EMULATED") != nullptr;
  for (int signal : signals) {
    if (emulated && signal == SIGRTMAX) continue;
    SCOPED_TRACE(strsignal(signal));
    jobSignal = signal;
    JobResult run = runOnTerminal([] {
      // As in a fresh process (a sanitizer may have put its own handler in).
      ::signal(jobSignal, SIG_DFL);
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      openOrDie();
      raise(jobSignal);
      _exit(90);
    });
    EXPECT_EQ(run.status, killedBy + signal);
    EXPECT_EQ(run.output, start + restore);
  }
}

// A real fault, not a raised signal: the handler runs on the faulting
// instruction and must still end the process, not return into the fault.
TEST(TerminalDevice, CrashGivesTheTerminalBack) {
  JobResult run = runOnTerminal([] {
    ::signal(SIGSEGV, SIG_DFL);
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    openOrDie();
    // A page nothing may touch (a null pointer would be caught by the
    // undefined-behaviour sanitizer before the fault).
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
    _exit(90);
  });
  EXPECT_EQ(run.status, killedBy + SIGSEGV);
  EXPECT_EQ(run.output, start + restore);
}

TEST(TerminalDevice, SignalIgnoredAtStartStaysIgnored) {
  JobResult run = runOnTerminal([] {
    ::signal(SIGUSR1, SIG_IGN);
    Device* device = openOrDie();
    raise(SIGUSR1);
    device->endProcess(4);
  });
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.output, start + restore);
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

// A resize wakes a wait without a time limit and asks for a repaint at the
// new size. An alarm ends a wait that never wakes.
TEST(TerminalDevice, ResizeWakesTheWaitAndAsksForARepaint) {
  JobResult run = runOnTerminal(
      [] {
        Device* device = openOrDie();
        device->takeRepaintRequest();
        say(device, "ready");
        alarm(10);
        device->waitForInput(Device::noTimeout);
        alarm(0);
        int rows = 0;
        int columns = 0;
        device->terminalSize(rows, columns);
        std::string line = device->takeRepaintRequest() ? "repaint at " : "no repaint at ";
        say(device, (line + std::to_string(columns) + " x " + std::to_string(rows)).c_str());
        device->endProcess(0);
      },
      [](int master, const char*, const std::string& output) {
        static bool resized = false;
        if (resized || output.find("ready") == std::string::npos) return true;
        resized = true;
        winsize size{};
        size.ws_row = 30;
        size.ws_col = 100;
        EXPECT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);  // the kernel sends SIGWINCH
        return true;
      });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, start + "ready" + "repaint at 100 x 30" + restore);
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

// A live terminal can poll readable and then give nothing: here an
// end-of-file key read in canonical mode (someone changed the mode under
// the game); a stop and continue with keys waiting does the same now and
// then. Only a hang-up is the end; the game reads on.
TEST(TerminalDevice, NothingReadFromALiveTerminalIsNotTheEnd) {
  JobResult run = runOnTerminal(
      [] {
        Device* device = openOrDie();
        termios canonical;
        tcgetattr(STDIN_FILENO, &canonical);
        canonical.c_lflag |= ICANON;
        tcsetattr(STDIN_FILENO, TCSANOW, &canonical);
        say(device, "canonical");
        bool keyWaited = false;
        for (int tries = 0; tries < 300; ++tries) {
          device->waitForInput(10);
          pollfd input{STDIN_FILENO, POLLIN, 0};
          keyWaited = keyWaited || poll(&input, 1, 0) > 0;
          unsigned char buffer[16];
          if (device->readInput(buffer, sizeof buffer) < 0) _exit(7);
          if (keyWaited && poll(&input, 1, 0) == 0) device->endProcess(0);
        }
        _exit(8);  // the key never came, or was never read
      },
      [](int master, const char*, const std::string& output) {
        static bool typed = false;
        if (!typed && output.find("canonical") != std::string::npos) {
          typed = true;
          EXPECT_EQ(write(master, "\x04", 1), 1);  // Ctrl+D, the end-of-file key
        }
        return true;
      });
  EXPECT_EQ(run.status, 0);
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

bool lineTyped = false;

// Keys typed while the game is stopped wait in the terminal's input, never
// read by the game. However it ends, they must not reach the shell.
TEST(TerminalDevice, KeysTypedButNeverReadNeverReachTheShell) {
  struct Case {
    const char* what;
    int signal;  // sent while stopped; 0: the job ends by itself
    int status;
  };
  const Case cases[] = {
      {"endProcess", 0, 0},
      {"SIGTERM", SIGTERM, killedBy + SIGTERM},
      {"SIGHUP", SIGHUP, killedBy + SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shellPlan = {true, c.signal, true};
    lineTyped = false;
    JobResult run = runOnTerminal(
        [] {
          Device* device = openOrDie();
          raise(SIGTSTP);  // a line is typed, then the shell continues us
          device->endProcess(0);
        },
        [](int master, const char*, const std::string& output) {
          if (lineTyped || output.find("[stopped]") == std::string::npos) return true;
          lineTyped = true;
          EXPECT_EQ(write(master, "echo leaked\n", 12), 12);
          return true;
        });
    shellPlan = {};
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.output.find("shell got:[]"), std::string::npos) << run.output;
  }
}

// A stop that comes after the last give-back (here raised at that very
// moment) must not take the terminal again: the job ends with it given back.
TEST(TerminalDevice, StopDuringTheExitLeavesTheTerminalGivenBack) {
  struct Case {
    const char* what;
    void (*job)();
    int status;
  };
  const Case cases[] = {
      {"endProcess", [] { openOrDie()->endProcess(0); }, 0},
      {"SIGTERM", [] { openOrDie(); raise(SIGTERM); }, killedBy + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wrappedJob = c.job;
    JobResult run = runOnTerminal([] {
      TerminalDeviceHooks hooks;
      hooks.afterLastGiveBack = [] { raise(SIGTSTP); };
      setTerminalDeviceHooks(hooks);
      wrappedJob();
    });
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, start + restore);
  }
}

// A second Ctrl+Z inside the stop handler, just before it takes the
// terminal again, waits until the first is over: two clean stops, never one
// inside the other.
TEST(TerminalDevice, StopInsideTheStopHandlerWaitsItsTurn) {
  JobResult run = runOnTerminal([] {
    TerminalDeviceHooks hooks;
    hooks.beforeRetake = [] {
      static volatile sig_atomic_t raised = 0;
      if (raised) return;
      raised = 1;
      raise(SIGTSTP);
    };
    setTerminalDeviceHooks(hooks);
    Device* device = openOrDie();
    device->takeRepaintRequest();
    say(device, "before");
    raise(SIGTSTP);
    say(device, device->takeRepaintRequest() ? "repaint" : "no repaint");
    device->endProcess(0);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, start + "before" + restore + start + restore + start + "repaint" + restore);
}

// Output stopped (as by XOFF) when an ending signal comes: the give-back
// cannot be written, and the handler must not wait for ever to write it.
TEST(TerminalDevice, StoppedOutputCannotHangTheGiveBack) {
  JobResult run = runOnTerminal([] {
    openOrDie();
    tcflow(STDOUT_FILENO, TCOOFF);
    raise(SIGTERM);
  });
  EXPECT_EQ(run.status, killedBy + SIGTERM);
  EXPECT_EQ(run.output, start);
}

TEST(TerminalDevice, RawModeRefusedEndsWithOneLineAndTheTerminalAsItWas) {
  JobResult run = runOnTerminal([] {
    dup2(STDOUT_FILENO, STDERR_FILENO);  // so the test sees the message
    refuseRawMode = 1;
    openTerminalDevice();
    _exit(90);
  });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
  EXPECT_EQ(run.output.rfind("wordsearch: ", 0), 0u) << run.output;
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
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

namespace {

// A terminal that answers the take-over's questions gets its own cursor
// back at the end: the shape and colour it said it had, not the defaults.
TEST(TerminalDevice, AnsweredCursorShapeAndColourAreGivenBack) {
  JobResult run = runOnTerminal(
      [] {
        Device* device = openOrDie();
        startConsole(*device);
        for (int polls = 0; polls < 100000 && pollKey() != "7";) ++polls;
        device->endProcess(0);
      },
      [](int master, const char*, const std::string& output) {
        static bool answered = false;
        if (answered || output.find("\x1bP$q q\x1b\\") == std::string::npos) return true;
        answered = true;
        const char answers[] = "\x1bP1$r3 q\x1b\\\x1b]12;rgb:1234/5678/9abc\x07" "7";
        EXPECT_EQ(write(master, answers, sizeof answers - 1), sizeof answers - 1);
        return true;
      });
  char bytes[controlBytesCapacity];
  long n = giveBackBytes(testTerminal(), TerminalAnswers{3, "rgb:1234/5678/9abc"},
                         std::span<char>(bytes));
  std::string answeredGiveBack(bytes, static_cast<size_t>(n));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(answeredGiveBack, restore);
  ASSERT_GE(run.output.size(), answeredGiveBack.size());
  EXPECT_EQ(run.output.substr(run.output.size() - answeredGiveBack.size()), answeredGiveBack);
}

// The clock's time of day, in a zone without summer time, up to and past
// the last second a 32-bit time_t holds (2038-01-19 03:14:07).
TEST(TerminalDevice, TimeOfDayFromTheClock) {
  const char* zone = std::getenv("TZ");
  const std::string savedZone = zone ? zone : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  struct Case {
    long long seconds;
    long nanoseconds;
    long hundredths;
  };
  const Case cases[] = {
      {0, 0, 0},
      {86399, 999999999, 8639999},
      {86400 + 43200, 5000000, 4320000},
      {2147483647, 0, 1164700},
      {2147483648, 0, 1164800},
      {2208988800, 500000000, 50},  // 2040-01-01, 00:00:00.50
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hundredthsOfDay(c.seconds, c.nanoseconds), c.hundredths) << c.seconds;
  }
  if (zone) {
    setenv("TZ", savedZone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace

namespace {

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Sends the job a signal from outside after delayMs, as kill from another
// terminal would, while the job is busy (inside a write, say).
void signalMeLater(int signal, int delayMs) {
  pid_t job = getpid();
  if (fork() == 0) {
    usleep(static_cast<useconds_t>(delayMs) * 1000);
    kill(job, signal);
    _exit(0);
  }
}

bool rawNow() {
  termios now;
  tcgetattr(STDIN_FILENO, &now);
  return (now.c_lflag & (ECHO | ICANON)) == 0 && (now.c_oflag & OPOST) == 0 &&
         (now.c_iflag & ICRNL) == 0;
}

// A stop the game cannot catch gives nothing back, and the shell puts its
// own settings in place meanwhile (keys would echo over the grid and wait
// for Enter). Once continued the game takes the terminal again, whole.
TEST(TerminalDevice, StopTheGameCannotCatchThenContinueTakesTheTerminalAgain) {
  const std::string taken = start + "before" + start + "raw, repaint" + restore;
  for (int signal : {SIGSTOP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(strsignal(signal));
    jobSignal = signal;
    shellPlan.ownSettingsOnStop = true;
    JobResult run = runOnTerminal([] {
      Device* device = openOrDie();
      device->takeRepaintRequest();
      say(device, "before");
      raise(jobSignal);  // the shell puts its settings back, then continues us
      say(device, rawNow() ? "raw" : "not raw");
      say(device, device->takeRepaintRequest() ? ", repaint" : ", no repaint");
      device->endProcess(0);
    });
    shellPlan = {};
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, taken);
  }
}

// The terminal has stopped reading (frozen, a stalled link) with a frame
// half sent when a signal comes from outside: what is queued is discarded
// so that the give-back fits, and it goes out whole.
TEST(TerminalDevice, StalledReaderStillGetsTheWholeGiveBack) {
  struct Case {
    int signal;
    int status;
    std::string end;
  };
  const Case cases[] = {
      {SIGTERM, killedBy + SIGTERM, restore},
      {SIGINT, killedBy + SIGINT, restore},
      {SIGHUP, killedBy + SIGHUP, restore},
      {SIGQUIT, killedBy + SIGQUIT, restore},
      // Stopped and continued: given back, taken again, the rest of the
      // frame dropped for the repaint, then the end.
      {SIGTSTP, 0, restore + start + "after" + restore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    jobSignal = c.signal;
    readerStalled = true;
    JobResult run = runOnTerminal([] {
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      Device* device = openOrDie();
      signalMeLater(jobSignal, 100);
      std::string frame(1 << 20, 'x');  // far more than the terminal holds
      device->writeOutput(frame.data(), static_cast<long>(frame.size()));
      say(device, "after");
      device->endProcess(0);
    });
    readerStalled = false;
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(endsWith(run.output, c.end))
        << run.output.size() << " bytes, ending "
        << run.output.substr(run.output.size() - std::min<size_t>(run.output.size(), 80));
  }
}

bool pasted = false;

// A stop from outside (kill -TSTP) with a pasted line still unread: the
// line stays the game's, read after the continue, and never reaches the
// shell, which would run it.
TEST(TerminalDevice, KeysPendingAtAStopStayTheGames) {
  shellPlan.readWhileStopped = true;
  pasted = false;
  JobResult run = runOnTerminal(
      [] {
        Device* device = openOrDie();
        say(device, "ready");
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 5000) <= 0) _exit(noTypedLine);
        raise(SIGTSTP);
        echoTyped(device);
        device->endProcess(0);
      },
      [](int master, const char*, const std::string& output) {
        if (pasted || output.find("ready") == std::string::npos) return true;
        pasted = true;
        EXPECT_EQ(write(master, "touch leaked\n", 13), 13);
        return true;
      });
  shellPlan = {};
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("shell got while stopped:[]"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("got:touch leaked\n"), std::string::npos) << run.output;
}

// A careless launcher blocks signals: the game lets in those it handles, so
// Ctrl+C, kill, Ctrl+Z and resizes still work.
TEST(TerminalDevice, SignalsBlockedByTheParentAreLetIn) {
  struct Case {
    int signal;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {SIGINT, killedBy + SIGINT, start + restore},
      {SIGTERM, killedBy + SIGTERM, start + restore},
      {SIGTSTP, 5, start + restore + start + "repaint" + restore},
      {SIGWINCH, 5, start + "repaint" + restore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    jobSignal = c.signal;
    JobResult run = runOnTerminal([] {
      sigset_t blocked;
      sigemptyset(&blocked);
      sigaddset(&blocked, jobSignal);
      sigprocmask(SIG_BLOCK, &blocked, nullptr);
      Device* device = openOrDie();
      device->takeRepaintRequest();
      raise(jobSignal);
      say(device, device->takeRepaintRequest() ? "repaint" : "no repaint");
      device->endProcess(5);
    });
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, c.output);
  }
}

// What runs at the exit after the give-back (a sanitizer's check at exit,
// which stops and traces the process and can wait for ever when a hang-up's
// SIGCONT comes meanwhile) runs with the signals let in again: the hang-up
// then ends the process instead of waiting behind the mask.
TEST(TerminalDevice, HangUpDuringTheExitStillEndsTheProcess) {
  JobResult run = runOnTerminal([] {
    Device* device = openOrDie();
    std::atexit([] {
      raise(SIGHUP);
      usleep(2000000);  // the check at exit, hanging
      _exit(91);
    });
    device->endProcess(0);
  });
  EXPECT_EQ(run.status, killedBy + SIGHUP);
  EXPECT_EQ(run.output, start + restore);
}

// A frame of colour changes far larger than the terminal's buffer.
std::string longFrame() {
  std::string frame;
  while (frame.size() < size_t{256} * 1024) frame += "\x1b[1;31mword\x1b[0m\x1b[12;34H";
  return frame;
}

// The longest time the test's reader took nothing between two reads, in
// milliseconds.
long long readerGapMs = 0;
long long lastReadMs = 0;

long long nowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A signal landing inside a long write of a frame waits for the frame:
// the give-back never follows half an escape sequence. Only a terminal that
// takes nothing for a tenth of a second (here: a test reader that a loaded
// machine did not run) lets the signal in early; the give-back is whole
// even then.
TEST(TerminalDevice, SignalInsideALongWriteWaitsForTheWholeFrame) {
  struct Case {
    const char* what;
    int signal;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {"an ending signal (SIGALRM)", SIGALRM, killedBy + SIGALRM, start + longFrame() + restore},
      {"a stop (SIGTSTP)", SIGTSTP, 0,
       start + longFrame() + restore + start + "after" + restore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jobSignal = c.signal;
    readerGapMs = 0;
    lastReadMs = 0;
    JobResult run = runOnTerminal(
        [] {
          Device* device = openOrDie();
          std::string frame = longFrame();  // before the signal is due: slow under emulation
          signalMeLater(jobSignal, 5);
          device->writeOutput(frame.data(), static_cast<long>(frame.size()));
          say(device, "after");
          device->endProcess(0);
        },
        [](int, const char*, const std::string&) {
          if (lastReadMs != 0) readerGapMs = std::max(readerGapMs, nowMs() - lastReadMs);
          usleep(200);  // a slow reader: the write takes a while
          lastReadMs = nowMs();
          return true;
        });
    EXPECT_EQ(run.status, c.status);
    if (readerGapMs < 50) {
      EXPECT_TRUE(run.output == c.output) << run.output.size() << " bytes against "
                                          << c.output.size();
    } else {
      EXPECT_TRUE(run.output.ends_with(restore)) << "the reader took nothing for "
                                                 << readerGapMs << " ms";
    }
  }
}

}  // namespace
