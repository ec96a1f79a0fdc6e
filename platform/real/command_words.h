// The words of a print command line, split as a POSIX shell splits them, for a program
// that is then started without a shell: blanks separate words; '...' keeps everything;
// "..." keeps everything but \" \\ \$ \` (and drops \ before a line end); a backslash
// outside quotes keeps the next character. Nothing is expanded: $, `, *, ~ and ; are
// plain characters.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace karv {

struct CommandWords {
  std::vector<std::string> words;
  std::string error;  // why the text cannot be split (an unclosed quote); words empty then
};

CommandWords SplitCommandWords(std::string_view text);

}  // namespace karv
