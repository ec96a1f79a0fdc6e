// The lines of a DOS text file, raw: CR LF, LF alone or CR alone ends a line, and a ^Z
// (code 26) ends the text. A last line without an end counts when it is not empty.
// Nothing is trimmed or changed; that is each reader's own rule.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

namespace karv {

class DosLineReader {
 public:
  explicit DosLineReader(std::string_view bytes);
  // The next line (a view into the bytes), or nothing after the last one.
  std::optional<std::string_view> Next();

 private:
  std::string_view rest_;
};

// Every line, in order.
std::vector<std::string_view> DosTextLines(std::string_view bytes);

}  // namespace karv
