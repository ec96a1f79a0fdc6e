#include "common/files/replacing_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <vector>

#include "platform/files/folder_entry.h"
#include "platform/status.h"
#include "platform/files/system_calls.h"
#include "platform/pending_files.h"

namespace karv {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows them
// Shared by the builder and the matcher of names, so that the two agree; 12 digits use the low 48
// bits of the salt.
constexpr int kSaltDigits = 12;

// A FAT file system refuses a write that would leave it full with EPERM where others
// say ENOSPC: it counts as full only when the disk shows too little room for the rest
// (or tells no figures at all, as a FUSE floppy does).
int WriteRefused(int fd, int err, size_t left) {
  if (err != EPERM) return status::FromErrno(err);
  struct statvfs vfs {};
  if (::fstatvfs(fd, &vfs) != 0 || vfs.f_blocks == 0) return status::Failed;
  const unsigned long long room =
      static_cast<unsigned long long>(vfs.f_bavail) * (vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize);
  return room < left ? status::Failed : status::AccessDenied;
}

// Writes all bytes at the offset (or at the file position when offset < 0).
int WriteAll(int fd, const char* p, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n =
        offset < 0 ? sys::Write(fd, p + done, size - done)
                   : sys::PWrite(fd, p + done, size - done, offset + static_cast<off_t>(done));
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    return n == 0 ? status::Failed : WriteRefused(fd, errno, size - done);
  }
  return status::Ok;
}

// File systems that keep no Unix modes or owners (FAT, exFAT, NTFS, many network
// shares) refuse or do not implement these steps; the file's data is no less written.
bool ModeStepUnsupported(int err) {
  return err == EPERM || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP;
}

mode_t CreationMode() {
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

int SyncFolder(int dirFd, const fs::path& folder) {
  const int fd = sys::OpenAt(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return status::FromErrno(errno, folder.c_str());
  const int result = sys::FSync(fd) == 0 ? status::Ok : status::FromErrno(errno);
  sys::Close(fd);
  return result;
}

// Seeded once, at the first call; later calls draw from the same generator.
uint64_t Salt() {
  static std::mt19937_64 rng = [] {
    std::random_device rd;
    return std::mt19937_64((uint64_t{rd()} << 32) ^ rd() ^ static_cast<uint64_t>(::getpid()));
  }();
  return rng();
}

}  // namespace

std::optional<fs::path> FollowLinks(const fs::path& name) {
  fs::path at = name;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st {};
    // A missing name ends the walk too, so a dangling link gives the path it points to, and Open
    // then creates that file.
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    // A link may report size 0, hence the fallback. readlink adds no terminator, so the count it
    // returns sets the length.
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(at.c_str(), buf.data(), buf.size());
    if (n < 0) return at;
    const fs::path to(std::string(buf.data(), static_cast<size_t>(n)));
    // /a/link holding ../b/f becomes /a/../b/f; the dots are left for the kernel to resolve.
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  return std::nullopt;
}

fs::path TemporaryNameBeside(const fs::path& final, uint64_t salt) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name(1, '.');
  name.append(final.filename().string()).push_back('.');
  // Lowest digit first: salt 0x1f gives f10000000000.
  for (int i = 0; i < kSaltDigits; ++i) name.push_back(kHex[(salt >> (4 * i)) & 15]);
  name.append(".tmp");
  // The same folder, because rename cannot cross file systems.
  return final.parent_path() / name;
}

