// karv's look at the terminal before the suite starts: a terminal smaller than the
// screen's 80 x 25 (xterm and rxvt-unicode open at 80 x 24) is asked to grow, and when
// it does not the user is told what to do before the suite's notice covers the shell.
#pragma once
#include <string>

#include "platform/terminal/screen_size.h"

namespace karv {

// What karv says of a terminal of this size that did not grow when asked.
std::string TooSmallAdvice(term::CellSize size);

// On a terminal (standard input and output) smaller than 80 x 25: asks it to grow; if
// it does not, says what to do and waits for Enter. Nothing on other terminals, on a
// terminal the suite refuses (it says why itself), or without a terminal. False when
// the input ended.
bool CheckScreenSize();

}  // namespace karv
