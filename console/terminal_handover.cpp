// The hand-over of the terminal under signals. Nothing here allocates.
//
// Taking over: the settings are saved, raw mode is entered with TCSANOW
// (keys typed ahead stay in the queue), then the take-over bytes are sent
// (autowrap off, cursor hidden). Giving back (restoreTerminal, the one place
// that knows how) undoes exactly that, and every way out uses it:
// giveBackAndExit, the ending signals, and Ctrl+Z before the process stops.
//
// The rules that keep the hand-over from being raced:
// - Every handler here runs with all the handled signals blocked, so no
//   handler ever runs inside another; a signal that comes meanwhile waits
//   and runs after it.
// - The last give-back (giveBackAndExit, an ending signal) marks the
//   terminal as given back for good with the handled signals blocked;
//   nothing takes it again after that, not even a stop and continue.
// - The terminal is put in raw mode before the take-over bytes go out and
//   the bytes of the give-back go out before it leaves raw mode, so XON/XOFF
//   is always off while this file writes. The give-back's writes wait at
//   most a bounded time for room besides, and are skipped when the output
//   stays stopped, so a handler can never hang on a write. A terminal that
//   has stopped reading has what is queued for it discarded first: a frame
//   it will never need, which would leave no room for the give-back.
// - Frames go out with the handled signals held (HandOverHold), so that no
//   give-back lands inside one.
// - A stop the game cannot catch (SIGSTOP, SIGTTIN, SIGTTOU) gives nothing
//   back; the shell puts its own settings in place meanwhile. So every
//   continue checks the settings and takes the terminal again when they are
//   no longer the game's.
#include "console/terminal_handover.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/terminal_device.h"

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

// The console's request to grow, and the bytes that ask for the player's
// size again; changed with the handled signals blocked.
SizeRequest sizeRequest;
HandOverBytes sizeBack;

// Raw mode, the one description of it: what is switched off, the character
// size, and reads that never wait. ISIG stays on: Ctrl+C and Ctrl+Z work.
struct RawMode {
  tcflag_t inputOff;
  tcflag_t outputOff;
  tcflag_t localOff;
  tcflag_t characterSize;
  cc_t minimumBytes;
  cc_t waitTenths;
};
constexpr RawMode rawMode{BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON, OPOST,
                          ECHO | ICANON | IEXTEN, CS8, 0, 0};

termios rawFrom(termios settings) {
  settings.c_iflag &= ~rawMode.inputOff;
  settings.c_oflag &= ~rawMode.outputOff;
  settings.c_lflag &= ~rawMode.localOff;
  settings.c_cflag = (settings.c_cflag & ~tcflag_t(CSIZE)) | rawMode.characterSize;
  settings.c_cc[VMIN] = rawMode.minimumBytes;
  settings.c_cc[VTIME] = rawMode.waitTenths;
  return settings;
}

// Raw mode and nothing else changed since the game set it: what tcgetattr
// said once raw mode was in effect.
termios gameSettings;

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool isRaw(const termios& settings) {
  return (settings.c_iflag & rawMode.inputOff) == 0 &&
         (settings.c_oflag & rawMode.outputOff) == 0 &&
         (settings.c_lflag & rawMode.localOff) == 0 &&
         (settings.c_cflag & CSIZE) == rawMode.characterSize &&
         settings.c_cc[VMIN] == rawMode.minimumBytes && settings.c_cc[VTIME] == rawMode.waitTenths;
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
// A terminal that takes no byte for this long has stopped reading (a frozen
// terminal, a stalled link, output held).
constexpr long long stallMs = 50;

// Where the game writes: a description of the terminal of its own, opened
// non-blocking, so that no write waits with the hand-over held and the
// shell's description keeps its flags; standard output where the terminal
// cannot be opened again.
int outputFd = STDOUT_FILENO;
bool outputOwn = false;

// Keys typed ahead and still unread at a stop, read before the terminal is
// handed back so that the shell never gets them; readInput gives them first.
constexpr size_t savedInputCapacity = 4096;
unsigned char savedInput[savedInputCapacity];
std::atomic<size_t> savedInputLength{0};
static_assert(std::atomic<size_t>::is_always_lock_free, "used from signal handlers");

void pauseMs(int ms) { poll(nullptr, 0, ms); }

// Sends bytes with async-signal-safe calls, each write only once poll says
// there is room. When the terminal takes nothing for stallMs, what is
// queued for it is discarded and the bytes are sent whole again (the
// discard took what of them was queued). Gives up on an error, or after
// giveBackBudgetMs (output stopped).
void sendBounded(const HandOverBytes& what) {
  size_t sent = 0;
  bool discarded = false;
  const long long start = clockMonotonicMs();
  long long lastProgress = start;
  while (sent < what.length) {
    const long long now = clockMonotonicMs();
    if (now - start >= giveBackBudgetMs) return;
    if (!discarded && now - lastProgress >= stallMs) {
      tcflush(outputFd, TCOFLUSH);
      discarded = true;
      sent = 0;
    }
    const long long until = discarded ? start + giveBackBudgetMs : lastProgress + stallMs;
    pollfd output{outputFd, POLLOUT, 0};
    int ready = poll(&output, 1, static_cast<int>(until - now));
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    if (!(output.revents & POLLOUT)) return;  // hung up
    ssize_t n = write(outputFd, what.bytes + sent, what.length - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      lastProgress = clockMonotonicMs();
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pauseMs(1);  // poll saw room that the write did not find
    } else if (n < 0 && errno != EINTR) {
      return;
    }
  }
}

// The player's size asked back where the request is what changed it.
// Async-signal-safe (ioctl is the call tcgetattr makes).
void giveBackSize() {
  if (!sizeRequest.asked()) return;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
      sizeRequest.givesBack(size.ws_row, size.ws_col))
    sendBounded(sizeBack);
}

