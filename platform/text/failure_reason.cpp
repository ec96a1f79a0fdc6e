/*
 * Turns a status number or an errno value into the short reason a message shows. Each has its own
 * switch, so a wording that both use must be changed in both.
 */
#include "platform/text/failure_reason.h"

#include <cerrno>
#include <cstring>

#include "platform/status.h"
#include "platform/text/text.h"

namespace karv {

std::string_view FailureReason(int st) {
  switch (st) {
    case status::Ok: return "no error";
    case status::NotFound: return "file not found";
    case status::PathNotFound: return "path not found";
    case status::TooManyOpen: return "too many open files";
    case status::AccessDenied: return "access denied";
    case status::InvalidDrive: return "invalid drive";
    case status::NotSameDevice: return "not the same device";
    case status::WriteProtected: return "read-only file system";
    case status::DriveNotReady: return "drive not ready";
    case status::Failed: return "disk full";
    case status::TooLarge: return "file too large for this disk";
    case status::GeneralFailure: return "general failure";
    case status::LinkOutside: return "link out of the business folder";
    default: return "disk error";
  }
}

std::string FailureReasonOfErrno(int err) {
  switch (err) {
    case 0: return "no error";
    case EACCES:
    case EPERM: return "access denied";
    case EROFS: return "read-only file system";
    case ENOSPC:
    // A used-up quota reads as a full disk, even if the disk itself still has room.
    case EDQUOT: return "disk full";
    case EFBIG: return "file too large for this disk";
    case EISDIR: return std::string(kNotRegularReason);
    case ETXTBSY:
    // An errno does not name the holder, so this gives "in use by another program".
    case EBUSY: return InUseReason("");
    // A later strerror call may overwrite its text; the returned string is a copy.
    default: return std::strerror(err);  // the system's own words for the rest
  }
}

std::string InUseReason(std::string_view holder) {
  return "in use by " + std::string(holder.empty() ? "another program" : holder);
}

std::string ReasonForBox(std::string_view reason, size_t width) {
  std::string shown = UpperAscii(reason);
  // Cuts but never pads: at width 9 "access denied" becomes "ACCESS DE".
  if (shown.size() > width) shown.resize(width);
  return shown;
}

}  // namespace karv
