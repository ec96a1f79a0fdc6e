// Status numbers of the file operations and the backup codec: 0 for success, the
// DOS error numbers for what went wrong, 19 + the critical-error number for disk
// errors, -1 for a short write or a damaged compressed stream, and -2 for a file larger
// than the file system holds, -3 for a link that leads out of the business folder. FromErrno
// turns system errors into them; the failure reasons (platform/text/failure_reason.h) name them.
#pragma once

namespace karv::status {

constexpr int Ok = 0;
constexpr int NotFound = 2;      // file not found
constexpr int PathNotFound = 3;  // also for an empty name
constexpr int TooManyOpen = 4;
constexpr int AccessDenied = 5;
constexpr int InvalidDrive = 15;
constexpr int NotSameDevice = 17;
constexpr int NoMoreFiles = 18;
constexpr int WriteProtected = 19;  // read-only file system
constexpr int DriveNotReady = 21;
constexpr int GeneralFailure = 31;
constexpr int Failed = -1;       // short write, damaged stream, failed copy
constexpr int TooLarge = -2;     // more than one file may hold there (FAT: under 4 GiB)
constexpr int LinkOutside = -3;  // a link leads out of the business folder
                                 // (platform/files/folder_entry.h)

// The status number for a system error number (errno) from an operation on path
// (empty when the operation had no single path). ENOENT becomes 3 when the path's
// directory is missing and 2 otherwise.
int FromErrno(int err, const char* path = nullptr);

// A short description for messages ("file not found"), in the words of the shared
// table of failure reasons (platform/text/failure_reason.h).
const char* Text(int status);

}  // namespace karv::status
