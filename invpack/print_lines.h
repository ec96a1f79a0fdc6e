// Printed lines of ZMR_2's printouts: text written at print positions, and the look at
// the keyboard between lines.
#pragma once
#include <string>
#include <string_view>

#include "invpack/zmr2.h"

namespace karv {

// One printed line at a time, with print positions counted from 1 over every byte
// sent on the line (control codes included).
class LinePrinter {
 public:
  explicit LinePrinter(Zmr2& z) : z_(z) {}
  LinePrinter& Text(std::string_view s);
  // Blanks up to position p (at least 1); a line already past p goes on at p of the
  // next line.
  LinePrinter& At(int p);
  // CR LF, and the line goes to the printer.
  void End();

 private:
  Zmr2& z_;
  std::string line_;
  int pos_ = 1;
};

}  // namespace karv
