// Print command lines split into words as a shell splits them, without expanding.
#include "platform/real/command_words.h"

#include <gtest/gtest.h>

namespace karv {
namespace {

using Words = std::vector<std::string>;

// Touching pieces join into one word, so x"y"'z' gives xyz, while a lone "" or '' still counts as
// an empty word. A backslash before a line end takes both away, inside double quotes too.
TEST(CommandWords, SplitAsAShellSplitsWords) {
  const struct {
    const char* line;
    Words words;
  } cases[] = {
      {"lp -d office -o raw", {"lp", "-d", "office", "-o", "raw"}},
      {"  lp\t-d  office  ", {"lp", "-d", "office"}},
      {R"(sh -c "lp -d office -o raw")", {"sh", "-c", "lp -d office -o raw"}},
      {"sh -c 'cat > \"a b\"'", {"sh", "-c", "cat > \"a b\""}},
      {R"(a\ b c\\d)", {"a b", R"(c\d)"}},
      {R"("\"\\\$\`" "\n\x")", {R"("\$`)", R"(\n\x)"}},  // only " \ $ ` escape in "..."
      {R"('it'\''s')", {"it's"}},
      {R"(x"y"'z' "" '')", {"xyz", "", ""}},
      {"echo $HOME ~ *.prn a;b", {"echo", "$HOME", "~", "*.prn", "a;b"}},
      {"a\\\nb \"c\\\nd\"", {"ab", "cd"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& c : cases) {
    const CommandWords got = SplitCommandWords(c.line);
    EXPECT_EQ(got.words, c.words) << c.line;
    EXPECT_EQ(got.error, "") << c.line;
  }
}

TEST(CommandWords, UnclosedQuotesAndTrailingBackslashAreRefused) {
  // In the third line the backslash makes the second quote part of the word, so the first is never
  // closed. The fourth ends with a backslash that has nothing after it to escape.
  for (const char* line : {"lp 'office", "lp \"office", "lp \"a\\\"", "lp office\\"}) {
    const CommandWords got = SplitCommandWords(line);
    // Not even lp, complete before the error, may come back.
    EXPECT_TRUE(got.words.empty()) << line;
    EXPECT_NE(got.error, "") << line;
  }
}

}  // namespace
}  // namespace karv
