// The real terminal: raw mode through termios, poll(2), read(2), write(2)
// and signals. Nothing here allocates after openTerminalDevice.
//
// Taking over: the settings are saved, raw mode is entered with TCSANOW
// (keys typed ahead stay in the queue), then the take-over bytes are sent
// (autowrap off, cursor hidden). Giving back (restoreTerminal, the one place
// that knows how) undoes exactly that, and every way out uses it:
// endProcess, the ending signals, and Ctrl+Z before the process stops.
//
// The rules that keep the hand-over from being raced:
// - Every handler here runs with all the handled signals blocked, so no
//   handler ever runs inside another; a signal that comes meanwhile waits
//   and runs after it.
// - The last give-back (endProcess, an ending signal) marks the terminal as
//   given back for good with the handled signals blocked; nothing takes it
//   again after that, not even a stop and continue.
// - The terminal is put in raw mode before the take-over bytes go out and
//   the bytes of the give-back go out before it leaves raw mode, so XON/XOFF
//   is always off while this file writes. The give-back's writes wait at
//   most a bounded time for room besides, and are skipped when the output
//   stays stopped, so a handler can never hang on a write.
#include "console/terminal_device.h"

#include "console/encoder.h"
#include "console/terminfo_description.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace {

// The bytes sent when the terminal changes hands, built by the encoder and
// sent from signal handlers, hence fixed arrays.
struct HandOverBytes {
  char bytes[controlBytesCapacity] = {};
  size_t length = 0;

  void fill(long (*build)(const TerminalDescription&, std::span<char>),
            const TerminalDescription& terminal) {
    length = static_cast<size_t>(build(terminal, std::span<char>(bytes)));
  }
};
HandOverBytes takeOver;       // at start
HandOverBytes giveBack;       // at the end of the run
HandOverBytes beforeStop;     // Ctrl+Z, before the process stops
HandOverBytes afterContinue;  // when it is continued (then a repaint)

// The give-backs with what the terminal answered (its cursor's shape and
// colour, asked at the take-over); none yet at open.
void fillGiveBacks(const TerminalDescription& terminal, const TerminalAnswers& answers) {
  std::span<char> exit(giveBack.bytes);
  std::span<char> stop(beforeStop.bytes);
  giveBack.length = static_cast<size_t>(giveBackBytes(terminal, answers, exit));
  beforeStop.length = static_cast<size_t>(beforeStopBytes(terminal, answers, stop));
}

void fillHandOverBytes(const TerminalDescription& terminal) {
  takeOver.fill(takeOverBytes, terminal);
  afterContinue.fill(afterContinueBytes, terminal);
  fillGiveBacks(terminal, TerminalAnswers{});
}

