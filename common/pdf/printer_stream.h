// What a printer makes of the byte stream the suite sends it: pages of lines, each line
// a few runs of characters in one pitch. Understands the dot-matrix codes (12 form
// feed, 15 condensed, 18 normal pitch) and the PCL sequences of laser printers (page
// eject, pitch, the set-up sequences, which print nothing); every other control code
// or escape sequence is skipped.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace karv::pdf {

// A page is 66 lines at 6 lines per inch (11 inches). The print line is 8 inches wide:
// 80 characters at the normal pitch, 137 condensed; a longer line goes on on the next
// line, as on an 80-column dot-matrix printer.
constexpr int kLinesPerPage = 66;
constexpr double kLinesPerInch = 6;
constexpr double kLineWidthInches = 8;
constexpr double kNormalCpi = 10;
constexpr double kCondensedCpi = 120.0 / 7;  // 17.14 characters per inch: 132 fit in 7.7"

// Characters printed side by side in one pitch.
struct Run {
  double x = 0;             // inches from the left end of the print line
  double cpi = kNormalCpi;  // characters per inch
  std::string text;         // code page 437 bytes, blanks included
  double EndX() const { return x + static_cast<double>(text.size()) / cpi; }
};

// Runs in the order printed; a carriage return without a line feed prints over a line.
struct Line {
  std::vector<Run> runs;
};

// Lines from the top of the page; the page ends with its last line that holds a run.
struct Page {
  std::vector<Line> lines;
};

// The pages that show anything, in order. A page is ended by a form feed, by the PCL
// page eject or when its 66 lines are full; a page with nothing but blanks on it is no
// page (so a closing form feed, or the line ends after it, add none).
std::vector<Page> ReadPrinterStream(std::string_view bytes);

}  // namespace karv::pdf
