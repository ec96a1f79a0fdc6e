// The status numbers of the file operations (platform/status.h), and their making from
// system errors.
#pragma once
#include "platform/status.h"

namespace karv::status {

// The status number for a system error number (errno) from an operation on path
// (empty when the operation had no single path). ENOENT becomes 3 when the path's
// directory is missing and 2 otherwise.
int FromErrno(int err, const char* path = nullptr);

// A short description for messages ("file not found"), in the words of the shared
// table of failure reasons (platform/text/failure_reason.h).
const char* Text(int status);

}  // namespace karv::status
