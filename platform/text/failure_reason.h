// Why a read, a save or a print failed, in the words every message of the suite uses:
// one table, so that the inventory, the packing lists, the settings, the tools and the
// printers say the same thing for the same fault. The words are lower case, as on the
// shell ("ZMR.CNF not saved: disk full."); a box shows them upper case, cut to fit.
//
// It sits with the text helpers in platform/ because the printers, below the file layer,
// use it too; it knows the status numbers of platform/status.h and the system's errno
// values.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace karv {

// The reasons of a failed write, from the status number the file layer returned:
// 5 "access denied", 19 "read-only file system", -1 (the disk took fewer bytes) "disk
// full", -2 "file too large for this disk"; the others in the file layer's words.
// The text is a literal that lives as long as the program.
std::string_view FailureReason(int status);
// The same from an errno value of a write (ENOSPC, EROFS, EACCES, EFBIG, ...); an
// error the table does not name is said in the system's words.
std::string FailureReasonOfErrno(int err);

// What stands at a name that is no regular file (a folder, a device, a FIFO).
constexpr std::string_view kNotRegularReason = "not a regular file";
// Another program holds the file (holder: as its lock names it, empty when unknown).
std::string InUseReason(std::string_view holder);

// For a box: upper case, and at most width characters (cut at the right).
std::string ReasonForBox(std::string_view reason, size_t width);

}  // namespace karv
