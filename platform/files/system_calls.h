// The system calls of the file layer, through one seam: a test can make any of them
// fail with an error of its choosing, or end the process just before it, and so show
// what every step of a read, a save or a backup leaves behind.
//
// Without a hook each call is the plain system call (EINTR retried where a retry is
// what the caller would do anyway). The hook is for tests only.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>

namespace karv::sys {

enum class Call {
  Stat,
  Open,
  Read,
  Write,
  Seek,
  Sync,
  Close,
  Rename,
  Unlink,
  Chmod,
  Chown,
  Truncate,
  Lock,
  Link,
  Openat2  // the kernel's openat2 in OpenBeneath; ENOSYS there takes the other way
};

// One call about to be made: the path for calls by name, the descriptor for the others
// (-1 where there is none).
struct CallInfo {
  Call call;
  const char* path;
  int fd;
};

// Returns 0 to let the call go on, or the errno it is to fail with.
using FaultHook = std::function<int(const CallInfo&)>;
// Installs the hook (an empty one removes it); returns the one before.
FaultHook SetFaultHook(FaultHook hook);

int Stat(const char* path, struct stat* st);   // follows links
int LStat(const char* path, struct stat* st);  // does not
int FStat(int fd, struct stat* st);
int Open(const char* path, int flags, mode_t mode = 0);
// The calls by name inside a folder's descriptor; the hook sees the name as the path
// (Stat, Open, Rename with the new name, Unlink).
int FStatAt(int dirFd, const char* name, struct stat* st, int flags);
int OpenAt(int dirFd, const char* name, int flags, mode_t mode = 0);
// Opens a path below dirFd that passes through no symbolic link and never climbs out
// of it (openat2 with RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS where the kernel has
// it, else one part at a time with O_NOFOLLOW). flags are openat's.
int OpenBeneath(int dirFd, const char* path, int flags);
int RenameAt(int dirFd, const char* from, const char* to);
int UnlinkAt(int dirFd, const char* name);
ssize_t Read(int fd, void* data, size_t size);
ssize_t PRead(int fd, void* data, size_t size, off_t offset);
ssize_t Write(int fd, const void* data, size_t size);
ssize_t PWrite(int fd, const void* data, size_t size, off_t offset);
off_t Seek(int fd, off_t offset, int whence);
int FSync(int fd);
int Close(int fd);
int Rename(const char* from, const char* to);
int Unlink(const char* path);
int Link(const char* from, const char* to);  // a second name for a file
// True for the errors Link gives where a file system has no hard links (FAT, exFAT,
// some network shares), across devices or at a file's link limit: a copy is the way.
bool LinkUnsupported(int err);
int FChmod(int fd, mode_t mode);
int FChown(int fd, uid_t uid, gid_t gid);
int FTruncate(int fd, off_t length);
int Flock(int fd, int operation);

}  // namespace karv::sys
