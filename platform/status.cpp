#include "platform/status.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/files/folder_entry.h"
#include "platform/text/failure_reason.h"

namespace karv {

namespace fs = std::filesystem;

namespace status {

int FromErrno(int err, const char* path) {
  switch (err) {
    case 0: return Ok;
    case ENOENT: {
      if (!path || !*path) return PathNotFound;
      fs::path dir = fs::path(path).parent_path();
      std::error_code ec;
      return dir.empty() || fs::is_directory(dir, ec) ? NotFound : PathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return PathNotFound;
    case EMFILE:
    case ENFILE: return TooManyOpen;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
    case EEXIST:
    case ENOTEMPTY: return AccessDenied;
    case ENODEV:
    case ENXIO: return InvalidDrive;
    case EXDEV: return NotSameDevice;
    case EROFS: return WriteProtected;
    case ENOMEDIUM: return DriveNotReady;
    case ENOSPC:
    case EDQUOT: return Failed;  // the disk took fewer bytes than asked
    case EFBIG: return TooLarge;
    default: return GeneralFailure;
  }
}

const char* Text(int st) {
  if (st == LinkOutside) {
    // Where the link leads, short enough for a one-line box after the file's name
    // (the end of a long path, which names the file); the shell gets the whole.
    constexpr size_t kShown = 18;
    std::string target = LastLinkTarget();
    if (target.size() > kShown) target = "..." + target.substr(target.size() - (kShown - 3));
    thread_local std::string text;
    text = "link out: " + target;
    return text.c_str();
  }
  // The words of the shared table; -1 alone is more than a full disk here, since the
  // codec gives it for a damaged stream too.
  return st == Failed ? "short write or damaged data" : FailureReason(st).data();
}

}  // namespace status

}  // namespace karv
