#include "platform/pdf/pdf_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/files/folder_entry.h"
#include "common/files/status.h"
#include "common/text/failure_reason.h"

namespace karv::pdf {

namespace fs = std::filesystem;

namespace {

bool Fail(std::string* error, const std::string& what, int err) {
  *error = what + ": " + FailureReasonOfErrno(err);
  return false;
}

// The file a chain of symbolic links ends at (the path itself when it is none).
fs::path FollowLinks(fs::path path) {
  // The limit ends a cycle of links; the path returned is then still a link, and stat in
  // ReplaceFile reports it.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) break;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    // A relative target counts from the folder of the link, not from the current directory:
    // out/a.pdf linked to b.pdf leads to out/b.pdf.
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing sets no errno, and the caller needs a reason to report.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A temporary file in the folder holding the bytes, flushed; its name, or an empty one
// (with errno set) when it could not be made whole.
std::string WriteTemporary(const fs::path& folder, std::string_view bytes, mode_t mode) {
  std::string name = ((folder.empty() ? fs::path(".") : folder) / ".print-XXXXXX").string();
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return {};
  // A file system without Unix modes (FAT, exFAT, NTFS, shares) may refuse the mode;
  // the bytes are what must be written.
  const bool moded = fchmod(fd, mode) == 0 || errno == EPERM || errno == ENOSYS ||
                     errno == ENOTSUP || errno == EOPNOTSUPP;
  const bool ok = moded && WriteAll(fd, bytes) && fsync(fd) == 0;
  const int err = errno;
  if (close(fd) != 0 || !ok) {
    if (ok)
      errno = EIO;
    else
      errno = err;
    unlink(name.c_str());
    return {};
  }
  return name;
}

// So that the new name survives a crash as well as the bytes do; best effort.
void SyncFolder(const fs::path& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// What a file created now gets (the process is single-threaded while it asks).
mode_t NewFileMode() {
  // The mask can only be read by setting it, hence the second call that puts it back. A mask of
  // 022 gives mode 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The number of a name "print-0001.pdf", or 0.
unsigned NumberOf(std::string_view name) {
  if (!name.starts_with("print-") || !name.ends_with(".pdf")) return 0;
  const std::string_view digits = name.substr(6, name.size() - 10);
  // Nine digits fit an unsigned, so stoul cannot throw and counting on from the highest number
  // cannot overflow.
  if (digits.empty() || digits.size() > 9) return 0;
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  return static_cast<unsigned>(std::stoul(std::string(digits)));
}

unsigned HighestNumber(const fs::path& folder) {
  unsigned highest = 0;
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be listed counts as empty: numbering starts at 1 and steps over the names
  // already taken.
  if (!dir) return 0;
  while (const dirent* entry = readdir(dir)) highest = std::max(highest, NumberOf(entry->d_name));
  closedir(dir);
  return highest;
}

std::string NumberedName(unsigned n) {
  char name[32];
  std::snprintf(name, sizeof name, "print-%04u.pdf", n);
  return name;
}

}  // namespace

// A PDF named in the business folder is never written through a link that leads out
// of it (folder_entry.h); the place is the real one the look found.
bool RefusedLink(const fs::path& name, fs::path& real, std::string* error) {
  FolderEntry entry;
  if (LocateEntry(name, entry) != status::LinkOutside) {
    if (entry.dirFd() >= 0) real = entry.path();
    return false;
  }
  *error = name.string() + ": " + LastLinkRefusal();
  return true;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error) {
  fs::path target = FollowLinks(path);
  if (RefusedLink(path, target, error)) return false;
  struct stat old {};
  mode_t mode = NewFileMode();
  if (stat(target.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) {
      *error = path + ": " + std::string(kNotRegularReason) + ", left as it is";
      return false;
    }
    mode = old.st_mode & 07777;
  } else if (errno != ENOENT) {
    return Fail(error, path, errno);
  }
  const std::string temp = WriteTemporary(target.parent_path(), bytes, mode);
  if (temp.empty()) return Fail(error, path, errno);
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    return Fail(error, path, err);
  }
  SyncFolder(target.parent_path());
  return true;
}

bool WriteNumberedFile(const std::string& folder, std::string_view bytes, std::string* written,
                       std::string* error) {
  fs::path real;
  if (RefusedLink(fs::path(folder) / NumberedName(0), real, error)) return false;
  const std::string temp = WriteTemporary(folder, bytes, NewFileMode());
  if (temp.empty()) return Fail(error, folder, errno);
  // Another writer may take a name first: the next one is tried then.
  unsigned n = HighestNumber(folder);
  for (int tries = 0; tries < 1000; ++tries) {
    const std::string name = (fs::path(folder) / NumberedName(++n)).string();
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
      *written = name;
      SyncFolder(folder);
      return true;
    }
    if (errno != EEXIST) {
      const int err = errno;
      unlink(temp.c_str());
      return Fail(error, name, err);
    }
  }
  unlink(temp.c_str());
  return Fail(error, folder, EEXIST);
}

bool CanWritePdf(const std::string& path) {
  std::error_code ec;
  if (path.ends_with('/') || fs::is_directory(path, ec)) {
    return fs::is_directory(path, ec) && access(path.c_str(), W_OK | X_OK) == 0;
  }
  const fs::path target = FollowLinks(path);
  const fs::path folder = target.parent_path().empty() ? "." : target.parent_path();
  struct stat st {};
  if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
  // The folder's permissions decide, not the file's, because a rename changes only folder entries.
  return access(folder.c_str(), W_OK | X_OK) == 0;
}

bool PrintJobToPdf(std::string_view stream, const std::string& path, Paper paper,
                   std::string* error) {
  std::string pdf;
  if (!RenderPdf(ReadPrinterStream(stream), paper, &pdf, error)) return false;
  std::error_code ec;
  if (path.ends_with('/') || fs::is_directory(path, ec)) {
    std::string written;
    return WriteNumberedFile(path, pdf, &written, error);
  }
  return ReplaceFile(path, pdf, error);
}

}  // namespace karv::pdf
