/*
 * Scans a command line for the help and version options and answers the first one found; a result
 * of nothing tells the tool to go on with its own work.
 */
#include "common/suite/command_line.h"

#include <cstdio>
#include <string_view>

#include "common/suite/names.h"

namespace karv {

const char* PackageVersion() {
  return KARV_PACKAGE_VERSION;
}

std::string VersionLine(const char* tool) {
  return std::string(tool) + " (karv) " + PackageVersion();
}

std::optional<int> AnswerStandardOption(int argc, char** argv, const char* tool,
                                        const char* usage) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Whatever follows "--" is an operand, so one spelled "--help" is not taken as an option.
    if (arg == "--") break;
    std::string text;
    if (arg == "--help" || arg == "-h") {
      text = usage;
    } else if (arg == "--version") {
      text = VersionLine(tool) + "\n" + std::string(ProgramTitle) +
             ": the reconfigure and inventory programs of the suite, and its tools.\n";
    } else {
      continue;
    }
    // Output is buffered, so a failed write may show only at the flush.
    const bool written =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    return written ? 0 : 1;
  }
  return std::nullopt;
}

}  // namespace karv
