#include "common/pdf/printer_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace karv::pdf {

namespace {

constexpr double kEpsilon = 1e-6;  // inches; far below a dot

// Control codes the printer acts on; every other one below 32, and 127, prints nothing.
constexpr uint8_t kTab = 9, kLineFeed = 10, kFormFeed = 12, kReturn = 13, kCondensed = 15,
                  kNormalPitch = 18, kEscape = 27;

// Dot-matrix escape commands followed by one byte of value, which must not print
// (ESC W n double width, ESC - n underline, ESC ! n print mode, ESC 3 n line spacing
// ...). ESC C n sets the form length, and ESC C 0 n takes one byte more.
constexpr std::string_view kOneByteCommands = "W-!3AJQlNxktRSUpw";

// The families of PCL sequences printers use (ESC & l ..., ESC ( s ...); the other
// characters that PCL allows there start dot-matrix commands (ESC - n underlines).
bool IsPclFamily(uint8_t c) {
  return c != 0 && std::string_view("&()*%").find(c) != std::string_view::npos;
}
// A group letter, or a command that another one follows.
bool IsLower(uint8_t c) {
  return c >= 0x60 && c <= 0x7E;
}
// The command that ends a sequence.
bool IsUpper(uint8_t c) {
  return c >= 0x40 && c <= 0x5E;
}

// A PCL value: an optional sign, digits and a decimal point; nothing counts as 0.
double ReadValue(std::string_view s, size_t& i) {
  const size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) ++i;
  return std::strtod(std::string(s.substr(start, i - start)).c_str(), nullptr);
}

