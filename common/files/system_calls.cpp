/*
 * Passes file calls on to the system, after asking an optional hook whether the call should fail
 * instead. A nonzero answer becomes errno and the wrapper returns -1 without making the call,
 * except that Close still frees the descriptor. The hook is one object for the whole process, held
 * without a lock, so set it while no other thread is making calls.
 */
#include "common/files/system_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace karv::sys {

namespace {

FaultHook& Hook() {
  // Built on first use, so calls made during static initialization find it ready.
  static FaultHook hook;
  return hook;
}

// 0 to go on; otherwise errno is set to the injected error.
bool Refused(Call call, const char* path, int fd) {
  FaultHook& hook = Hook();
  if (!hook) return false;
  // Calls on a descriptor carry a null path, calls on a path carry fd -1; a hook must allow for
  // both.
  const int err = hook(CallInfo{call, path, fd});
  if (err == 0) return false;
  errno = err;
  return true;
}

}  // namespace

// Hands back the earlier hook so that the caller can restore it; an empty one ends the injection.
FaultHook SetFaultHook(FaultHook hook) {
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
  // Asked once, before the retry loop: an injected EINTR reaches the caller, a real one does not.
  if (Refused(Call::Open, path, -1)) return -1;
  for (;;) {
    const int fd = ::open(path, flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

ssize_t Read(int fd, void* data, size_t size) {
  if (Refused(Call::Read, nullptr, fd)) return -1;
  for (;;) {
    const ssize_t n = ::read(fd, data, size);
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
    // A short count is returned as it is: if 60 of 100 bytes are taken, the caller gets 60 and
    // must write the rest.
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
  // Not repeated on EINTR: Linux has freed the number by then, and a second close could hit a file
  // another thread just opened.
  return ::close(fd);
}

int Rename(const char* from, const char* to) {
  // The hook sees the new name, not the old one.
  return Refused(Call::Rename, to, -1) ? -1 : ::rename(from, to);
}

int Unlink(const char* path) {
  return Refused(Call::Unlink, path, -1) ? -1 : ::unlink(path);
}

int Link(const char* from, const char* to) {
  return Refused(Call::Link, to, -1) ? -1 : ::link(from, to);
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
