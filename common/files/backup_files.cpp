#include "common/files/backup_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <vector>

#include "common/files/lzw.h"
#include "common/files/status.h"
#include "common/files/system_calls.h"
#include "common/files/whole_file.h"
#include "common/text/dos_lines.h"

namespace karv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCheckTitle = "KARV BACKUP CHECK 1";
// The labels of the side file's two lines.
constexpr std::string_view kBackupLabel = "DATA.BAK", kDataLabel = "DATA.FIL";
constexpr size_t kCheckReadLimit = 4096;

void Add(Sums& sums, const void* data, size_t size) {
  sums.crc = static_cast<uint32_t>(
      ::crc32(sums.crc, static_cast<const Bytef*>(data), static_cast<uInt>(size)));
  sums.length += size;
}

// Passes bytes through, summing them, and tells progress how far it has read.
class SummingSource : public ByteSource {
 public:
  explicit SummingSource(ByteSource& in, const Progress& progress = {}, Stage stage = Stage::Work,
                         uint64_t total = 0)
      : in_(in), progress_(progress), stage_(stage), total_(total) {}
  int Read(uint8_t* data, size_t size, size_t& got) override {
    const int st = in_.Read(data, size, got);
    Add(sums, data, got);
    if (progress_) progress_(stage_, sums.length, total_);
    return st;
  }
  // Reads the rest, which a stream's reader stops short of after its end code.
  int Drain() {
    uint8_t block[lzw::kIoBlock];
    for (;;) {
      size_t got = 0;
      if (int st = Read(block, sizeof block, got)) return st;
      if (got == 0) return status::Ok;
    }
  }
  Sums sums;

 private:
  ByteSource& in_;
  const Progress& progress_;
  Stage stage_;
  uint64_t total_;
};

// Sums the bytes, and passes them on when there is somewhere to pass them.
class SummingSink : public ByteSink {
 public:
  explicit SummingSink(ReplacingFile* out = nullptr) : out_(out) {}
  int Write(const uint8_t* data, size_t size) override {
    Add(sums, data, size);
    const int st = out_ ? out_->Write(data, size) : status::Ok;
    if (st != status::Ok) failed = true;
    return st;
  }
  Sums sums;
  bool failed = false;  // a write here failed, rather than a read of the source

 private:
  ReplacingFile* out_;
};

// Closes the descriptor on every way out.
struct OpenedFile {
  ~OpenedFile() {
    if (fd >= 0) sys::Close(fd);
  }
  int fd = -1;
};

// The new file opened afresh for reading from its start, from the disk rather than
// from what the system still holds of it where the system lets that go.
int ReadBackFrom(const ReplacingFile& out) {
  const int fd = out.OpenReadBack();
  if (fd >= 0) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  return fd;
}

