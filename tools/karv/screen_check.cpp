/*
 * Measures the terminal, asks one that is too small to grow, and judges the size that results.
 * Only a terminal still too small makes the user press Enter, and only input ending there stops
 * the start.
 */
#include "tools/karv/screen_check.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/terminal/renderer.h"

namespace karv {

namespace {

constexpr int kGrowWaitMs = 500;

std::string SizeText(term::CellSize size) {
  return std::to_string(size.cols) + " x " + std::to_string(size.rows);
}

}  // namespace

std::string TooSmallAdvice(term::CellSize size) {
  return "the suite needs a terminal of 80 x 25; this one is " + SizeText(size) +
         " and did not grow when asked. Make the window larger (in tmux: resize the pane), "
         "or open the terminal at that size (xterm -geometry 80x25, urxvt -geometry 80x25).";
}

bool CheckScreenSize() {
  const char* term = std::getenv("TERM");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) ||
      !term::TerminalRefusal(term ? term : "").empty())
    return true;
  const term::CellSize before = term::TerminalSize(STDOUT_FILENO);
  // A size without rows gives nothing to judge, so the start goes ahead.
  if (before.rows <= 0 || term::HoldsScreen(before)) return true;
  // The request to grow works on the descriptor, past stdio's buffer, so text printed earlier has
  // to leave first.
  std::fflush(stdout);
  const term::CellSize now = term::GrowToScreen(STDOUT_FILENO, kGrowWaitMs);
  if (term::HoldsScreen(now)) {
    std::printf("karv: the terminal was %s; it is %s now.\n", SizeText(before).c_str(),
                SizeText(now).c_str());
    return true;
  }
  std::printf("karv: %s\nkarv: press Enter to start the suite: ", TooSmallAdvice(now).c_str());
  std::fflush(stdout);
  for (;;) {
    const int c = std::getchar();
    if (c == '\n') return true;
    // No newline can follow the end of input; without this the loop would spin forever.
    if (c == EOF) return false;
  }
}

}  // namespace karv
