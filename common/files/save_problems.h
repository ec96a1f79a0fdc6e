// What keeps a save from happening. Whether the files of a folder can be saved there: a save writes
// a temporary file beside the final name, so a folder the user may not write (or one on a disk
// mounted read-only) saves nothing, whatever the files' own modes say.
#pragma once
#include <filesystem>
#include <string>

namespace karv {

// Makes and removes a temporary file of the form a save of file would write beside it.
// 0 when that works; the status otherwise (5 access denied, 19 read-only file system).
int TryTemporaryBeside(const std::filesystem::path& file);

// Why a save of file failed with that status, in the shared words: a refused name that
// stands for a folder, a device or a FIFO (links followed) is "not a regular file".
std::string SaveFailureReason(int status, const std::filesystem::path& file);

}  // namespace karv
