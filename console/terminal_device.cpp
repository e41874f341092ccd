// The real terminal's I/O: poll(2), read(2), write(2), its size and the
// clocks. The hand-over of the terminal (raw mode, the bytes sent when it
// changes hands, the signals) is terminal_handover.cpp's. Nothing here
// allocates after openTerminalDevice.
#include "console/terminal_device.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "console/encoder.h"
#include "console/screen_size.h"
#include "console/terminal_handover.h"
#include "console/terminfo_description.h"

namespace {

// How long a frame's write waits for room at a time, and how long the
// terminal may take nothing before a signal that waits is let in.
constexpr int roomSliceMs = 10;
constexpr long long stallMs = 100;

// The size taken when the terminal does not say: the game's own screen.
constexpr int fallbackRows = screenRows;
constexpr int fallbackColumns = screenColumns;

class TerminalDevice final : public Device {
 public:
  void describe(const TerminalDescription& terminal) { description_ = terminal; }
  const TerminalDescription& description() const override { return description_; }

  void terminalAnswered(int cursorStyle, std::string_view cursorColour) override {
    noteTerminalAnswers(description_, TerminalAnswers{cursorStyle, cursorColour});
  }

  void sizeAsked(const SizeRequest& request) override { noteSizeRequest(request); }

  long readInput(unsigned char* buffer, long capacity) override {
    if (capacity <= 0) return 0;
    if (long saved = takeSavedInput(buffer, capacity); saved > 0) return saved;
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
    if (!repaintRequested() && !savedInputWaiting()) {
      pollfd input{STDIN_FILENO, POLLIN, 0};
      timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
      ppoll(&input, 1, timeoutMs < 0 ? nullptr : &timeout, &before);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }

  // A frame goes out whole with the hand-over held off: a stop or an ending
  // signal that comes meanwhile runs once it is out. Only when the terminal
  // takes nothing for a while (it has stopped reading) is a waiting signal
  // let in before that; if it took the terminal's picture away (a stop and
  // continue), the rest of the frame is dropped, as the repaint it asked
  // for draws everything.
  bool writeOutput(const char* data, long length) override {
    HandOverHold hold;
    long long lastProgress = monotonicMs();
    while (length > 0) {
      ssize_t n = write(terminalOutput(), data, static_cast<size_t>(length));
      if (n > 0) {
        data += n;
        length -= n;
        lastProgress = monotonicMs();
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!waitForRoom()) return false;
        if (monotonicMs() - lastProgress >= stallMs && hold.letWaitingSignalsIn()) return true;
      } else {
        return false;
      }
    }
    return true;
  }

  long long monotonicMs() override { return clockMonotonicMs(); }

  long hundredthsSinceMidnight() override { return clockHundredthsOfDay(); }

  void terminalSize(int& rows, int& columns) override {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      rows = size.ws_row;
      columns = size.ws_col;
    } else {
      rows = fallbackRows;
      columns = fallbackColumns;
    }
  }

  bool takeRepaintRequest() override { return ::takeRepaintRequest(); }

  [[noreturn]] void endProcess(int status) override { giveBackAndExit(status); }

 private:
  TerminalDescription description_ = xtermLikeDescription();

  // Output would block (the game's own descriptor is non-blocking; the
  // shell's may have been made so by someone else). Waits up to a slice for
  // room; false when the terminal is gone.
  static bool waitForRoom() {
    pollfd output{terminalOutput(), POLLOUT, 0};
    int ready = poll(&output, 1, roomSliceMs);
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    if (!(output.revents & POLLOUT)) return false;  // hung up
    // poll can see room that a write then does not find: a pause, so that
    // this never spins.
    poll(nullptr, 0, 1);
    return true;
  }
};

// The device's one home: the terminal once opened, or why it was not.
struct OpenedTerminal {
  TerminalDevice device;
  bool opened = false;
  std::string refusal;
};
OpenedTerminal home;

}  // namespace

const char* terminalRefusal() { return home.refusal.c_str(); }

Device* openTerminalDevice() {
  if (home.opened) return &home.device;
  home.refusal = "wordsearch: needs an interactive terminal";
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
  // Asked before anything is sent or changed, so that a refusal leaves the
  // terminal exactly as it was.
  TerminfoReading reading = describeTerminal(std::getenv("TERM"), localeCodeset());
  if (!reading.usable) {
    home.refusal = reading.refusal;
    return nullptr;
  }
  home.device.describe(reading.description);
  if (!takeTerminal(reading.description)) return nullptr;
  home.refusal.clear();
  tzset();  // the time zone is read now, not at the first clock reading
  home.opened = true;
  return &home.device;
}
