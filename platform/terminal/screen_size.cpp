/*
 * Reads the terminal's size from its descriptor and, when that is below the screen's, writes one
 * resize request, then polls until the size fits or the wait runs out.
 */
#include "platform/terminal/screen_size.h"

#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/console.h"

namespace karv::term {

CellSize TerminalSize(int fd) {
  winsize ws{};
  if (!isatty(fd) || ioctl(fd, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_row, ws.ws_col};
}

bool HoldsScreen(CellSize size) {
  return size.rows >= kScreenRows && size.cols >= kScreenCols;
}

// Each side is raised on its own, so a wide terminal keeps its width: 24 x 132 asks for 25 x 132.
std::string GrowRequest(CellSize now) {
  return "\x1b[8;" + std::to_string(std::max(now.rows, kScreenRows)) + ";" +
         std::to_string(std::max(now.cols, kScreenCols)) + "t";
}

CellSize GrowToScreen(int fd, int waitMs) {
  CellSize size = TerminalSize(fd);
  if (HoldsScreen(size)) return size;
  const std::string request = GrowRequest(size);
  ssize_t w;
  do {
    w = write(fd, request.data(), request.size());
  } while (w < 0 && errno == EINTR);
  constexpr int kStepMs = 20;  // the terminal resizes its window, then the pty
  const timespec step{0, kStepMs * 1000000L};
  // Counts steps, not clock time: waitMs 50 allows three sleeps, about 60 ms; 0 or less returns
  // the size first read.
  for (int waited = 0; waited < waitMs && !HoldsScreen(size); waited += kStepMs) {
    nanosleep(&step, nullptr);
    size = TerminalSize(fd);
  }
  return size;
}

}  // namespace karv::term