class Printer {
 public:
  std::vector<Page> Read(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
      const auto c = static_cast<uint8_t>(s[i]);
      if (IsPrinted(c)) {
        // The characters up to the next control code, at once.
        size_t end = i + 1;
        while (end < s.size() && IsPrinted(static_cast<uint8_t>(s[end]))) ++end;
        PrintSpan(s.substr(i, end - i));
        i = end;
      } else if (++i, c == kEscape) {
        i = Escape(s, i);
      } else {
        Control(c);
      }
    }
    EndPage();
    return std::move(pages_);
  }

 private:
  void Control(uint8_t c) {
    switch (c) {
      case kReturn: x_ = 0; break;
      case kLineFeed: LineFeed(); break;
      case kFormFeed: EndPage(); break;
      case kCondensed: cpi_ = kCondensedCpi; break;
      case kNormalPitch: cpi_ = kNormalCpi; break;
      case kTab: Tab(); break;
      default:
        if (IsPrinted(c)) Print(c);
    }
  }

  static bool IsPrinted(uint8_t c) { return c >= 32 && c != 127; }

  // Each character as Print takes it; those that follow one on the same line go onto
  // the end of its run without asking again where the run goes.
  void PrintSpan(std::string_view text) {
    const double width = 1 / cpi_;
    for (size_t i = 0; i < text.size();) {
      Print(static_cast<uint8_t>(text[i++]));
      const size_t start = i;
      while (i < text.size() && x_ + width <= kLineWidthInches + kEpsilon) {
        if (text[i] != ' ' && static_cast<uint8_t>(text[i]) != 255) inked_ = true;
        x_ += width;
        ++i;
      }
      page_.lines[static_cast<size_t>(line_)].runs.back().text.append(
          text.substr(start, i - start));
    }
  }

  void Print(uint8_t c) {
    const double width = 1 / cpi_;
    if (x_ + width > kLineWidthInches + kEpsilon) LineFeed();
    if (page_.lines.size() <= static_cast<size_t>(line_)) page_.lines.resize(line_ + 1);
    auto& runs = page_.lines[line_].runs;
    if (runs.empty() || runs.back().cpi != cpi_ || std::abs(runs.back().EndX() - x_) > kEpsilon) {
      runs.push_back(Run{x_, cpi_, {}});
    }
    runs.back().text.push_back(static_cast<char>(c));
    x_ += width;
    if (c != ' ' && c != 255) inked_ = true;
  }

  // Tab stops every eight characters of the current pitch.
  void Tab() {
    const double column = std::floor(x_ * cpi_ + kEpsilon);
    x_ = (std::floor(column / 8) + 1) * 8 / cpi_;
  }

  // The next line, at its left end; past the 66th, the top of the next page.
  void LineFeed() {
    x_ = 0;
    if (++line_ == kLinesPerPage) EndPage();
  }

  void EndPage() {
    if (inked_) pages_.push_back(std::move(page_));
    page_ = {};
    inked_ = false;
    line_ = 0;
    x_ = 0;
  }

  // Pre: ESC has just been read; s[i] is the byte after it. Returns where reading goes on.
  size_t Escape(std::string_view s, size_t i) {
    if (i >= s.size()) return i;
    const auto c = static_cast<uint8_t>(s[i]);
    if (IsPclFamily(c)) return Pcl(s, i);
    if (kOneByteCommands.find(static_cast<char>(c)) != std::string_view::npos) {
      return std::min(i + 2, s.size());
    }
    if (c == 'C') return std::min(i + (i + 1 < s.size() && s[i + 1] == 0 ? 3 : 2), s.size());
    if (c >= 0x30 && c <= 0x7E) return i + 1;  // ESC E, ESC 9, ESC @ ...
    return i;  // a lone ESC: the byte after it is read as it stands (ESC SI is SI)
  }

  // A PCL sequence: ESC, a family character, maybe a group letter, then value and
  // command pairs, lower-case commands going on and an upper-case one ending it
  // (ESC &l0H, ESC (s10H, ESC &l6d66P). A command with data (W) is followed by as many
  // bytes as its value, skipped. A byte that fits nowhere ends the sequence unread.
  size_t Pcl(std::string_view s, size_t i) {
    const char family = s[i++];
    char group = 0;
    if (i < s.size() && IsLower(static_cast<uint8_t>(s[i]))) group = s[i++];
    while (i < s.size()) {
      const double value = ReadValue(s, i);
      if (i >= s.size()) break;
      const auto c = static_cast<uint8_t>(s[i]);
      if (!IsLower(c) && !IsUpper(c)) return i;
      ++i;
      const char command = static_cast<char>(IsLower(c) ? c - 32 : c);
      PclCommand(family, group, value, command);
      if (command == 'W' && value > 0) {
        i += static_cast<size_t>(std::min(value, static_cast<double>(s.size() - i)));
      }
      if (IsUpper(c)) return i;
    }
    return s.size();
  }

  void PclCommand(char family, char group, double value, char command) {
    if (family == '&' && group == 'l' && command == 'H' && value == 0) {
      EndPage();
    } else if (family == '&' && group == 'k' && command == 'S') {
      if (value == 0) cpi_ = kNormalCpi;
      if (value == 2) cpi_ = kCondensedCpi;
      if (value == 4) cpi_ = 12;
    } else if (family == '(' && group == 's' && command == 'H') {
      SetPitch(value);
    } else if (family == '&' && group == 'k' && command == 'H' && value > 0) {
      SetPitch(120 / value);  // the motion index, in 1/120 inch per character
    }
  }

  // Pitches outside what printers offer are not taken.
  void SetPitch(double cpi) {
    if (cpi >= 1 && cpi <= 60) cpi_ = cpi;
  }

  std::vector<Page> pages_;
  Page page_;
  bool inked_ = false;  // whether the page holds anything but blanks
  int line_ = 0;        // 0 is the top line of the page
  double x_ = 0;        // inches from the left end of the line
  double cpi_ = kNormalCpi;
};

}  // namespace

std::vector<Page> ReadPrinterStream(std::string_view bytes) {
  return Printer().Read(bytes);
}

}  // namespace karv::pdf
