// Whether a PDF could be written at a path: the terminal programs ask it of a "pdf:"
// port before each job, without the renderer.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/pdf/pdf_target.h"

namespace karv::pdf {

namespace fs = std::filesystem;

namespace {

// The file a chain of symbolic links ends at (the path itself when it is none).
fs::path FollowLinks(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) break;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

}  // namespace

bool CanWritePdf(const std::string& path) {
  std::error_code ec;
  if (path.ends_with('/') || fs::is_directory(path, ec)) {
    return fs::is_directory(path, ec) && access(path.c_str(), W_OK | X_OK) == 0;
  }
  const fs::path target = FollowLinks(path);
  const fs::path folder = target.parent_path().empty() ? "." : target.parent_path();
  struct stat st {};
  if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
  return access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace karv::pdf
