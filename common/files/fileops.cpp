/*
 * Turns POSIX file calls into status numbers, maps drive letters to folders, and finds files by
 * DOS names and patterns. The single-file calls refuse an empty name before reaching the system.
 * The searches rest on ListDirectory, whose sorted result decides which entry counts as the first,
 * and on MatchesPattern for wildcards. Nothing is kept between calls: open handles and find
 * records belong to the caller.
 */
#include "common/files/fileops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "common/files/whole_file.h"
#include "platform/files/folder_entry.h"
#include "platform/files/system_calls.h"
#include "platform/text/failure_reason.h"
#include "platform/text/text.h"

namespace karv {

namespace fs = std::filesystem;

namespace {

bool EmptyName(const fs::path& p) {
  return p.native().empty();
}

// Writes all bytes. 0, -1 when the disk took fewer bytes (full), or the status.
int WriteAll(int fd, const void* data, size_t size, size_t& written) {
  const char* p = static_cast<const char*>(data);
  written = 0;
  while (written < size) {
    // A write may take only part of the bytes, so the loop goes on from the first byte not yet
    // written. After a failure, written still tells how far it got.
    const ssize_t n = sys::Write(fd, p + written, size - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
      continue;
    }
    return n == 0 ? status::Failed : status::FromErrno(errno);
  }
  return status::Ok;
}

}  // namespace

// --- Single files ---------------------------------------------------------------------

bool FileExists(const fs::path& name) {
  if (EmptyName(name)) return false;
  // Non-blocking, so that a named pipe does not wait for a writer.
  const int fd = sys::Open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  // Asked of the open descriptor, so the answer is about the very file that was opened. Anything
  // but a directory counts, a pipe or device included.
  const bool file = sys::FStat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  sys::Close(fd);
  return file;
}

int DeleteFile(const fs::path& name) {
  if (EmptyName(name)) return status::PathNotFound;
  if (sys::Unlink(name.c_str()) == 0) return status::Ok;
  return status::FromErrno(errno, name.c_str());
}

int CreateFile(const fs::path& name, int attribute, FileHandle& handle) {
  // Set first, so every failure below leaves the caller with a handle that CloseFile ignores.
  handle = kNoFile;
  if (EmptyName(name)) return status::PathNotFound;
  // The mode matters only when the file is made here; an existing file keeps its own. Even with
  // 0444 the descriptor opened by this call can be written.
  mode_t mode = (attribute & file_attr::ReadOnly) ? 0444 : 0666;
  int fd = -1;
  if (int st = OpenInFolder(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode, fd)) return st;
  handle = fd;
  return status::Ok;
}

int WriteText(FileHandle handle, std::string_view text, size_t& count) {
  count = 0;
  if (handle < 0) return status::Failed;
  return WriteAll(handle, text.data(), text.size(), count);
}

void CloseFile(FileHandle& handle) {
  if (handle >= 0) sys::Close(handle);
  // Forgetting the number makes a second close harmless; otherwise it could close an unrelated
  // file that was given the same descriptor since.
  handle = kNoFile;
}

int RenameFile(const fs::path& from, const fs::path& to) {
  if (EmptyName(from) || EmptyName(to)) return status::PathNotFound;
  if (sys::Rename(from.c_str(), to.c_str()) == 0) return status::Ok;
  // Kept at once, because access below may change errno. ENOENT can mean a missing source or a
  // missing target folder, and the check on the source decides which name the status is worked out
  // for.
  int err = errno;
  if (err == ENOENT && ::access(from.c_str(), F_OK) != 0)
    return status::FromErrno(err, from.c_str());
  return status::FromErrno(err, to.c_str());
}

// The source is opened first, so its own status can be returned; from there on each failure
// becomes -1. The target changes only at Commit, and every early return leaves before it.
int CopyFile(const fs::path& source, const fs::path& target) {
  if (EmptyName(source) || EmptyName(target)) return status::Failed;
  int in = -1;
  if (int st = OpenRegularForReading(source, in)) return st;
  struct stat st {};
  ReplacingFile out;
  int result =
      sys::FStat(in, &st) == 0 && out.Open(target) == status::Ok ? status::Ok : status::Failed;
  char block[4096];
  while (result == status::Ok) {
    const ssize_t n = sys::Read(in, block, sizeof block);
    if (n < 0) result = status::Failed;
    // Ends the loop both at the end of the file (0, result still Ok) and after a read error, which
    // the line before has already recorded.
    if (n <= 0) break;
    if (out.Write(block, static_cast<size_t>(n)) != status::Ok) result = status::Failed;
  }
  sys::Close(in);
  if (result != status::Ok) return result;
  // The times go onto the new file before Commit, so the copy never appears under the target's
  // name with the wrong time.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::futimens(out.fd(), times) != 0) return status::Failed;
  return out.Commit() == status::Ok ? status::Ok : status::Failed;
}

// --- Drives ---------------------------------------------------------------------------

char CurrentDrive(Drives& drives) {
  return drives.Current();
}

int DriveStatus(Drives& drives, std::string_view drive) {
  char letter = drive.empty()
                    ? drives.Current()
                    : static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
  std::optional<fs::path> root = drives.Root(letter);
  if (!root) return drive_status::NoSuchDrive;
  // An empty root stands for the current folder, but opendir refuses an empty path, hence the dot.
  DIR* dir = ::opendir(root->empty() ? "." : root->c_str());
  if (dir) {
    ::closedir(dir);
    return drive_status::Ready;
  }
  // Only a missing folder means no disk. A root that is a plain file, or one this user may not
  // read, is reported as a bad disk.
  return errno == ENOENT ? drive_status::NotReady : drive_status::BadDisk;
}

bool StandsForCurrentFolder(Drives& drives, char letter) {
  const std::optional<fs::path> root = drives.Root(letter);
  struct stat drive {
  }, here{};
  // Device and inode are compared, not the paths, so a relative path, an absolute one or a link to
  // the same folder all count as equal.
  return root && ::stat(root->empty() ? "." : root->c_str(), &drive) == 0 &&
         ::stat(".", &here) == 0 && drive.st_dev == here.st_dev && drive.st_ino == here.st_ino;
}

std::optional<fs::path> DrivePath(Drives& drives, std::string_view name) {
  // Only a letter followed by a colon is a drive; 1:X or a single character passes through as a
  // plain path.
  if (name.size() < 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0])))
    return fs::path(name);
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  std::optional<fs::path> root = drives.Root(letter);
  if (!root) return std::nullopt;
  return *root / fs::path(name.substr(2));
}

