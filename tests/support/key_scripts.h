// Pieces of key scripts for the fake keyboard, shared by the screen tests.
#pragma once
#include <cstddef>
#include <string>

namespace karv::test {

// Clears the field the cursor is in (Home, then cut to the end) and types text.
inline std::string Replace(const std::string& text) {
  return "{Home}{CtrlEnd}" + text;
}

// The keys n times over.
inline std::string Times(int n, const std::string& keys) {
  std::string script;
  for (int i = 0; i < n; ++i) script += keys;
  return script;
}

// Keys at a question whose answer saves, deletes or clears, and what they come to: Y
// and Enter say yes, N and Esc no; any other key beeps (extraBeeps) and is asked again,
// so the answer after it decides.
struct YesNoAnswer {
  const char* keys;
  bool yes;
  size_t extraBeeps;
};
inline constexpr YesNoAnswer kYesNoAnswers[] = {
    {"y", true, 0},        {"{Enter}", true, 0}, {"n", false, 0},         {"{Esc}", false, 0},
    {"{Down}n", false, 1}, {"{PgDn}y", true, 1}, {"{F5}{F1}n", false, 2}, {"xy", true, 1},
};

}  // namespace karv::test
