#include "common/pdf/pdf_file.h"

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

#include "platform/files/folder_entry.h"
#include "common/files/replacing_file.h"
#include "platform/status.h"
#include "platform/text/failure_reason.h"

namespace karv::pdf {

namespace fs = std::filesystem;

namespace {

// A status of the shared replacing write in the words every message of the suite uses
// for the errno it stands for; a link out of the folder says where it leads.
std::string Why(int st) {
  switch (st) {
    case status::NotFound:
    case status::PathNotFound: return FailureReasonOfErrno(ENOENT);
    case status::AccessDenied: return FailureReasonOfErrno(EACCES);
    case status::WriteProtected: return FailureReasonOfErrno(EROFS);
    case status::TooManyOpen: return FailureReasonOfErrno(EMFILE);
    case status::Failed: return FailureReasonOfErrno(ENOSPC);
    case status::TooLarge: return FailureReasonOfErrno(EFBIG);
    case status::LinkOutside: return LastLinkRefusal();
    default: return status::Text(st);
  }
}

bool Fail(std::string* error, const std::string& what, int st) {
  *error = what + ": " + Why(st);
  return false;
}

// The number of a name "print-0001.pdf", or 0.
unsigned NumberOf(std::string_view name) {
  if (!name.starts_with("print-") || !name.ends_with(".pdf")) return 0;
  const std::string_view digits = name.substr(6, name.size() - 10);
  if (digits.empty() || digits.size() > 9) return 0;
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  return static_cast<unsigned>(std::stoul(std::string(digits)));
}

unsigned HighestNumber(const fs::path& folder) {
  unsigned highest = 0;
  DIR* dir = opendir(folder.c_str());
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

void SyncFolder(const fs::path& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Gives the finished temporary file a second name that nobody holds: false with errno
// EEXIST when another writer took it first, or with the reason the folder allows no
// hard links (FAT, exFAT and some network shares).
bool LinkUnder(const ReplacingFile& file, const fs::path& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(file.fd());
  return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error) {
  const std::optional<fs::path> target = karv::FollowLinks(path);
  struct stat old {};
  if (target && stat(target->c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
    *error = path + ": not a regular file, left as it is";
    return false;
  }
  const int st = ReplaceFileBytes(path, bytes);
  return st == status::Ok || Fail(error, path, st);
}

bool WriteNumberedFile(const std::string& folder, std::string_view bytes, std::string* written,
                       std::string* error) {
  // Another writer may take a name first: the next one is tried then.
  unsigned n = HighestNumber(folder);
  for (int tries = 0; tries < 1000; ++tries) {
    const std::string name = (fs::path(folder) / NumberedName(++n)).string();
    ReplacingFile out;
    int st = out.Open(name);
    if (st == status::Ok) st = out.Write(bytes.data(), bytes.size());
    if (st == status::Ok) st = out.Finish();
    if (st != status::Ok) return Fail(error, st == status::PathNotFound ? folder : name, st);
    if (LinkUnder(out, name)) {
      out.Drop();  // the new name holds the file; the temporary name goes
      SyncFolder(folder);
      *written = name;
      return true;
    }
    if (errno == EEXIST) continue;
    // No hard links here: the name is taken only if it is still free.
    struct stat seen {};
    if (lstat(name.c_str(), &seen) == 0) continue;
    st = out.Publish();
    if (st != status::Ok) return Fail(error, name, st);
    *written = name;
    return true;
  }
  return Fail(error, folder, status::AccessDenied);
}

bool PrintJobToPdf(std::string_view stream, const std::string& path, Paper paper,
                   std::string* error) {
  std::string pdf;
  return RenderPdf(ReadPrinterStream(stream), paper, &pdf, error) && WritePdf(path, pdf, error);
}

bool WritePdf(const std::string& path, std::string_view pdf, std::string* error) {
  std::error_code ec;
  if (path.ends_with('/') || fs::is_directory(path, ec)) {
    std::string written;
    return WriteNumberedFile(path, pdf, &written, error);
  }
  return ReplaceFile(path, pdf, error);
}

}  // namespace karv::pdf
