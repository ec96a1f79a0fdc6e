/*
 * Tries out whether a save could work by making and removing a real temporary file, and words the
 * status of a save that failed.
 */
#include "common/files/save_problems.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <random>

#include "common/files/replacing_file.h"
#include "platform/status.h"
#include "platform/files/system_calls.h"
#include "platform/text/failure_reason.h"

namespace karv {

int TryTemporaryBeside(const std::filesystem::path& file) {
  std::random_device rd;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::filesystem::path temp = TemporaryNameBeside(file, (uint64_t{rd()} << 32) ^ rd());
    const int fd =
        sys::Open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A taken name says nothing about the folder, so another random one is drawn, four at most.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return status::FromErrno(errno, temp.c_str());
    sys::Close(fd);
    sys::Unlink(temp.c_str());
    return status::Ok;
  }
  return status::Ok;  // every name taken: the folder is written to, by someone
}

std::string SaveFailureReason(int status, const std::filesystem::path& file) {
  struct stat st {};
  // Status 5 also covers plain lack of permission; when the look fails, the shared words below are
  // used.
  if (status == status::AccessDenied && sys::Stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return std::string(kNotRegularReason);
  if (status == status::LinkOutside) return status::Text(status);  // says where it leads
  return std::string(FailureReason(status));
}

}  // namespace karv
