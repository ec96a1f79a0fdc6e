#include "platform/files/folder_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>

#include "platform/status.h"
#include "platform/files/system_calls.h"
#include "platform/machine_settings.h"

namespace karv {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows them

std::mutex& RefusalMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::string>& Refusals() {
  static std::vector<std::string> all;
  return all;
}
std::string& LastRefusal() {
  static std::string last;
  return last;
}
std::string& LastTarget() {
  static std::string last;
  return last;
}

// "NAME leads to TARGET, outside the business folder", kept for the shell.
void Record(const std::string& link, const fs::path& target) {
  std::string text = link + " leads to " + target.string() + ", outside the business folder";
  std::lock_guard<std::mutex> hold(RefusalMutex());
  std::vector<std::string>& all = Refusals();
  if (std::find(all.begin(), all.end(), text) == all.end()) all.push_back(text);
  LastRefusal() = std::move(text);
  LastTarget() = target.string();
}

// True when path is root or lies below it; both are lexically normal absolute paths.
bool Below(const fs::path& path, const fs::path& root) {
  auto r = root.begin(), p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // the empty part a trailing slash leaves
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

struct Walk {
  fs::path folder;              // the business folder, real
  std::vector<fs::path> roots;  // the folder first, then the folders links may lead to
  bool confined = false;
  int links = 0;
  int err = 0;            // the errno of a failure
  bool recorded = false;  // the refused link is named already
};

const fs::path* RootOf(const Walk& w, const fs::path& path) {
  for (const fs::path& root : w.roots)
    if (Below(path, root)) return &root;
  return nullptr;
}

std::string Shown(const Walk& w, const fs::path& path) {
  if (Below(path, w.folder) && path != w.folder) return path.lexically_relative(w.folder).string();
  return path.string();
}

int Fail(Walk& w, int err, const fs::path& at) {
  w.err = err;
  return status::FromErrno(err, at.c_str());
}

// Resolves rest from the real folder at, following every link; out is the real path
// (whose last part may not exist yet). In a confined walk each link must lead into
// one of the roots.
int Resolve(Walk& w, fs::path at, const fs::path& rest, fs::path& out) {
  std::vector<fs::path> parts(rest.begin(), rest.end());
  for (size_t i = 0; i < parts.size(); ++i) {
    const fs::path& part = parts[i];
    const bool last = i + 1 == parts.size();
    if (part == "/") {
      at = "/";
      continue;
    }
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at = at.parent_path();
      continue;
    }
    const fs::path next = at / part;
    struct stat st {};
    if (sys::LStat(next.c_str(), &st) != 0) {
      // Only the last part may be missing: a file still to be made.
      if (errno == ENOENT && last) {
        at = next;
        continue;
      }
      if (errno == ENOENT) {  // a folder on the way is missing
        w.err = ENOENT;
        return status::PathNotFound;
      }
      return Fail(w, errno, next);
    }
    if (!S_ISLNK(st.st_mode)) {
      if (!last && !S_ISDIR(st.st_mode)) return Fail(w, ENOTDIR, next);
      at = next;
      continue;
    }
    if (++w.links > kMaxLinks) return Fail(w, ELOOP, next);
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
    if (n < 0) return Fail(w, errno, next);
    target.resize(static_cast<size_t>(n));
    // A link that itself lies outside (reached through a link that left) may only be
    // another name of one of the folders, as ~/shop for /mnt/disk/shop.
    const bool outsideLink = w.confined && !RootOf(w, next);
    fs::path leads;
    int s = Resolve(w, at, fs::path(target), leads);
    if (s == status::Ok && w.confined &&
        (outsideLink ? std::find(w.roots.begin(), w.roots.end(), leads) == w.roots.end()
                     : !RootOf(w, leads)))
      s = status::LinkOutside;
    if (s == status::LinkOutside && !w.recorded && !outsideLink) {
      // Named by the link in the folder, and where it leads: the file outside, or the
      // first place outside on a chain of links.
      const fs::path first = leads.empty() ? (at / target).lexically_normal() : leads;
      Record(Shown(w, next), first);
      w.recorded = true;
    }
    if (s != status::Ok) {
      if (s == status::LinkOutside) w.err = EACCES;
      return s;
    }
    at = leads;
  }
  out = at.lexically_normal();
  return status::Ok;
}

fs::path CurrentFolder() {
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  return ec ? fs::path() : here.lexically_normal();
}

}  // namespace

FolderEntry& FolderEntry::operator=(FolderEntry&& other) noexcept {
  if (this != &other) {
    Close();
    dirFd_ = std::exchange(other.dirFd_, -1);
    name_ = std::move(other.name_);
    path_ = std::move(other.path_);
  }
  return *this;
}

void FolderEntry::Close() {
  if (dirFd_ >= 0) sys::Close(dirFd_);
  dirFd_ = -1;
  name_.clear();
  path_.clear();
}

