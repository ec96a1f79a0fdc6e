/*
 * Splits a byte text into lines without copying: rest_ holds what is still unread, and every line
 * is a view, good only while the caller's bytes live.
 */
#include "platform/text/dos_lines.h"

namespace karv {

namespace {
constexpr char kEndOfText = '\x1a';  // ^Z
}

DosLineReader::DosLineReader(std::string_view bytes) : rest_(bytes) {
  const size_t end = rest_.find(kEndOfText);
  if (end != std::string_view::npos) rest_ = rest_.substr(0, end);
}

std::optional<std::string_view> DosLineReader::Next() {
  if (rest_.empty()) return std::nullopt;
  const size_t end = rest_.find_first_of("\r\n");
  if (end == std::string_view::npos) {
    const std::string_view line = rest_;
    rest_ = {};
    return line;
  }
  const std::string_view line = rest_.substr(0, end);
  size_t next = end + 1;
  // The size test guards a CR that is the last byte. "A\r\n\nB" gives "A", an empty line and "B".
  if (rest_[end] == '\r' && next < rest_.size() && rest_[next] == '\n') ++next;
  rest_.remove_prefix(next);
  return line;
}

std::vector<std::string_view> DosTextLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  DosLineReader reader(bytes);
  while (auto line = reader.Next()) lines.push_back(*line);
  return lines;
}

}  // namespace karv