// Reads what was typed ahead and is still waiting (raw mode: a read never
// waits) into savedInput; what does not fit is discarded, never handed on.
void saveTypedAhead() {
  size_t length = savedInputLength.load();
  while (length < savedInputCapacity) {
    ssize_t n = read(STDIN_FILENO, savedInput + length, savedInputCapacity - length);
    if (n <= 0) break;
    length += static_cast<size_t>(n);
  }
  savedInputLength.store(length);
  tcflush(STDIN_FILENO, TCIFLUSH);
}

// Raw mode in effect, every part of it: tcsetattr succeeds when any part
// could be set. False otherwise, errno saying why (0: a part was refused).
bool setRawMode() {
  termios raw = rawFrom(savedSettings);
  errno = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
  termios now;
  if (tcgetattr(STDIN_FILENO, &now) != 0 || !isRaw(now)) return false;
  gameSettings = now;
  return true;
}

// The terminal is the game's, but its settings are not (changed while the
// game was stopped without being able to give it back).
bool settingsTakenAway() {
  termios now;
  return terminalTaken && !givenBackForGood && tcgetattr(STDIN_FILENO, &now) == 0 &&
         !sameSettings(now, gameSettings);
}

// Takes the terminal: raw mode first, then the bytes, so a refusal sends
// nothing. Never once the terminal is given back for good.
bool enterRawMode(const HandOverBytes& bytes) {
  if (givenBackForGood || !setRawMode()) return false;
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
    giveBackSize();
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

// Stops with the terminal given back; takes it again once continued. Keys
// typed ahead are read first, so they stay the game's. A second Ctrl+Z
// meanwhile waits until this one is over, then stops again.
void onStop(int) {
  int savedErrno = errno;
  if (terminalTaken) saveTypedAhead();
  restoreTerminal(beforeStop, false);
  sizeRequest = SizeRequest{};  // once continued, a terminal too small is asked again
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

// Continued: the picture may be lost, and after a stop the game could not
// catch, the terminal is in the shell's settings; then it is taken again.
void onContinue(int) {
  int savedErrno = errno;
  repaintRequest = true;
  if (settingsTakenAway()) enterRawMode(afterContinue);
  errno = savedErrno;
}

using Handler = void (*)(int);

Handler handlerFor(int signal) {
  if (signal == SIGTSTP) return onStop;
  if (signal == SIGCONT) return onContinue;
  if (signal == SIGWINCH) return onRepaintSignal;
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

// A description of the terminal of the game's own, for writing (outputFd).
void openOwnOutput() {
  char name[256];
  if (ttyname_r(STDOUT_FILENO, name, sizeof name) != 0) return;
  int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat own {};
  struct stat shared {};
  if (fstat(fd, &own) != 0 || fstat(STDOUT_FILENO, &shared) != 0 || own.st_rdev != shared.st_rdev) {
    close(fd);
    return;
  }
  outputFd = fd;
  outputOwn = true;
}

// The terminal refused raw mode: everything back as it was, one line, 1.
[[noreturn]] void refuseToStart(int error, const sigset_t& mask) {
  tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
  for (int signal = 1; signal < NSIG; ++signal)
    if (installed[signal]) sigaction(signal, &previousActions[signal], nullptr);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  const char* reason = error != 0 ? std::strerror(error) : "some settings were refused";
  std::fprintf(stderr, "wordsearch: cannot set the terminal to raw mode: %s\n", reason);
  std::exit(1);
}

}  // namespace

bool takeTerminal(const TerminalDescription& terminal) {
  if (tcgetattr(STDIN_FILENO, &savedSettings) != 0) return false;
  fillHandOverBytes(terminal);
  openOwnOutput();
  settingsSaved = 1;
  installHandlers();
  // The handled signals wait while the terminal is taken, so none finds it
  // half taken.
  sigset_t before;
  sigprocmask(SIG_BLOCK, &handledSignals, &before);
  if (!enterRawMode(takeOver)) refuseToStart(errno, before);
  // Then they are let in, also those the parent had blocked: Ctrl+C, kill,
  // Ctrl+Z and resizes work whoever started the game.
  sigprocmask(SIG_UNBLOCK, &handledSignals, nullptr);
  return true;
}

// With the handlers held off, so none sends a half-written give-back.
void noteTerminalAnswers(const TerminalDescription& terminal, const TerminalAnswers& answers) {
  sigset_t before;
  sigprocmask(SIG_BLOCK, &handledSignals, &before);
  fillGiveBacks(terminal, answers);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void noteSizeRequest(const SizeRequest& request) {
  Sequence bytes = Encoder::textAreaSize(request.playerRows, request.playerColumns);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &handledSignals, &before);
  sizeRequest = request;
  std::memcpy(sizeBack.bytes, bytes.data, static_cast<size_t>(bytes.length));
  sizeBack.length = static_cast<size_t>(bytes.length);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool repaintRequested() { return repaintRequest.load(); }

bool takeRepaintRequest() { return repaintRequest.exchange(false); }

// The give-back with the signals held; they are let in again before the
// exit, so that nothing at the exit (a sanitizer's check at exit, which
// stops and traces the process) runs with a hang-up held off: once the
// terminal is given back for good, a stop takes nothing back and an ending
// signal only ends the process.
void giveBackAndExit(int status) {
  sigprocmask(SIG_BLOCK, &handledSignals, nullptr);
  giveBackForGood();
  sigprocmask(SIG_UNBLOCK, &handledSignals, nullptr);
  std::exit(status);
}

int terminalOutput() { return outputFd; }

long takeSavedInput(unsigned char* buffer, long capacity) {
  if (savedInputLength.load() == 0 || capacity <= 0) return 0;
  sigset_t before;
  sigprocmask(SIG_BLOCK, &handledSignals, &before);
  const size_t length = savedInputLength.load();
  const size_t n = std::min(length, static_cast<size_t>(capacity));
  std::memcpy(buffer, savedInput, n);
  std::memmove(savedInput, savedInput + n, length - n);
  savedInputLength.store(length - n);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return static_cast<long>(n);
}

bool savedInputWaiting() { return savedInputLength.load() > 0; }

HandOverHold::HandOverHold() : held_(outputOwn) {
  if (held_) sigprocmask(SIG_BLOCK, &handledSignals, &before_);
}

HandOverHold::~HandOverHold() {
  if (held_) sigprocmask(SIG_SETMASK, &before_, nullptr);
}

bool HandOverHold::letWaitingSignalsIn() {
  if (!held_) return false;
  sigset_t pending;
  sigpending(&pending);
  bool waiting = false;
  for (int signal = 1; signal < NSIG && !waiting; ++signal)
    waiting = installed[signal] && sigismember(&pending, signal) == 1;
  if (!waiting) return false;
  sigset_t held;
  sigprocmask(SIG_SETMASK, &before_, &held);  // the handlers run here
  sigprocmask(SIG_SETMASK, &held, nullptr);
  return repaintRequested();
}

void setTerminalDeviceHooks(const TerminalDeviceHooks& hooks) {
  afterLastGiveBackHook = hooks.afterLastGiveBack;
  beforeRetakeHook = hooks.beforeRetake;
}
