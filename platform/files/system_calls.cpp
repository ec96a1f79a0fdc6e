/*
 * Wraps Linux file calls so that an installed hook can make one fail before it reaches the kernel.
 * A wrapper first asks Refused, which passes the call to the hook and turns a nonzero answer into
 * errno; the wrapper then returns -1 as the real call would. The hook is the process-wide state
 * they share, next to a flag that remembers whether openat2 works. OpenBeneath is the one with a
 * choice of route: openat2 first, then a walk through the path by hand.
 */
#include "platform/files/system_calls.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

namespace karv::sys {

namespace {

FaultHook& Hook() {
  static FaultHook hook;
  return hook;
}

// 0 to go on; otherwise errno is set to the injected error.
bool Refused(Call call, const char* path, int fd) {
  FaultHook& hook = Hook();
  if (!hook) return false;
  // The hook runs before the system call, so a hook that ends the process here leaves the disk as
  // the previous step left it.
  const int err = hook(CallInfo{call, path, fd});
  if (err == 0) return false;
  errno = err;
  return true;
}

}  // namespace

FaultHook SetFaultHook(FaultHook hook) {
  // Handing back the old hook lets a caller put it back when done.
  return std::exchange(Hook(), std::move(hook));
}

int Stat(const char* path, struct stat* st) {
  return Refused(Call::Stat, path, -1) ? -1 : ::stat(path, st);
}

int LStat(const char* path, struct stat* st) {
  return Refused(Call::Stat, path, -1) ? -1 : ::lstat(path, st);
}

int FStat(int fd, struct stat* st) {
  return Refused(Call::Stat, nullptr, fd) ? -1 : ::fstat(fd, st);
}

int Open(const char* path, int flags, mode_t mode) {
  if (Refused(Call::Open, path, -1)) return -1;
  for (;;) {
    const int fd = ::open(path, flags, mode);
    // The hook is asked once, outside the loop, so an injected EINTR reaches the caller while a
    // real one is retried.
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

int FStatAt(int dirFd, const char* name, struct stat* st, int flags) {
  return Refused(Call::Stat, name, -1) ? -1 : ::fstatat(dirFd, name, st, flags);
}

int OpenAt(int dirFd, const char* name, int flags, mode_t mode) {
  if (Refused(Call::Open, name, -1)) return -1;
  for (;;) {
    const int fd = ::openat(dirFd, name, flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

namespace {

// Cleared once the kernel has said it has no openat2 (before 5.6, or a sandbox that
// does not let it through).
std::atomic<bool> haveOpenat2{true};

// Each folder is opened relative to the one before, so renaming a folder already passed cannot
// redirect the walk. With "a//b/", "a" is opened as a folder on the way; the slashes after "b" run
// to the end, so "b" is the last part and gets the caller's flags.
int OpenPartByPart(int dirFd, const std::string& path, int flags) {
  int at = dirFd;
  size_t start = 0;
  for (;;) {
    while (start < path.size() && path[start] == '/') ++start;
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    size_t next = end;
    while (next < path.size() && path[next] == '/') ++next;
    const bool last = next >= path.size();
    const std::string part = path.substr(start, end - start);
    int fd = -1;
    if (part == "..") {
      errno = EXDEV;  // never above the folder
    } else {
      // The part is empty only when the path is empty or all slashes; "." then opens dirFd's own
      // folder.
      const char* name = part.empty() ? "." : part.c_str();
      // O_PATH with O_NOFOLLOW alone would open a link itself; O_DIRECTORY makes that fail.
      const int partFlags =
          last ? flags | O_NOFOLLOW : O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
      do {
        fd = ::openat(at, name, partFlags, 0);
      } while (fd < 0 && errno == EINTR);
    }
    // Saved because close may change errno. dirFd belongs to the caller, so only folders opened
    // here are closed.
    const int err = errno;
    if (at != dirFd) ::close(at);
    if (fd < 0 || last) {
      errno = err;
      return fd;
    }
    at = fd;
    start = next;
  }
}

}  // namespace

int OpenBeneath(int dirFd, const char* path, int flags) {
  if (Refused(Call::Open, path, -1)) return -1;
  if (haveOpenat2.load()) {
    // A test's ENOSYS stands for a kernel without openat2, for this call only.
    if (Refused(Call::Openat2, path, -1)) {
      if (errno != ENOSYS) return -1;
      return OpenPartByPart(dirFd, path, flags);
    }
    // Zeroed so that mode stays 0: openat2 rejects a nonzero mode when the flags create nothing.
    open_how how{};
    how.flags = static_cast<uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (;;) {
      const long fd = ::syscall(SYS_openat2, dirFd, path, &how, sizeof how);
      if (fd >= 0) return static_cast<int>(fd);
      // EAGAIN means a rename or mount change raced with the lookup, and the kernel leaves the
      // retry to the caller.
      if (errno == EINTR || errno == EAGAIN) continue;
      if (errno != ENOSYS && errno != EPERM && errno != E2BIG) return -1;
      haveOpenat2.store(false);
      break;
    }
  }
  return OpenPartByPart(dirFd, path, flags);
}

int RenameAt(int dirFd, const char* from, const char* to) {
  return Refused(Call::Rename, to, -1) ? -1 : ::renameat(dirFd, from, dirFd, to);
}

int UnlinkAt(int dirFd, const char* name) {
  return Refused(Call::Unlink, name, -1) ? -1 : ::unlinkat(dirFd, name, 0);
}

ssize_t Read(int fd, void* data, size_t size) {
  if (Refused(Call::Read, nullptr, fd)) return -1;
  for (;;) {
    const ssize_t n = ::read(fd, data, size);
    // A short count is returned as it is; the caller must loop for the rest.
    if (n >= 0 || errno != EINTR) return n;
  }
}

ssize_t PRead(int fd, void* data, size_t size, off_t offset) {
  if (Refused(Call::Read, nullptr, fd)) return -1;
  for (;;) {
    const ssize_t n = ::pread(fd, data, size, offset);
    if (n >= 0 || errno != EINTR) return n;
  }
}

ssize_t Write(int fd, const void* data, size_t size) {
  if (Refused(Call::Write, nullptr, fd)) return -1;
  for (;;) {
    const ssize_t n = ::write(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

ssize_t PWrite(int fd, const void* data, size_t size, off_t offset) {
  if (Refused(Call::Write, nullptr, fd)) return -1;
  for (;;) {
    const ssize_t n = ::pwrite(fd, data, size, offset);
    if (n >= 0 || errno != EINTR) return n;
  }
}

off_t Seek(int fd, off_t offset, int whence) {
  return Refused(Call::Seek, nullptr, fd) ? -1 : ::lseek(fd, offset, whence);
}

int FSync(int fd) {
  return Refused(Call::Sync, nullptr, fd) ? -1 : ::fsync(fd);
}

int Close(int fd) {
  if (Refused(Call::Close, nullptr, fd)) {
    const int err = errno;
    ::close(fd);  // a failed close still frees the descriptor
    errno = err;
    return -1;
  }
  // Not retried on EINTR: Linux has already freed the number, and another thread may have it by
  // then.
  return ::close(fd);
}

int Rename(const char* from, const char* to) {
  return Refused(Call::Rename, to, -1) ? -1 : ::rename(from, to);
}

int Unlink(const char* path) {
  return Refused(Call::Unlink, path, -1) ? -1 : ::unlink(path);
}

int Link(const char* from, const char* to) {
  return Refused(Call::Link, to, -1) ? -1 : ::link(from, to);
}

bool LinkUnsupported(int err) {
  // Compared one by one since ENOTSUP and EOPNOTSUPP are the same number on Linux, which a switch
  // would reject as duplicate cases.
  return err == EPERM || err == EXDEV || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK ||
         err == ENOSYS;
}

int FChmod(int fd, mode_t mode) {
  return Refused(Call::Chmod, nullptr, fd) ? -1 : ::fchmod(fd, mode);
}

int FChown(int fd, uid_t uid, gid_t gid) {
  return Refused(Call::Chown, nullptr, fd) ? -1 : ::fchown(fd, uid, gid);
}

int FTruncate(int fd, off_t length) {
  return Refused(Call::Truncate, nullptr, fd) ? -1 : ::ftruncate(fd, length);
}

int Flock(int fd, int operation) {
  if (Refused(Call::Lock, nullptr, fd)) return -1;
  for (;;) {
    const int r = ::flock(fd, operation);
    if (r == 0 || errno != EINTR) return r;
  }
}

}  // namespace karv::sys
