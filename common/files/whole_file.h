// A whole file read into memory.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace karv {

// The file's bytes, or nothing when it cannot be opened for reading.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

}  // namespace karv
