/*
 * Splits a command line in one pass, gathering characters into a word until an unquoted blank or
 * the end of the text closes it. Pieces that touch share a word, so a'b c'd gives the single word
 * "ab cd".
 */
#include "platform/real/command_words.h"

namespace karv {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Characters a backslash escapes inside double quotes.
bool EscapedInDoubleQuotes(char c) {
  return c == '"' || c == '\\' || c == '$' || c == '`' || c == '\n';
}

}  // namespace

CommandWords SplitCommandWords(std::string_view text) {
  CommandWords out;
  std::string word;
  bool inWord = false;  // a quoted empty text is a word too
  // Drops the words already split, so a failed split never hands back part of a command.
  auto fail = [&](const char* why) {
    out.words.clear();
    out.error = why;
    return out;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsBlank(c)) {
      if (inWord) out.words.push_back(std::move(word));
      // A moved-from string has no guaranteed content, so it is emptied before the next word.
      word.clear();
      inWord = false;
    } else if (c == '\\') {
      if (++i == text.size()) return fail("the command ends in a backslash");
      // An escaped line end adds nothing and starts no word.
      if (text[i] != '\n') {
        word += text[i];
        inWord = true;
      }
    } else if (c == '\'') {
      const size_t close = text.find('\'', i + 1);
      if (close == std::string_view::npos) return fail("a ' quote in the command is not closed");
      word.append(text.substr(i + 1, close - i - 1));
      inWord = true;
      i = close;
    } else if (c == '"') {
      inWord = true;
      for (++i;; ++i) {
        if (i >= text.size()) return fail("a \" quote in the command is not closed");
        if (text[i] == '"') break;
        // Before any other character the backslash itself stays: "a\b" keeps all three characters.
        if (text[i] == '\\' && i + 1 < text.size() && EscapedInDoubleQuotes(text[i + 1])) {
          if (text[++i] != '\n') word += text[i];
        } else {
          word += text[i];
        }
      }
    } else {
      word += c;
      inWord = true;
    }
  }
  // The last word has no blank after it to close it.
  if (inWord) out.words.push_back(std::move(word));
  return out;
}

}  // namespace karv
