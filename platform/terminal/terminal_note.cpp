/*
 * Turns a TerminalNote into one line of colon-separated text and back, so that it can travel in an
 * environment variable. WriteNote appends the fields in a fixed order and ReadNote finds them by
 * position alone, so the two must change together, along with kVersion and the field count.
 * ReadNote gives either a whole note or nothing: a wrong version, count, digit or range rejects
 * the text.
 */
#include "platform/terminal/terminal_note.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace karv::term {

namespace {

constexpr std::string_view kVersion = "1";

// Empty fields are kept, so "a::b" gives three parts and positions stay true. The parts point into
// text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    size_t end = text.find(sep, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// At most 16 digits, which just fill 64 bits, so the sum cannot overflow. Only lowercase is taken,
// as AddHex writes it.
std::optional<unsigned long long> Hex(std::string_view field) {
  if (field.empty() || field.size() > 16) return std::nullopt;
  unsigned long long v = 0;
  for (char c : field) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<unsigned>(d);
  }
  return v;
}

void AddHex(std::string& out, unsigned long long v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, ":%llx", v);
  out += buf;
}

}  // namespace

std::string WriteNote(const TerminalNote& note) {
  std::string out(kVersion);
  AddHex(out, static_cast<unsigned long long>(note.tty));
  AddHex(out, static_cast<unsigned long long>(note.cursorStyle + 1));  // -1 unknown: 0
  const termios& t = note.saved;
  for (unsigned long long v :
       {static_cast<unsigned long long>(t.c_iflag), 0ULL + t.c_oflag, 0ULL + t.c_cflag,
        0ULL + t.c_lflag, 0ULL + t.c_line, 0ULL + cfgetispeed(&t), 0ULL + cfgetospeed(&t)})
    AddHex(out, v);
  for (cc_t c : t.c_cc) AddHex(out, c);
  AddHex(out, static_cast<unsigned>(note.rows));
  AddHex(out, static_cast<unsigned>(note.cols));
  out += ':';
  if (!note.frame) return out + '-';
  static constexpr char kDigits[] = "0123456789abcdef";
  for (const Cell& c : *note.frame) {
    for (uint8_t b : {c.ch, c.attr}) {
      out += kDigits[b >> 4];
      out += kDigits[b & 15];
    }
  }
  return out;
}

std::optional<TerminalNote> ReadNote(std::string_view text) {
  const std::vector<std::string_view> f = Split(text, ':');
  // Version, terminal, style, seven settings, the NCCS control characters, rows, columns and
  // frame.
  constexpr size_t kFields = 13 + NCCS;  // the frame last
  if (f.size() != kFields || f[0] != kVersion) return std::nullopt;
  std::vector<unsigned long long> v;
  // Field i lands in v[i - 1]; the frame is left out, being too long for Hex.
  for (size_t i = 1; i + 1 < f.size(); ++i) {
    auto n = Hex(f[i]);
    if (!n) return std::nullopt;
    v.push_back(*n);
  }
  TerminalNote note;
  note.tty = static_cast<dev_t>(v[0]);
  if (v[1] > 7) return std::nullopt;
  note.cursorStyle = static_cast<int>(v[1]) - 1;
  termios& t = note.saved;
  t.c_iflag = static_cast<tcflag_t>(v[2]);
  t.c_oflag = static_cast<tcflag_t>(v[3]);
  t.c_cflag = static_cast<tcflag_t>(v[4]);
  t.c_lflag = static_cast<tcflag_t>(v[5]);
  t.c_line = static_cast<cc_t>(v[6]);
  // Set after c_cflag, whose bits can hold the speed too: assigning it later would overwrite them.
  if (cfsetispeed(&t, static_cast<speed_t>(v[7])) != 0 ||
      cfsetospeed(&t, static_cast<speed_t>(v[8])) != 0)
    return std::nullopt;
  for (size_t i = 0; i < NCCS; ++i) {
    if (v[9 + i] > 0xFF) return std::nullopt;
    t.c_cc[i] = static_cast<cc_t>(v[9 + i]);
  }
  if (v[9 + NCCS] > 10000 || v[10 + NCCS] > 10000) return std::nullopt;
  note.rows = static_cast<int>(v[9 + NCCS]);
  note.cols = static_cast<int>(v[10 + NCCS]);
  const std::string_view frame = f.back();
  if (frame == "-") return note;
  // Four digits a cell: character 0x41 with attribute 0x07 is "4107". The length is checked first,
  // so each substr below stays inside the frame.
  if (frame.size() != 4 * note.frame.emplace().size()) return std::nullopt;
  for (size_t i = 0; i < note.frame->size(); ++i) {
    auto ch = Hex(frame.substr(4 * i, 2)), attr = Hex(frame.substr(4 * i + 2, 2));
    if (!ch || !attr) return std::nullopt;
    (*note.frame)[i] = Cell{static_cast<uint8_t>(*ch), static_cast<uint8_t>(*attr)};
  }
  return note;
}

}  // namespace karv::term
