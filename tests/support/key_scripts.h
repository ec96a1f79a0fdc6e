// Pieces of key scripts for the fake keyboard, shared by the screen tests.
#pragma once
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

}  // namespace karv::test