bool IsTemporaryName(std::string_view name) {
  constexpr std::string_view kEnd = ".tmp";
  const size_t tail = 1 + kSaltDigits + kEnd.size();  // ".<hex>.tmp"
  // The tail is 17 characters, so the shortest match has 19: the dot, one character of the name,
  // and the tail.
  if (name.size() < 2 + tail || name[0] != '.' || !name.ends_with(kEnd)) return false;
  const std::string_view hex = name.substr(name.size() - tail + 1, kSaltDigits);
  if (name[name.size() - tail] != '.') return false;
  return std::all_of(hex.begin(), hex.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

int RemoveStaleTemporaries(const fs::path& folder) {
  // A folder that cannot be listed gives 0; an error partway ends the sweep with the count so far.
  std::error_code ec;
  int removed = 0;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
       !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    if (!IsTemporaryName(path.filename().native())) continue;
    // O_NOFOLLOW turns away a symbolic link, and O_NONBLOCK keeps a FIFO from holding up the sweep
    // before its type is checked.
    const int fd = sys::Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {
    }, named{};
    // Still the same file under that name once the lock is ours.
    if (sys::FStat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        sys::Flock(fd, LOCK_EX | LOCK_NB) == 0 && sys::LStat(path.c_str(), &named) == 0 &&
        named.st_ino == held.st_ino && named.st_dev == held.st_dev &&
        sys::Unlink(path.c_str()) == 0)
      ++removed;
    sys::Close(fd);
  }
  return removed;
}

// --- ReplacingFile --------------------------------------------------------------------

ReplacingFile::~ReplacingFile() {
  Drop();
}

void ReplacingFile::Drop() {
  if (fd_ >= 0) sys::Close(fd_);
  fd_ = -1;
  if (!tempName_.empty()) sys::UnlinkAt(dirFd_, tempName_.c_str());
  ForgetPendingFile(pending_);
  pending_ = -1;
  if (lockFd_ >= 0) sys::Close(lockFd_);
  lockFd_ = -1;
  if (dirFd_ >= 0) sys::Close(dirFd_);
  dirFd_ = -1;
  temp_.clear();
  tempName_.clear();
  through_ = finished_ = false;
}

int ReplacingFile::Open(const fs::path& name, const ReplaceOptions& options) {
  Drop();
  if (name.native().empty() || name.filename().empty()) return status::PathNotFound;
  struct stat old {};
  bool exists = false;
  // A link put at the name between the look and the use is looked at afresh.
  for (int attempt = 0;; ++attempt) {
    if (attempt == 4) return status::PathNotFound;
    FolderEntry entry;
    if (int st = LocateEntry(name, entry)) return st;
    exists = sys::FStatAt(entry.dirFd(), entry.name().c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return status::FromErrno(errno, entry.path().c_str());
    if (exists && S_ISLNK(old.st_mode)) continue;
    target_ = entry.path();
    name_ = entry.name();
    dirFd_ = ::dup(entry.dirFd());
    if (dirFd_ < 0) return status::FromErrno(errno);
    ::fcntl(dirFd_, F_SETFD, FD_CLOEXEC);
    break;
  }
  if (exists && !S_ISREG(old.st_mode)) return OpenNonRegular(old, options);
  if (exists && ::faccessat(dirFd_, name_.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
    return status::FromErrno(errno, target_.c_str());
  beforeReplace_ = options.beforeReplace;
  mode_t mode = CreationMode();
  struct stat from {};
  if (exists) {
    mode = old.st_mode & 07777;
  } else if (!options.modeFrom.empty() && sys::Stat(options.modeFrom.c_str(), &from) == 0) {
    mode = from.st_mode & 07777;
  }
  return OpenTemporary(exists ? &old : nullptr, mode);
}

int ReplacingFile::OpenNonRegular(const struct stat& seen, const ReplaceOptions& options) {
  if (S_ISDIR(seen.st_mode) || options.nonRegular == NonRegular::Refuse) {
    Drop();
    return status::AccessDenied;
  }
  // A device or a FIFO, written into as it stands; never waiting for a FIFO's reader.
  const int fd =
      sys::OpenAt(dirFd_, name_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    const int err = errno;
    Drop();
    return err == ENXIO ? status::DriveNotReady : status::FromErrno(err, target_.c_str());
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  through_ = true;
  return status::Ok;
}

int ReplacingFile::OpenTemporary(const struct stat* old, mode_t mode) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path temp = TemporaryNameBeside(target_, Salt());
    const std::string tempName = temp.filename().string();
    const int fd = sys::OpenAt(dirFd_, tempName.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      const int st = status::FromErrno(errno, temp.c_str());
      Drop();
      return st;
    }
    fd_ = fd;
    temp_ = temp;
    tempName_ = tempName;
    std::error_code ec;
    pending_ = AddPendingFile(fs::absolute(temp, ec).c_str());
    // The lock tells a start-up sweep on this or another machine that a writer is at
    // work. A file system without locks still gets its file.
    lockFd_ = sys::OpenAt(dirFd_, tempName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (lockFd_ >= 0) sys::Flock(lockFd_, LOCK_EX | LOCK_NB);
    // The owner first: a change of owner may clear the set-id bits the mode then sets.
    // Where the owner cannot be kept, the group alone may still be.
    if (old && (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
        sys::FChown(fd, old->st_uid, old->st_gid) != 0) {
      if (!ModeStepUnsupported(errno) ||
          (sys::FChown(fd, static_cast<uid_t>(-1), old->st_gid) != 0 &&
           !ModeStepUnsupported(errno))) {
        const int st = status::FromErrno(errno);
        Drop();
        return st;
      }
    }
    if (sys::FChmod(fd, mode) != 0 && !ModeStepUnsupported(errno)) {
      const int st = status::FromErrno(errno);
      Drop();
      return st;
    }
    return status::Ok;
  }
  Drop();
  return status::AccessDenied;
}

int ReplacingFile::Write(const void* data, size_t size) {
  if (fd_ < 0 || finished_) return status::Failed;
  return WriteAll(fd_, static_cast<const char*>(data), size, -1);
}

int ReplacingFile::WriteAt(const void* data, size_t size, off_t offset) {
  // Refused when writing through, where bytes go out in order and have no offsets to return to.
  if (fd_ < 0 || finished_ || through_) return status::Failed;
  return WriteAll(fd_, static_cast<const char*>(data), size, offset);
}

int ReplacingFile::CopyRange(int fromFd, off_t from, off_t end) {
  if (fd_ < 0 || finished_ || through_) return status::Failed;
  std::vector<char> block(64 * 1024);
  off_t at = from;
  while (at < end) {
    // Only the parts that hold data are copied; a file system that cannot tell says
    // the whole rest is data.
    off_t data = sys::Seek(fromFd, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // nothing but a hole up to the end
    if (data < 0) data = at;
    off_t hole = sys::Seek(fromFd, data, SEEK_HOLE);
    if (hole < 0) hole = end;
    // The hole may lie past end. If the data starts there too, the inner loop copies nothing and
    // at becomes end, which finishes the copy.
    hole = std::min(hole, end);
    for (off_t pos = data; pos < hole;) {
      const size_t want = static_cast<size_t>(std::min<off_t>(hole - pos, off_t(block.size())));
      const ssize_t n = sys::PRead(fromFd, block.data(), want, pos);
      if (n < 0) return status::FromErrno(errno);
      if (n == 0) return status::Failed;  // the file shrank under us
      if (int st = WriteAll(fd_, block.data(), static_cast<size_t>(n), pos)) return st;
      pos += n;
    }
    at = hole;
  }
  // The length, so that a hole at the end stays a hole.
  if (sys::FTruncate(fd_, end) != 0) return status::FromErrno(errno);
  return status::Ok;
}

int ReplacingFile::Finish() {
  if (fd_ < 0) return status::Failed;
  // Devices and FIFOs may not support fsync and answer with these errors, which count only against
  // a regular file.
  if (sys::FSync(fd_) != 0 && !(through_ && (errno == EINVAL || errno == EROFS))) {
    const int st = status::FromErrno(errno);
    Drop();
    return st;
  }
  // Write refuses from here on, so what is published is what was synced.
  finished_ = true;
  return status::Ok;
}

int ReplacingFile::OpenReadBack() const {
  if (fd_ < 0 || !finished_ || through_ || tempName_.empty()) return -1;
  // Opened afresh by name once the bytes are on the disk: a descriptor opened before
  // the write may be refused once the cache is dropped (FAT through FUSE), and a fresh
  // one reads what the disk gives rather than what this process wrote.
  const int fd =
      sys::OpenAt(dirFd_, tempName_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat written {
  }, opened{};
  if (sys::FStat(fd_, &written) != 0 || sys::FStat(fd, &opened) != 0 ||
      written.st_dev != opened.st_dev || written.st_ino != opened.st_ino) {
    sys::Close(fd);
    return -1;
  }
  return fd;
}

int ReplacingFile::Publish() {
  if (fd_ < 0 || !finished_) return status::Failed;
  // Closed first: a network file system may report a failed write only here.
  const int closed = sys::Close(fd_);
  fd_ = -1;
  if (closed != 0) {
    const int st = status::FromErrno(errno);
    Drop();
    return st;
  }
  if (through_) {
    Drop();
    return status::Ok;
  }
  if (beforeReplace_) beforeReplace_(target_, temp_);
  // Inside the folder's descriptor: a link put at the name is replaced, not followed.
  if (sys::RenameAt(dirFd_, tempName_.c_str(), name_.c_str()) != 0) {
    const int st = status::FromErrno(errno, target_.c_str());
    Drop();
    return st;
  }
  temp_.clear();
  tempName_.clear();
  ForgetPendingFile(pending_);
  pending_ = -1;
  // The rename is done; whether it lasts after a power cut depends on this.
  const int synced = SyncFolder(dirFd_, target_.parent_path());
  Drop();
  return synced;
}

int ReplacingFile::Commit() {
  if (int st = Finish()) return st;
  return Publish();
}

int ReplaceFileBytes(const fs::path& file, std::string_view bytes, const ReplaceOptions& options) {
  ReplacingFile out;
  if (int st = out.Open(file, options)) return st;
  if (int st = out.Write(bytes.data(), bytes.size())) return st;
  return out.Commit();
}

}  // namespace karv
