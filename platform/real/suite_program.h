// Telling the suite's own programs from any other: each carries a note in its ELF file
// (linked in with this file), which a launcher reads before it starts a program.
#pragma once
#include <filesystem>

namespace karv {

// The file is a program of this suite that takes the terminal over as it is left (raw
// mode, alternate screen, the last frame) instead of taking it afresh.
bool IsSuiteProgram(const std::filesystem::path& file);

}  // namespace karv
