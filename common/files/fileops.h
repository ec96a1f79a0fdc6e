// File and drive operations that report failures as status numbers (status.h)
// instead of stopping or prompting.
//
// Names are host paths relative to the current directory. A name that starts with a
// drive letter and a colon ("A:DATA.BAK") is turned into a path by DrivePath first;
// drive C is the current directory.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/replacing_file.h"
#include "platform/status.h"
#include "platform/console.h"  // devices.h needs Console declared
#include "platform/devices.h"

namespace karv {

// True when the file can be opened for reading; false for a directory or an empty name.
bool FileExists(const std::filesystem::path& name);
// 0, or the status (2 when the file does not exist).
int DeleteFile(const std::filesystem::path& name);

// An open file of CreateFile; -1 when nothing is open.
using FileHandle = int;
constexpr FileHandle kNoFile = -1;
namespace file_attr {
constexpr int Normal = 0, ReadOnly = 1;
}
// Creates or truncates the file and leaves it open for writing.
int CreateFile(const std::filesystem::path& name, int attribute, FileHandle& handle);
// Writes all of text; count is set to the bytes written. -1 when fewer were written.
int WriteText(FileHandle handle, std::string_view text, size_t& count);
void CloseFile(FileHandle& handle);

// Renames or moves the file; an existing file of the new name is replaced in the same
// step, so that name never goes missing.
int RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Copies in 4096-byte blocks, keeping the source's modification time. The copy replaces
// the target as ReplacingFile does (links followed, mode kept), so a failed copy leaves
// the old target as it was. 0; the status when the source cannot be opened (5 for
// anything but a regular file); -1 for any later failure and for an empty name.
int CopyFile(const std::filesystem::path& source, const std::filesystem::path& target);

// The letter of the current drive.
char CurrentDrive(Drives& drives);
namespace drive_status {
constexpr int Ready = 0, BadDisk = 1, NotReady = 2, NoSuchDrive = 3;
}
// Probes the drive of the text's first letter (empty text: the current drive):
// 0 ready, 1 its directory is there but cannot be read, 2 the letter is set but its
// directory is missing (no disk), 3 the letter stands for nothing.
int DriveStatus(Drives& drives, std::string_view drive);
// True when the drive's letter is set to the current folder itself (the current drive
// under another letter).
bool StandsForCurrentFolder(Drives& drives, char letter);
// "A:DATA.BAK" as a path on drive A; a name without a drive stays as it is. Nothing
// when the letter stands for no directory.
std::optional<std::filesystem::path> DrivePath(Drives& drives, std::string_view name);

// The find record of FindFirst, owned by the caller.
struct FoundFile {
  std::string name;
  uint64_t size = 0;
  std::filesystem::file_time_type modified{};
  bool directory = false;
};
namespace find_attr {
constexpr int Normal = 0, Directory = 0x10;
}
// Finds the first file matching the pattern (DOS wildcards * and ?, matched without
// regard to case, in the pattern's directory). Attribute 0 finds normal files only;
// 0x10 also directories. 0 and the record filled in, or the status (18: none found).
int FindFirst(const std::filesystem::path& pattern, int attribute, FoundFile& found);
inline uint64_t FoundSize(const FoundFile& found) {
  return found.size;
}

// Every entry of a directory (not . and ..), sorted by name; the status lands in status.
std::vector<FoundFile> ListDirectory(const std::filesystem::path& dir, int& status);

// True when name matches the DOS pattern, regardless of case.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// The name on disk of a file the suite knows by its DOS name ("ZMR.CNF"), in that
// name's folder: DOS names are not case-sensitive, and a folder carried over from DOS
// may hold zmr.cnf. The name itself when an entry of exactly that name is there (a
// link, a directory or a FIFO included: the readers and writers say what it is), else
// the first entry in byte order whose name is the same without regard to case, else
// the name itself (a file still to be made gets its DOS name).
std::filesystem::path OnDiskName(const std::filesystem::path& dosName);

}  // namespace karv