// The size of an open file, for progress; 0 when it cannot be told.
uint64_t SizeOfOpen(int fd) {
  struct stat st {};
  return sys::FStat(fd, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

int ExpandToNowhere(ByteSource& in, BackupSums& sums, const Progress& progress = {},
                    Stage stage = Stage::Check, uint64_t total = 0) {
  SummingSource summed(in, progress, stage, total);
  SummingSink nowhere;
  if (int st = ExpandStream(summed, nowhere)) return st;
  if (int st = summed.Drain()) return st;
  sums = {summed.sums, nowhere.sums};
  return status::Ok;
}

std::string Hex8(uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// "DATA.BAK 1234 0A1B2C3D" into sums, when the name is the one expected.
bool ReadSumsLine(std::string_view line, std::string_view name, Sums& sums) {
  if (!line.starts_with(name) || line.size() <= name.size() + 1 || line[name.size()] != ' ')
    return false;
  line.remove_prefix(name.size() + 1);
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  const std::string_view length = line.substr(0, space), crc = line.substr(space + 1);
  const auto a = std::from_chars(length.data(), length.data() + length.size(), sums.length);
  const auto b = std::from_chars(crc.data(), crc.data() + crc.size(), sums.crc, 16);
  return a.ec == std::errc() && a.ptr == length.data() + length.size() && b.ec == std::errc() &&
         b.ptr == crc.data() + crc.size() && crc.size() == 8;
}

}  // namespace

Sums SumsOf(std::string_view bytes) {
  Sums sums;
  Add(sums, bytes.data(), bytes.size());
  return sums;
}

std::string WriteCheckText(const BackupSums& sums) {
  auto line = [](std::string_view name, const Sums& s) {
    return std::string(name) + " " + std::to_string(s.length) + " " + Hex8(s.crc) + "\r\n";
  };
  return std::string(kCheckTitle) + "\r\n" + line(kBackupLabel, sums.backup) +
         line(kDataLabel, sums.data);
}

std::optional<BackupSums> ReadCheckText(std::string_view text) {
  DosLineReader lines(text);
  BackupSums sums;
  const auto title = lines.Next(), backup = lines.Next(), data = lines.Next();
  if (!title || *title != kCheckTitle || !backup || !data ||
      !ReadSumsLine(*backup, kBackupLabel, sums.backup) ||
      !ReadSumsLine(*data, kDataLabel, sums.data))
    return std::nullopt;
  return sums;
}

std::optional<BackupSums> ReadCheckFile(const fs::path& file) {
  const FileRead read = ReadFileStart(file, kCheckReadLimit);
  if (!read.Read()) return std::nullopt;
  return ReadCheckText(read.bytes);
}

int WriteCheckFile(const fs::path& file, const BackupSums& sums) {
  return ReplaceFileBytes(file, WriteCheckText(sums));
}

int CompressChecked(const fs::path& source, const fs::path& dest, const ReplaceOptions& options,
                    BackupSums* sums, const Progress& progress) {
  OpenedFile in;
  if (int st = OpenRegularForReading(source, in.fd)) return st;
  ReplacingFile out;
  if (int st = out.Open(dest, options)) return st;
  FdSource file(in.fd);
  SummingSource data(file, progress, Stage::Work, SizeOfOpen(in.fd));
  SummingSink backup(&out);
  if (int st = CompressStream(data, backup)) return st;
  if (int st = out.Finish()) return st;
  if (!out.writingThrough()) {
    OpenedFile written;
    written.fd = ReadBackFrom(out);
    if (written.fd < 0) return kReadBackDiffers;
    FdSource again(written.fd);
    BackupSums read;
    if (ExpandToNowhere(again, read, progress, Stage::Check, backup.sums.length) != status::Ok ||
        read.backup != backup.sums || read.data != data.sums)
      return kReadBackDiffers;
  }
  if (int st = out.Publish()) return st;
  if (sums) *sums = {backup.sums, data.sums};
  return status::Ok;
}

int CheckBackup(const fs::path& source, BackupSums* sums, const Progress& progress) {
  OpenedFile in;
  if (int st = OpenRegularForReading(source, in.fd)) return st;
  FdSource file(in.fd);
  BackupSums found;
  if (int st = ExpandToNowhere(file, found, progress, Stage::Check, SizeOfOpen(in.fd))) return st;
  if (sums) *sums = found;
  return status::Ok;
}

int ExpandChecked(const fs::path& source, const fs::path& dest, const ReplaceOptions& options,
                  const std::optional<BackupSums>& expected, BackupSums* got,
                  const Progress& progress) {
  OpenedFile in;
  if (int st = OpenRegularForReading(source, in.fd)) return st;
  ReplacingFile out;
  if (int st = out.Open(dest, options)) return st;
  FdSource file(in.fd);
  SummingSource backup(file, progress, Stage::Work, SizeOfOpen(in.fd));
  SummingSink data(&out);
  if (int st = ExpandStream(backup, data)) return st;
  if (int st = backup.Drain()) return st;
  const BackupSums found{backup.sums, data.sums};
  if (got) *got = found;
  // A side file speaks for this backup only when it names this very file.
  if (expected && expected->backup == found.backup && expected->data != found.data)
    return status::Failed;
  return out.Commit();
}

int CopyChecked(const fs::path& source, const fs::path& target, Sums* sums,
                const Progress& progress) {
  if (source.empty() || target.empty()) return status::Failed;
  OpenedFile in;
  if (int st = OpenRegularForReading(source, in.fd)) return st;
  struct stat st {};
  if (sys::FStat(in.fd, &st) != 0) return status::FromErrno(errno);
  ReplacingFile out;
  ReplaceOptions likeSource;  // a new target takes the source's mode
  likeSource.modeFrom = source;
  if (int s = out.Open(target, likeSource)) return s;
  std::vector<char> block(64 * 1024);
  Sums copied;
  for (;;) {
    const ssize_t n = sys::Read(in.fd, block.data(), block.size());
    if (n < 0) return status::FromErrno(errno);
    if (n == 0) break;
    Add(copied, block.data(), static_cast<size_t>(n));
    if (int s = out.Write(block.data(), static_cast<size_t>(n))) return s;
    if (progress) progress(Stage::Work, copied.length, static_cast<uint64_t>(st.st_size));
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::futimens(out.fd(), times) != 0) return status::FromErrno(errno);
  if (int s = out.Finish()) return s;
  OpenedFile written;
  written.fd = ReadBackFrom(out);
  if (written.fd < 0) return kReadBackDiffers;
  Sums read;
  for (;;) {
    const ssize_t n = sys::Read(written.fd, block.data(), block.size());
    if (n < 0) return kReadBackDiffers;
    if (n == 0) break;
    Add(read, block.data(), static_cast<size_t>(n));
    if (progress) progress(Stage::Check, read.length, copied.length);
  }
  if (read != copied) return kReadBackDiffers;
  if (int s = out.Publish()) return s;
  if (sums) *sums = copied;
  return status::Ok;
}

bool DiskFull(int st) {
  return st == status::Failed;
}

Room RoomFor(const fs::path& folder, uint64_t bytes, std::initializer_list<fs::path> freed) {
  struct statvfs vfs {};
  const fs::path at = folder.empty() ? fs::path(".") : folder;
  if (::statvfs(at.c_str(), &vfs) != 0 || vfs.f_blocks == 0 || vfs.f_frsize == 0)
    return Room::Unknown;
  const uint64_t unit = vfs.f_frsize;
  uint64_t free = static_cast<uint64_t>(vfs.f_bavail) * unit;
  for (const fs::path& file : freed) {
    struct stat st {};
    if (sys::Stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      free += static_cast<uint64_t>(st.st_blocks) * 512;
  }
  // The new file takes whole units of the disk.
  const uint64_t needed = (bytes + unit - 1) / unit * unit;
  return needed <= free ? Room::Fits : Room::TooSmall;
}

int StagedBackup::Compress(const fs::path& source, const fs::path& keepAs,
                           const ReplaceOptions& options, const Progress& progress) {
  file_.Drop();
  localFailed_ = false;
  OpenedFile in;
  if (int st = OpenRegularForReading(source, in.fd)) return st;
  if (int st = file_.Open(keepAs, options)) {
    localFailed_ = true;
    return st;
  }
  FdSource data(in.fd);
  SummingSource summed(data, progress, Stage::Work, SizeOfOpen(in.fd));
  SummingSink backup(&file_);
  if (int st = CompressStream(summed, backup)) {
    localFailed_ = backup.failed;
    file_.Drop();
    return st;
  }
  if (int st = file_.Finish()) {
    localFailed_ = true;
    return st;
  }
  sums_ = {backup.sums, summed.sums};
  return status::Ok;
}

int StagedBackup::CopyTo(const fs::path& target, const ReplaceOptions& options,
                         const Progress& progress) {
  if (file_.fd() < 0) return kReadBackDiffers;
  ReplacingFile out;
  if (int st = out.Open(target, options)) return st;
  std::vector<char> block(lzw::kIoBlock);
  Sums copied;
  for (;;) {
    const ssize_t n =
        sys::PRead(file_.fd(), block.data(), block.size(), static_cast<off_t>(copied.length));
    if (n < 0) return status::FromErrno(errno);
    if (n == 0) break;
    Add(copied, block.data(), static_cast<size_t>(n));
    if (int st = out.Write(block.data(), static_cast<size_t>(n))) return st;
    if (progress) progress(Stage::Work, copied.length, sums_.backup.length);
  }
  // The temporary is what was compressed, or the copy is of something else.
  if (copied != sums_.backup) return kReadBackDiffers;
  if (int st = out.Finish()) return st;
  OpenedFile written;
  written.fd = ReadBackFrom(out);
  if (written.fd < 0) return kReadBackDiffers;
  FdSource again(written.fd);
  BackupSums read;
  if (ExpandToNowhere(again, read, progress, Stage::Check, copied.length) != status::Ok ||
      read != sums_)
    return kReadBackDiffers;
  return out.Publish();
}

int StagedBackup::Keep() {
  return file_.fd() < 0 ? kReadBackDiffers : file_.Publish();
}

}  // namespace karv
