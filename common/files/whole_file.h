// Reading the suite's files: never in a way that blocks (a FIFO or a device under a
// data file's name is reported, not opened for reading), never more than the format
// uses, and a file that cannot be read is never taken for a missing one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace karv {

enum class ReadOutcome {
  Read,        // bytes holds the file's first bytes (all of them up to the limit)
  Missing,     // no file of that name (a link to nowhere included)
  NotRegular,  // a directory, a FIFO, a device: not opened
  TooLarge,    // longer than the limit, and the caller asked to refuse such a file
  Failed,      // there, but it could not be opened or read: status says why
};

struct FileRead {
  ReadOutcome outcome = ReadOutcome::Missing;
  int status = 0;     // Failed: the status number (5 access denied, 31 general failure ...)
  std::string bytes;  // Read: the first min(size, limit) bytes
  uint64_t size = 0;  // Read and TooLarge: the whole file's length
  bool Read() const { return outcome == ReadOutcome::Read; }
  // Read or missing: what a program may go on from and later write back over.
  bool Usable() const { return outcome == ReadOutcome::Read || outcome == ReadOutcome::Missing; }
};

// What to do with a file longer than the limit: read its start (a fixed-record format
// that ignores the rest), or refuse it whole (a text file far larger than any the suite
// writes).
enum class OverLimit { ReadStart, Refuse };

FileRead ReadFileStart(const std::filesystem::path& file, size_t limit,
                       OverLimit over = OverLimit::ReadStart);

// Why a file could not be used, in upper case, to follow its name in a message: "IS NOT
// A REGULAR FILE", "IS TOO LARGE", "CANNOT BE READ (ACCESS DENIED)"; empty for a file
// read or missing.
std::string ReadProblem(const FileRead& read);

// Opens a regular file for reading without ever blocking; fd is then open (close it
// with sys::Close). 0, 2 or 3 when it is missing, 5 for anything but a regular file,
// or the status of the failure.
int OpenRegularForReading(const std::filesystem::path& file, int& fd);

// The largest text file of the suite read whole; a larger one is no file the suite
// wrote.
constexpr size_t kWholeFileLimit = size_t{1} << 20;

// The file's bytes when it is a regular file of at most kWholeFileLimit bytes that
// could be read; nothing otherwise. For readers that never write the file back.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

}  // namespace karv
