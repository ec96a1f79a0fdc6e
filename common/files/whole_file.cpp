#include "common/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/files/folder_entry.h"
#include "platform/status.h"
#include "platform/files/system_calls.h"
#include "platform/text/failure_reason.h"
#include "platform/text/text.h"

namespace karv {

namespace {

bool IsMissing(int err) {
  return err == ENOENT || err == ENOTDIR;
}

FileRead Failure(int status) {
  FileRead r;
  r.outcome = ReadOutcome::Failed;
  r.status = status;
  return r;
}

// Looks at the name, then opens it when it is a regular file: opening a FIFO or a
// device may wait or act, so those are never opened. fd is open only on Read. The
// look and the opening go through the descriptor of the file's real folder, and a
// link that leads out of the business folder is not followed (folder_entry.h).
ReadOutcome LookAndOpen(const std::filesystem::path& file, int& fd, struct stat& st, int& status) {
  fd = -1;
  status = status::Ok;
  if (file.native().empty()) {
    status = status::PathNotFound;
    return ReadOutcome::Missing;
  }
  // A link put at the name between the look and the opening is looked at afresh.
  for (int attempt = 0; attempt < 4; ++attempt) {
    FolderEntry entry;
    status = LocateEntry(file, entry);
    if (status != status::Ok)
      return status != status::LinkOutside && IsMissing(errno) ? ReadOutcome::Missing
                                                               : ReadOutcome::Failed;
    const int dir = entry.dirFd();
    const char* name = entry.name().c_str();
    if (sys::FStatAt(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      status = status::FromErrno(errno, entry.path().c_str());
      return IsMissing(errno) ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    if (S_ISLNK(st.st_mode)) continue;
    if (!S_ISREG(st.st_mode)) return ReadOutcome::NotRegular;
    fd = sys::OpenAt(dir, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) continue;
    if (fd < 0) {
      status = status::FromErrno(errno, entry.path().c_str());
      return IsMissing(errno) ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    // The name may have changed hands between the look and the opening.
    if (sys::FStat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      sys::Close(fd);
      fd = -1;
      return ReadOutcome::NotRegular;
    }
    return ReadOutcome::Read;
  }
  status = status::PathNotFound;
  return ReadOutcome::Failed;
}

}  // namespace

int OpenRegularForReading(const std::filesystem::path& file, int& fd) {
  struct stat st {};
  int status = status::Ok;
  const ReadOutcome seen = LookAndOpen(file, fd, st, status);
  if (seen == ReadOutcome::NotRegular) return status::AccessDenied;
  return status;
}

FileRead ReadFileStart(const std::filesystem::path& file, size_t limit, OverLimit over) {
  FileRead r;
  struct stat st {};
  int fd = -1;
  r.outcome = LookAndOpen(file, fd, st, r.status);
  if (r.outcome != ReadOutcome::Read) {
    if (r.outcome != ReadOutcome::Failed) r.status = status::Ok;
    return r;
  }
  r.size = static_cast<uint64_t>(st.st_size);
  if (over == OverLimit::Refuse && r.size > limit) {
    sys::Close(fd);
    r.outcome = ReadOutcome::TooLarge;
    return r;
  }
  int result = status::Ok;
  try {
    size_t done = 0;
    r.bytes.resize(r.size < limit ? static_cast<size_t>(r.size) : limit);
    // Up to the limit or the end, whichever comes first: a file that grew meanwhile
    // is still read only as far as the format uses.
    while (done < limit) {
      if (done == r.bytes.size()) r.bytes.resize(std::min(limit, done + 4096));
      const ssize_t n = sys::Read(fd, r.bytes.data() + done, r.bytes.size() - done);
      if (n < 0) {
        result = status::FromErrno(errno, file.c_str());
        break;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    r.bytes.resize(done);
  } catch (const std::bad_alloc&) {
    result = status::GeneralFailure;
  }
  sys::Close(fd);
  if (result != status::Ok) return Failure(result);
  return r;
}

std::string ReadProblem(const FileRead& read) {
  switch (read.outcome) {
    case ReadOutcome::Read:
    case ReadOutcome::Missing: return "";
    case ReadOutcome::NotRegular: return "IS NOT A REGULAR FILE";
    case ReadOutcome::TooLarge: return "IS TOO LARGE";
    case ReadOutcome::Failed: break;
  }
  // A link out says where it leads (status::Text); the rest in the shared words.
  const std::string why = read.status == status::LinkOutside
                              ? status::Text(read.status)
                              : std::string(FailureReason(read.status));
  return "CANNOT BE READ (" + UpperAscii(why) + ")";
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  FileRead r = ReadFileStart(file, kWholeFileLimit, OverLimit::Refuse);
  if (!r.Read()) return std::nullopt;
  return std::move(r.bytes);
}

}  // namespace karv