// --- Finding files --------------------------------------------------------------------

namespace {

// Matches without recursion by remembering the last star and how much of the name it has
// swallowed. For *.BAK against A.B.BAK the star first takes nothing, then A, then fails at the
// second dot after .B, and grows until the final .BAK fits.
bool GlobMatch(std::string_view pat, std::string_view name) {
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || same(pat[p], name[n]))) {
      ++p, ++n;
    } else if (p < pat.size() && pat[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // Only the latest star needs retrying: whatever stood before it has already matched, and
      // giving an earlier star more characters cannot help.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

// An entry that cannot be examined, such as a link leading nowhere, is still described, with size
// 0 and the library's earliest time, so one bad entry does not spoil a listing.
FoundFile Describe(const fs::directory_entry& e) {
  FoundFile f;
  std::error_code ec;
  f.name = e.path().filename().string();
  f.directory = e.is_directory(ec);
  if (!f.directory) {
    uintmax_t size = e.file_size(ec);
    f.size = ec ? 0 : size;
  }
  f.modified = e.last_write_time(ec);
  return f;
}

}  // namespace

// With *.* and README the first try fails for want of a dot; cutting off .* leaves *, which
// matches.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (GlobMatch(pattern, name)) return true;
  // "NAME.*" also finds "NAME", which has no extension.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return GlobMatch(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

std::vector<FoundFile> ListDirectory(const fs::path& dir, int& status) {
  std::vector<FoundFile> found;
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  if (ec) {
    // The parameter hides nothing here: a name before the double colon is looked up as a namespace
    // or type, so status::Ok still means the constant.
    status = ec.value() == ENOENT ? status::PathNotFound : status::FromErrno(ec.value());
    return found;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    found.push_back(Describe(*it));
  }
  // The system returns entries in no set order; sorting by bytes makes FindFirst and OnDiskName
  // pick the same entry each time.
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  status = status::Ok;
  return found;
}

fs::path OnDiskName(const fs::path& dosName) {
  std::error_code ec;
  // The link itself is examined, not its target, so a link leading nowhere still counts as an
  // entry of that name.
  if (EmptyName(dosName) || fs::exists(fs::symlink_status(dosName, ec))) return dosName;
  const std::string want = UpperAscii(dosName.filename().string());
  int st = status::Ok;
  // The status is not needed: an unreadable folder gives an empty list, and the DOS name is
  // returned.
  for (const FoundFile& f : ListDirectory(dosName.parent_path(), st))
    if (UpperAscii(f.name) == want) return dosName.parent_path() / f.name;
  return dosName;
}

int FindFirst(const fs::path& pattern, int attribute, FoundFile& found) {
  if (EmptyName(pattern)) return status::PathNotFound;
  fs::path dir = pattern.parent_path();
  std::string want = pattern.filename().string();
  bool wantDirs = (attribute & find_attr::Directory) != 0;
  if (want.find_first_of("*?") == std::string::npos) {
    std::error_code ec;
    fs::directory_entry e(pattern, ec);
    if (ec || !e.exists(ec)) {
      std::error_code dec;
      // A missing file in an existing folder is an ordinary empty search; only a missing folder is
      // a path error.
      return dir.empty() || fs::is_directory(dir, dec) ? status::NoMoreFiles : status::PathNotFound;
    }
    FoundFile f = Describe(e);
    if (f.directory && !wantDirs) return status::NoMoreFiles;
    found = f;
    return status::Ok;
  }
  int st = status::Ok;
  for (const FoundFile& f : ListDirectory(dir, st)) {
    if ((f.directory && !wantDirs) || !MatchesPattern(want, f.name)) continue;
    found = f;
    return status::Ok;
  }
  return st != status::Ok ? st : status::NoMoreFiles;
}

}  // namespace karv