// Signals whose default action ends the process: the terminal is given back
// first, then the signal does what it would have done (status 128 + n, a
// core where it dumps one). The real-time signals join them at start.
constexpr int endingSignals[] = {
    SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,
    SIGILL,  SIGPIPE, SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGXFSZ, SIGSYS,  SIGTRAP, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Undo list: what has been changed and so must be restored.
termios savedSettings;
volatile sig_atomic_t settingsSaved = 0;
volatile sig_atomic_t terminalTaken = 0;  // raw mode and take-over bytes in effect
volatile sig_atomic_t givenBackForGood = 0;
struct sigaction previousActions[NSIG];
bool installed[NSIG] = {};
sigset_t handledSignals;  // every signal with a handler here

std::atomic<bool> repaintRequest{false};
static_assert(std::atomic<bool>::is_always_lock_free, "used from signal handlers");

void (*volatile afterLastGiveBackHook)() = nullptr;
void (*volatile beforeRetakeHook)() = nullptr;

// The longest a give-back waits for the terminal to take its bytes.
constexpr long long giveBackBudgetMs = 200;

long long monotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Sends bytes with async-signal-safe calls, each write only once poll says
// there is room. Gives up on an error, or when the terminal takes nothing
// for giveBackBudgetMs (output stopped, nobody reading).
void sendBounded(const HandOverBytes& what) {
  const char* text = what.bytes;
  size_t length = what.length;
  const long long deadline = monotonicNs() / 1000000 + giveBackBudgetMs;
  while (length > 0) {
    long long left = deadline - monotonicNs() / 1000000;
    if (left <= 0) return;
    pollfd output{STDOUT_FILENO, POLLOUT, 0};
    int ready = poll(&output, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(output.revents & POLLOUT)) return;
    ssize_t n = write(STDOUT_FILENO, text, length);
    if (n > 0) {
      text += n;
      length -= static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
  }
}

termios rawSettings() {
  termios raw = savedSettings;
  raw.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON);
  raw.c_oflag &= ~tcflag_t(OPOST);
  raw.c_cflag = (raw.c_cflag & ~tcflag_t(CSIZE)) | CS8;
  raw.c_lflag &= ~tcflag_t(ECHO | ICANON | IEXTEN);  // ISIG kept: Ctrl+C, Ctrl+Z work
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// Raw mode first, then the bytes. Never once the terminal is given back for
// good. False when raw mode could not be set.
bool enterRawMode(const HandOverBytes& bytes) {
  if (givenBackForGood) return false;
  termios raw = rawSettings();
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
  terminalTaken = 1;
  sendBounded(bytes);
  return true;
}

// Gives the terminal back: the bytes while still raw, then the settings.
// Async-signal-safe.
void restoreTerminal(const HandOverBytes& bytes, bool discardTypedKeys) {
  if (terminalTaken) {
    terminalTaken = 0;
    sendBounded(bytes);
  }
  if (discardTypedKeys) tcflush(STDIN_FILENO, TCIFLUSH);
  if (settingsSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
}

// The last give-back of the run. Keys typed but never read are dropped, so
// that they cannot reach the shell as a command. The caller has the handled
// signals blocked.
void giveBackForGood() {
  givenBackForGood = 1;
  restoreTerminal(giveBack, true);
  if (afterLastGiveBackHook != nullptr) afterLastGiveBackHook();
}

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handledSignals;  // handlers never nest
  action.sa_flags = 0;              // no SA_RESTART: a signal ends a wait at once
  sigaction(signal, &action, nullptr);
}

void changeMask(int how, int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(how, &set, nullptr);
}

// Ends the process the way the signal would have without us.
void onEndingSignal(int signal) {
  giveBackForGood();
  sigaction(signal, &previousActions[signal], nullptr);
  changeMask(SIG_UNBLOCK, signal);
  raise(signal);
  // Still here: a handler that was in place before us returned.
  setAction(signal, SIG_DFL);
  raise(signal);
  _exit(128 + signal);
}

// Stops with the terminal given back; takes it again once continued. A
// second Ctrl+Z meanwhile waits until this one is over, then stops again.
void onStop(int) {
  int savedErrno = errno;
  restoreTerminal(beforeStop, false);
  setAction(SIGTSTP, SIG_DFL);
  changeMask(SIG_UNBLOCK, SIGTSTP);
  raise(SIGTSTP);  // stops here until continued
  changeMask(SIG_BLOCK, SIGTSTP);
  setAction(SIGTSTP, onStop);
  if (beforeRetakeHook != nullptr) beforeRetakeHook();
  if (enterRawMode(afterContinue)) repaintRequest = true;
  errno = savedErrno;
}

void onRepaintSignal(int) { repaintRequest = true; }

using Handler = void (*)(int);

Handler handlerFor(int signal) {
  if (signal == SIGTSTP) return onStop;
  if (signal == SIGCONT || signal == SIGWINCH) return onRepaintSignal;
  return onEndingSignal;
}

// Notes a signal to handle. One that is ignored at start (nohup, a
// background job) stays ignored; the two that only ask for a repaint are
// taken whatever the start said.
void noteHandled(int signal, bool evenIfIgnored = false) {
  sigaction(signal, nullptr, &previousActions[signal]);
  if (previousActions[signal].sa_handler == SIG_IGN && !evenIfIgnored) return;
  installed[signal] = true;
  sigaddset(&handledSignals, signal);
}

void installHandlers() {
  sigemptyset(&handledSignals);
  for (int signal : endingSignals) noteHandled(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) noteHandled(signal);
  noteHandled(SIGTSTP);
  noteHandled(SIGCONT, true);
  noteHandled(SIGWINCH, true);
  // Every handler's mask holds all of them, so they are set only now.
  for (int signal = 1; signal < NSIG; ++signal)
    if (installed[signal]) setAction(signal, handlerFor(signal));
}

// Blocks every handled signal for the rest of the run.
void blockHandledSignals() { sigprocmask(SIG_BLOCK, &handledSignals, nullptr); }

class TerminalDevice final : public Device {
 public:
  const TerminalDescription& description() const override { return description_; }
  TerminalDescription description_ = xtermLikeDescription();

  // The give-backs are rebuilt with the handlers held off, so none sends a
  // half-written one.
  void terminalAnswered(int cursorStyle, std::string_view cursorColour) override {
    sigset_t before;
    sigprocmask(SIG_BLOCK, &handledSignals, &before);
    fillGiveBacks(description_, TerminalAnswers{cursorStyle, cursorColour});
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }

  long readInput(unsigned char* buffer, long capacity) override {
    if (capacity <= 0) return 0;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) return 0;
    if (input.revents & POLLIN) {
      ssize_t n = read(STDIN_FILENO, buffer, static_cast<size_t>(capacity));
      if (n > 0) return n;
      // Nothing read from a terminal that polled readable is the end only
      // when it hung up: a live one gives nothing too, for an end-of-file
      // key read in canonical mode, or right after a stop and continue
      // switched it to canonical mode and back with keys waiting.
      if (n == 0) return (input.revents & (POLLHUP | POLLERR)) ? -1 : 0;
      return (errno == EINTR || errno == EAGAIN) ? 0 : -1;
    }
    return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
  }

  // The signals that ask for a repaint are held off between the look at the
  // request and the sleep, and let in by ppoll itself, so none can slip in
  // between and leave the wait asleep with a repaint due.
  void waitForInput(int timeoutMs) override {
    sigset_t wakers;
    sigset_t before;
    sigemptyset(&wakers);
    sigaddset(&wakers, SIGWINCH);
    sigaddset(&wakers, SIGCONT);
    sigaddset(&wakers, SIGTSTP);
    sigprocmask(SIG_BLOCK, &wakers, &before);
    if (!repaintRequest.load()) {
      pollfd input{STDIN_FILENO, POLLIN, 0};
      timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
      ppoll(&input, 1, timeoutMs < 0 ? nullptr : &timeout, &before);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }

  bool writeOutput(const char* data, long length) override {
    while (length > 0) {
      ssize_t n = write(STDOUT_FILENO, data, static_cast<size_t>(length));
      if (n > 0) {
        data += n;
        length -= n;
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!waitUntilWritable()) return false;
      } else {
        return false;
      }
    }
    return true;
  }

  long long monotonicMs() override { return monotonicNs() / 1000000; }

  long hundredthsSinceMidnight() override { return clockHundredthsOfDay(); }

  void terminalSize(int& rows, int& columns) override {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      rows = size.ws_row;
      columns = size.ws_col;
    } else {
      rows = 25;
      columns = 80;
    }
  }

  bool takeRepaintRequest() override { return repaintRequest.exchange(false); }

  // Signals stay blocked through the exit: a stop now would take the
  // terminal again once continued, an ending signal would change the status.
  [[noreturn]] void endProcess(int status) override {
    blockHandledSignals();
    giveBackForGood();
    std::exit(status);
  }

 private:
  // Output would block: the descriptor is shared with the shell and others,
  // and one of them may have made it non-blocking. Waits for room.
  static bool waitUntilWritable() {
    for (;;) {
      pollfd output{STDOUT_FILENO, POLLOUT, 0};
      int ready = poll(&output, 1, -1);
      if (ready < 0 && errno != EINTR) return false;
      if (ready <= 0) continue;
      if (output.revents & POLLOUT) return true;
      if (output.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
    }
  }
};

TerminalDevice terminal;
bool opened = false;
std::string refusal;

// Raw mode in effect, every part of it: tcsetattr succeeds when any part
// could be set.
bool rawModeInEffect() {
  termios now;
  if (tcgetattr(STDIN_FILENO, &now) != 0) return false;
  return (now.c_iflag & (BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON)) == 0 &&
         (now.c_oflag & OPOST) == 0 && (now.c_cflag & CSIZE) == CS8 &&
         (now.c_lflag & (ECHO | ICANON | IEXTEN)) == 0 && now.c_cc[VMIN] == 0 &&
         now.c_cc[VTIME] == 0;
}

// The terminal refused raw mode: everything back as it was, one line, 1.
[[noreturn]] void refuseToStart(int error) {
  tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
  for (int signal = 1; signal < NSIG; ++signal)
    if (installed[signal]) sigaction(signal, &previousActions[signal], nullptr);
  const char* reason = error != 0 ? std::strerror(error) : "some settings were refused";
  std::fprintf(stderr, "wordsearch: cannot set the terminal to raw mode: %s\n", reason);
  std::exit(1);
}

}  // namespace

