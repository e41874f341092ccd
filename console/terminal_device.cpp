// The real terminal: raw mode through termios, poll(2), read(2), write(2)
// and signals. Nothing here allocates after openTerminalDevice.
//
// Taking over: the settings are saved, raw mode is entered with TCSANOW
// (keys typed ahead stay in the queue), autowrap is switched off and the
// cursor hidden. Giving back (restoreTerminal, the one place that knows how)
// undoes exactly what was done, and every way out uses it: endProcess, the
// ending signals, and Ctrl+Z before the process stops.
#include "console/terminal_device.h"

#include "console/encoder.h"
#include "console/terminfo_description.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <cstring>

namespace {

// The take-over and give-back bytes, built by the encoder once at open (the
// handlers only send them).
char startSequence[controlBytesCapacity];
long startLength = 0;
char restoreSequence[controlBytesCapacity];
long restoreLength = 0;

// Signals that end the process: the terminal is given back first. Ctrl+
// backslash and the crash signals are among them so that no way out leaves it raw.
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                                 SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int endingSignalCount = sizeof endingSignals / sizeof endingSignals[0];

// Undo list: what has been changed and so must be restored.
termios savedSettings;
volatile sig_atomic_t settingsSaved = 0;
volatile sig_atomic_t terminalTaken = 0;  // raw mode and start sequences in effect
struct sigaction previousActions[endingSignalCount];

std::atomic<bool> repaintRequest{false};
static_assert(std::atomic<bool>::is_always_lock_free, "used from signal handlers");

// Writes all of text with async-signal-safe calls; gives up on errors.
void writeAll(const char* text, size_t length) {
  while (length > 0) {
    ssize_t n = write(STDOUT_FILENO, text, length);
    if (n > 0) {
      text += n;
      length -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

void enterRawMode() {
  termios raw = savedSettings;
  raw.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON);
  raw.c_oflag &= ~tcflag_t(OPOST);
  raw.c_cflag = (raw.c_cflag & ~tcflag_t(CSIZE)) | CS8;
  raw.c_lflag &= ~tcflag_t(ECHO | ICANON | IEXTEN);  // ISIG kept: Ctrl+C, Ctrl+Z work
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  terminalTaken = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  writeAll(startSequence, static_cast<size_t>(startLength));
}

// Gives the terminal back. Async-signal-safe.
void restoreTerminal(bool discardTypedKeys) {
  if (terminalTaken) {
    terminalTaken = 0;
    writeAll(restoreSequence, static_cast<size_t>(restoreLength));
  }
  if (discardTypedKeys) tcflush(STDIN_FILENO, TCIFLUSH);
  if (settingsSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
}

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a signal ends a wait at once
  sigaction(signal, &action, nullptr);
}

void raiseUnblocked(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
}

// Gives the terminal back, then lets the signal do what it would have done
// without us (the process ends with the signal's own status).
// Keys typed but never read are dropped, so that they cannot reach the
// shell as a command.
void onEndingSignal(int signal) {
  restoreTerminal(true);
  for (int i = 0; i < endingSignalCount; ++i)
    if (endingSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
  raiseUnblocked(signal);
}

void onStop(int) {
  int savedErrno = errno;
  restoreTerminal(false);
  setAction(SIGTSTP, SIG_DFL);
  raiseUnblocked(SIGTSTP);  // stops here until continued
  setAction(SIGTSTP, onStop);
  enterRawMode();
  repaintRequest = true;
  errno = savedErrno;
}

void onRepaintSignal(int) { repaintRequest = true; }

void installHandlers() {
  for (int i = 0; i < endingSignalCount; ++i) {
    sigaction(endingSignals[i], nullptr, &previousActions[i]);
    // A signal ignored at start (nohup, a background job) stays ignored.
    if (previousActions[i].sa_handler != SIG_IGN) setAction(endingSignals[i], onEndingSignal);
  }
  struct sigaction stop {};
  sigaction(SIGTSTP, nullptr, &stop);
  if (stop.sa_handler != SIG_IGN) setAction(SIGTSTP, onStop);
  setAction(SIGCONT, onRepaintSignal);
  setAction(SIGWINCH, onRepaintSignal);
}

long long monotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The console asks for input at every operation; real checks are made at
// most once a millisecond while nothing is coming.
constexpr long long checkIntervalNs = 1000000;

class TerminalDevice final : public Device {
 public:
  const TerminalDescription& description() const override { return description_; }
  TerminalDescription description_ = xtermLikeDescription();

  long readInput(unsigned char* buffer, long capacity) override {
    if (capacity <= 0) return 0;
    long long now = monotonicNs();
    if (lastCheckEmpty_ && now - lastCheckNs_ < checkIntervalNs) return 0;
    lastCheckNs_ = now;
    lastCheckEmpty_ = true;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) return 0;
    if (input.revents & POLLIN) {
      ssize_t n = read(STDIN_FILENO, buffer, static_cast<size_t>(capacity));
      if (n > 0) {
        lastCheckEmpty_ = false;
        return n;
      }
      if (n == 0) return -1;  // readable with nothing to read: hung up
      return (errno == EINTR || errno == EAGAIN) ? 0 : -1;
    }
    return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
  }

  void waitForInput(int timeoutMs) override {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    poll(&input, 1, timeoutMs);
    lastCheckEmpty_ = false;
  }

  void sleepFor(int timeoutMs) override {
    poll(nullptr, 0, timeoutMs);
    lastCheckEmpty_ = false;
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

  long hundredthsSinceMidnight() override {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    long seconds = (local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec;
    return seconds * 100 + now.tv_nsec / 10000000;
  }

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

  [[noreturn]] void endProcess(int status) override {
    restoreTerminal(true);
    std::exit(status);
  }

 private:
  // Output would block (the descriptor is non-blocking): waits for room.
  static bool waitUntilWritable() {
    for (;;) {
      pollfd output{STDOUT_FILENO, POLLOUT, 0};
      int ready = poll(&output, 1, 1000);
      if (ready < 0 && errno != EINTR) return false;
      if (ready <= 0) continue;
      if (output.revents & POLLOUT) return true;
      if (output.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
    }
  }

  long long lastCheckNs_ = 0;
  bool lastCheckEmpty_ = false;
};

TerminalDevice terminal;
bool opened = false;
std::string refusal;

}  // namespace

const char* terminalRefusal() { return refusal.c_str(); }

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
  startLength = takeOverBytes(terminal.description_, startSequence);
  restoreLength = giveBackBytes(terminal.description_, TerminalAnswers{}, restoreSequence);
  settingsSaved = 1;
  installHandlers();
  enterRawMode();
  opened = true;
  return &terminal;
}
