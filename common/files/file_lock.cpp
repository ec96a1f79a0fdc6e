#include "common/files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/files/fileops.h"
#include "platform/files/folder_entry.h"
#include "common/files/replacing_file.h"
#include "platform/files/system_calls.h"

namespace karv {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxHolder = 80;

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

// The holder's note, printable bytes only and cut to a line.
std::string ReadHolder(int fd) {
  char buf[kMaxHolder] = {};
  const ssize_t n = sys::PRead(fd, buf, sizeof buf, 0);
  std::string text;
  for (ssize_t i = 0; i < n && buf[i] != '\r' && buf[i] != '\n'; ++i)
    if (static_cast<unsigned char>(buf[i]) >= 32) text += buf[i];
  return text;
}

// Only a courtesy to the next copy: the lock holds whether or not the note is written.
void WriteHolder(int fd, std::string_view program) {
  std::string note(program);
  const std::string host = HostName();
  if (!host.empty()) note += " ON " + host;
  note += "\r\n";
  if (sys::FTruncate(fd, 0) == 0) {
    const ssize_t ignored = sys::PWrite(fd, note.data(), note.size(), 0);
    (void)ignored;
  }
}

bool IsLockFileName(std::string_view name) {
  return name.size() > 5 && name[0] == '.' && name.ends_with(".LCK");
}

}  // namespace

int SweepStaleFiles(const fs::path& folder) {
  int removed = RemoveStaleTemporaries(folder);
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
       !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    if (!IsLockFileName(path.filename().native())) continue;
    FileLock stale;
    // Taking it over is what the next holder would do; letting go removes the file.
    if (stale.TakeLockFile(path, "") == FileLock::Result::Taken) ++removed;
  }
  return removed;
}

fs::path FileLock::LockFileOf(const fs::path& file) {
  // zmr.cnf and ZMR.CNF are one file to DOS, and so one lock.
  const fs::path onDisk = OnDiskName(file);
  // Beside the file a link leads to; a link that may not be followed (out of the
  // business folder) keeps its lock beside itself, in the folder.
  FolderEntry entry;
  const fs::path target = LocateEntry(onDisk, entry) == status::Ok ? entry.path() : onDisk;
  return target.parent_path() / ("." + target.filename().string() + ".LCK");
}

FileLock::Result FileLock::Take(const fs::path& file, std::string_view program) {
  return TakeLockFile(LockFileOf(file), program);
}

FileLock::Result FileLock::TakeLockFile(const fs::path& lockFile, std::string_view program) {
  Release();
  holder_.clear();
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // A holder removes the lock file as it lets go; a lock taken on a file removed
  // meanwhile is no lock, so then the name is tried afresh.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Through the real folder's descriptor, never through a link out of the business
    // folder.
    int fd = -1;
    OpenInFolder(lockFile, O_RDWR | O_CREAT | flags, 0666, fd);
    // Another user's lock file may be read-only to this one; it locks all the same.
    if (fd < 0 && errno == EACCES) OpenInFolder(lockFile, O_RDONLY | flags, 0, fd);
    if (fd < 0) return Result::NoLock;
    if (sys::Flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool busy = errno == EWOULDBLOCK;
      if (busy) holder_ = ReadHolder(fd);
      sys::Close(fd);
      return busy ? Result::Held : Result::NoLock;
    }
    struct stat held {
    }, named{};
    if (sys::FStat(fd, &held) != 0 || sys::LStat(lockFile.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
      sys::Close(fd);
      continue;
    }
    fd_ = fd;
    path_ = lockFile;
    WriteHolder(fd, program);
    return Result::Taken;
  }
  return Result::NoLock;
}

void FileLock::Release() {
  if (fd_ < 0) return;
  sys::Unlink(path_.c_str());  // while still held, so no one locks the old file after us
  sys::Close(fd_);
  fd_ = -1;
  path_.clear();
}

}  // namespace karv
