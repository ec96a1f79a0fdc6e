// The options every shell tool of the suite answers alike, by the usual conventions:
// --help (or -h) prints the tool's usage on standard output, --version the package's
// version; both end the tool with status 0. A wrong command line stays the tool's own
// business (its usage on standard error, status 64).
#pragma once
#include <optional>
#include <string>

namespace karv {

// The package's version, as the build and the Debian package number it ("2.0.0").
const char* PackageVersion();

// "karvlzw (karv) 2.0.0": the first line --version prints.
std::string VersionLine(const char* tool);

// When an argument ahead of any "--" is --help, -h or --version: prints the answer
// (usage for help) on standard output and gives the exit status (0, or 1 when standard
// output cannot be written). Nothing otherwise.
std::optional<int> AnswerStandardOption(int argc, char** argv, const char* tool, const char* usage);

}  // namespace karv
