/*
 * Collects text and padding in memory and sends them in one PrintBytes call at End, so a wrap in
 * At puts a second line into the same call.
 */
#include "invpack/print_lines.h"

#include "invpack/routines.h"

namespace karv {

LinePrinter& LinePrinter::Text(std::string_view s) {
  line_ += s;
  pos_ += static_cast<int>(s.size());
  return *this;
}

LinePrinter& LinePrinter::At(int p) {
  if (p < 1) p = 1;
  if (pos_ > p) {
    line_ += "\r\n";
    pos_ = 1;
  }
  line_.append(static_cast<size_t>(p - pos_), ' ');
  pos_ = p;
  return *this;
}

void LinePrinter::End() {
  line_ += "\r\n";
  zmr2::PrintBytes(z_, line_);
  line_.clear();
  pos_ = 1;
}

}  // namespace karv