std::vector<fs::path> AllowedLinkFolders() {
  std::vector<fs::path> out;
  for (const fs::path& folder : UserFolderList("link_folders")) {
    std::error_code ec;
    const fs::path real = fs::canonical(folder, ec);
    if (!ec) out.push_back(real.lexically_normal());
  }
  return out;
}

namespace {

// One look and one opening of the folder; kChanged when the way changed in between.
constexpr int kChanged = -100;

int LocateOnce(const fs::path& name, int& dirFd, fs::path& real) {
  dirFd = -1;
  if (name.native().empty() || name.filename().empty()) {
    errno = ENOENT;
    return status::PathNotFound;
  }
  Walk w;
  w.folder = CurrentFolder();
  const fs::path whole = (name.is_absolute() ? name : w.folder / name).lexically_normal();
  w.confined = !w.folder.empty() && Below(whole, w.folder) && whole != w.folder;
  int s = status::Ok;
  if (w.confined) {
    w.roots.push_back(w.folder);
    for (fs::path& f : AllowedLinkFolders()) w.roots.push_back(std::move(f));
    s = Resolve(w, w.folder, name.is_absolute() ? whole.lexically_relative(w.folder) : name, real);
  } else {
    s = Resolve(w, name.is_absolute() ? fs::path("/") : w.folder, name, real);
  }
  if (s == status::Ok && (real.filename().empty() || real == "/")) {
    w.err = EISDIR;
    s = status::AccessDenied;
  }
  const fs::path* root = w.confined ? RootOf(w, real.parent_path()) : nullptr;
  if (s == status::Ok && w.confined && !root) {  // climbed out by ".." after a link
    Record(name.string(), real);
    w.err = EACCES;
    s = status::LinkOutside;
  }
  if (s != status::Ok) {
    errno = w.err;
    return s;
  }
  int fd = -1;
  if (root) {
    // The business folder is the current directory itself: no path to it to bend.
    const bool here = *root == w.folder;
    const int rootFd = here ? AT_FDCWD : sys::Open(root->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (rootFd == -1) {
      const int failed = Fail(w, errno, *root);
      errno = w.err;
      return failed;
    }
    const fs::path below = real.parent_path().lexically_relative(*root);
    fd = sys::OpenBeneath(rootFd, below.empty() ? "." : below.c_str(),
                          O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int err = errno;
    if (!here) sys::Close(rootFd);
    errno = err;
  } else {
    fd = sys::Open(real.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) {
    const int err = errno;
    // A link put on the way after the look is never gone through (openat2 says ELOOP
    // or EXDEV; a part opened with O_NOFOLLOW that is a link now says ENOTDIR or
    // ELOOP): the way is looked at again.
    errno = err;
    if (root && (err == ELOOP || err == EXDEV || err == ENOTDIR)) return kChanged;
    return status::FromErrno(err, real.parent_path().c_str());
  }
  dirFd = fd;
  return status::Ok;
}

}  // namespace

int LocateEntry(const fs::path& name, FolderEntry& entry) {
  entry.Close();
  fs::path real;
  for (int attempt = 0; attempt < 4; ++attempt) {
    int fd = -1;
    const int s = LocateOnce(name, fd, real);
    if (s == kChanged) continue;
    if (s == status::Ok) {
      entry.dirFd_ = fd;
      entry.name_ = real.filename().string();
      entry.path_ = real;
    }
    return s;
  }
  // Changed at every look: someone is at work on the way.
  Record(name.string() + " (changed while in use)", real);
  errno = EACCES;
  return status::LinkOutside;
}

int OpenInFolder(const fs::path& name, int flags, unsigned mode, int& fd) {
  fd = -1;
  // A link put at the name between the look and the opening makes the opening fail
  // (O_NOFOLLOW); the name is then looked at again, as it now stands.
  for (int attempt = 0; attempt < 4; ++attempt) {
    FolderEntry entry;
    if (int s = LocateEntry(name, entry)) return s;
    fd = sys::OpenAt(entry.dirFd(), entry.name().c_str(), flags | O_NOFOLLOW, mode);
    if (fd >= 0) return status::Ok;
    if (errno != ELOOP) {
      const int err = errno;
      const int s = status::FromErrno(err, entry.path().c_str());
      errno = err;
      return s;
    }
  }
  errno = ELOOP;
  return status::PathNotFound;
}

std::string LastLinkRefusal() {
  std::lock_guard<std::mutex> hold(RefusalMutex());
  return LastRefusal();
}

std::string LastLinkTarget() {
  std::lock_guard<std::mutex> hold(RefusalMutex());
  return LastTarget();
}

std::vector<std::string> LinkRefusals() {
  std::lock_guard<std::mutex> hold(RefusalMutex());
  return Refusals();
}

}  // namespace karv