const char* terminalRefusal() { return refusal.c_str(); }

void setTerminalDeviceHooks(const TerminalDeviceHooks& hooks) {
  afterLastGiveBackHook = hooks.afterLastGiveBack;
  beforeRetakeHook = hooks.beforeRetake;
}

Device* openTerminalDevice() {
  if (opened) return &terminal;
  refusal = "wordsearch: needs an interactive terminal";
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
  // Asked before anything is sent or changed, so that a refusal leaves the
  // terminal exactly as it was.
  TerminfoReading reading = describeTerminal(std::getenv("TERM"), localeCodeset());
  if (!reading.usable) {
    refusal = reading.refusal;
    return nullptr;
  }
  if (tcgetattr(STDIN_FILENO, &savedSettings) != 0) return nullptr;
  refusal.clear();
  tzset();  // the time zone is read now, not at the first clock reading
  terminal.description_ = reading.description;
  fillHandOverBytes(terminal.description_);
  settingsSaved = 1;
  installHandlers();
  // Raw mode is checked before a byte goes out; the handled signals wait
  // meanwhile, so none finds it half taken.
  sigset_t before;
  sigprocmask(SIG_BLOCK, &handledSignals, &before);
  termios raw = rawSettings();
  errno = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0 || !rawModeInEffect()) refuseToStart(errno);
  terminalTaken = 1;
  sendBounded(takeOver);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  opened = true;
  return &terminal;
}
