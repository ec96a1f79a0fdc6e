#include "common/files/backup_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "common/files/fileops.h"
#include "common/files/lzw.h"
#include "common/files/lzw_pipe.h"
#include "common/files/whole_file.h"
#include "platform/files/system_calls.h"
#include "platform/pending_files.h"
#include "platform/status.h"
#include "platform/text/dos_lines.h"

namespace karv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCheckTitle = "KARV BACKUP CHECK 1";
// The labels of the side file's two lines.
constexpr std::string_view kBackupLabel = "DATA.BAK", kDataLabel = "DATA.FIL";
// Text made by WriteCheckText is at most 101 bytes, since a 64-bit length has at most 20 digits.
constexpr size_t kCheckReadLimit = 4096;

// Carries on from sums.crc, so a file summed in blocks gets the same CRC as in one piece; a fresh
// Sums starts at 0, zlib's own starting value.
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
  Progress progress_;  // a copy: a default argument's would not outlive the call
  Stage stage_;
  uint64_t total_;
};

// An open file read from its start, whatever its descriptor's position.
class PReadSource : public ByteSource {
 public:
  explicit PReadSource(int fd) : fd_(fd) {}
  int Read(uint8_t* data, size_t size, size_t& got) override {
    const ssize_t n = sys::PRead(fd_, data, size, static_cast<off_t>(at_));
    got = n > 0 ? static_cast<size_t>(n) : 0;
    at_ += got;
    return n < 0 ? status::FromErrno(errno) : status::Ok;
  }

 private:
  int fd_;
  uint64_t at_ = 0;
};

// A file read ahead and summed in a second thread while its bytes are worked on here;
// progress is told here, as the bytes are taken.
class AheadSource : public ByteSource {
 public:
  AheadSource(int fd, const Progress& progress, uint64_t total)
      : file_(fd),
        progress_(progress),
        total_(total),
        ahead_(file_, [this](const uint8_t* data, size_t size) { Add(read_, data, size); }) {}
  int Read(uint8_t* data, size_t size, size_t& got) override {
    const int st = ahead_.Read(data, size, got);
    taken_ += got;
    if (progress_) progress_(Stage::Work, taken_, total_);
    return st;
  }
  // Pre: read to its end. The sums of every byte read.
  const Sums& sums() const { return read_; }

 private:
  FdSource file_;
  Sums read_;
  Progress progress_;
  uint64_t total_, taken_ = 0;
  ReadAheadSource ahead_;  // last: its thread uses file_ and read_
};

// Sums the bytes, and passes them on when there is somewhere to pass them.
class SummingSink : public ByteSink {
 public:
  explicit SummingSink(ReplacingFile* out = nullptr) : out_(out) {}
  int Write(const uint8_t* data, size_t size) override {
    Add(sums, data, size);
    if (out_ && error == status::Ok) error = out_->Write(data, size);
    return error;
  }
  Sums sums;
  int error = status::Ok;  // of the first write that failed: not the stream's fault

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
// from what the system still holds of it where the system lets that go. The caller
// closes it.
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

// A stream expanded into out (summed, and passed on when out is given), read to the end
// of its file and judged. 0, or the status of a read or a write that failed.
int ExpandAndJudge(ByteSource& in, ReplacingFile* out, const std::optional<BackupSums>& side,
                   BackupCheck& check, const Progress& progress = {}, Stage stage = Stage::Work,
                   uint64_t total = 0) {
  SummingSource backup(in, progress, stage, total);
  SummingSink data(out);
  CodecCounts counts;
  const int st = ExpandStream(backup, data, &counts);
  if (data.error != status::Ok) return data.error;
  if (st != status::Ok && st != status::Failed) return st;
  if (int drained = backup.Drain()) return drained;
  check.found = {backup.sums, data.sums};
  check.end = JudgeStreamEnd(st == status::Ok, counts, backup.sums.length);
  check.verdict = JudgeBackup(check.found, check.end, side);
  return status::Ok;
}

StreamFault& Fault() {
  static StreamFault fault;
  return fault;
}

// A new backup's stream expanded as it is written, in a second thread, by the
// restore's own expander and its rule for where a stream ends: the stream is checked
// as it was written without being expanded again from the disk. Where no second
// thread can be had, nothing is checked here (checks() is false) and the read-back
// expands the stream instead.
class StreamCheck : public ByteSink {
 public:
  StreamCheck() : thread_([this] { Run(); }) {}
  ~StreamCheck() {
    pipe_.Close(status::Failed);  // a stream left unfinished: the thread ends at once
    thread_.Join();
  }
  bool checks() const { return thread_.started(); }
  int Write(const uint8_t* data, size_t size) override {
    return checks() ? pipe_.Write(data, size) : status::Ok;
  }
  // Pre: checks(), the whole stream written. True when it ends whole and expands to
  // exactly the bytes compressed, the stream being written's own bytes.
  bool Agrees(const BackupSums& written) {
    pipe_.Close();
    thread_.Join();
    return status_ == status::Ok && check_.end == StreamEnd::Whole &&
           JudgeBackup(check_.found, check_.end, written) == BackupVerdict::Sound;
  }

 private:
  void Run() {
    status_ = ExpandAndJudge(pipe_, nullptr, std::nullopt, check_);
    pipe_.Leave();
  }
  BlockPipe pipe_;
  BackupCheck check_;
  int status_ = status::Failed;
  HelperThread thread_;  // last: it starts once everything it uses is there
};

// A new backup's stream: summed, written to out, and handed to its check.
class NewStreamSink : public ByteSink {
 public:
  NewStreamSink(ReplacingFile& out, StreamCheck& check) : out_(out), check_(check) {}
  int Write(const uint8_t* data, size_t size) override {
    if (const StreamFault& fault = Fault()) {
      faulty_.assign(data, data + size);
      fault(faulty_.data(), faulty_.size());
      data = faulty_.data();
    }
    Add(sums, data, size);
    check_.Write(data, size);
    if (error == status::Ok) error = out_.Write(data, size);
    return error;
  }
  Sums sums;
  int error = status::Ok;  // of the first write that failed

 private:
  ReplacingFile& out_;
  StreamCheck& check_;
  std::vector<uint8_t> faulty_;
};

// The new file read back from its disk: 0 when it holds the bytes written, and, when
// expand, when it also expands to the bytes compressed; else kReadBackDiffers.
int ReadBack(const ReplacingFile& out, const BackupSums& written, bool expand,
             const Progress& progress) {
  OpenedFile file;
  file.fd = ReadBackFrom(out);
  if (file.fd < 0) return kReadBackDiffers;
  FdSource disk(file.fd);
  ReadAheadSource again(disk);  // read from the disk while what came is summed
  if (expand) {
    BackupSums read;
    return ExpandToNowhere(again, read, progress, Stage::Check, written.backup.length) ==
                       status::Ok &&
                   read == written
               ? status::Ok
               : kReadBackDiffers;
  }
  SummingSource read(again, progress, Stage::Check, written.backup.length);
  return read.Drain() == status::Ok && read.sums == written.backup ? status::Ok : kReadBackDiffers;
}

std::string Hex8(uint32_t v) {
  // Eight digits and the closing null: 0x1F gives 0000001F, the width ReadSumsLine insists on.
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// "DATA.BAK 1234 0A1B2C3D" into sums, when the name is the one expected.
bool ReadSumsLine(std::string_view line, std::string_view name, Sums& sums) {
  // The size test must come before line[name.size()] is read; it also asks for at least one
  // character after the space.
  if (!line.starts_with(name) || line.size() <= name.size() + 1 || line[name.size()] != ' ')
    return false;
  line.remove_prefix(name.size() + 1);
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  const std::string_view length = line.substr(0, space), crc = line.substr(space + 1);
  // For the line shown above, 9 characters are cut off, the space is then at 4, and the parts are
  // 1234 and 0A1B2C3D. from_chars must use up each part whole, so 12x4, a sign or a length too big
  // for 64 bits is refused. sums may be half filled by then and counts only when the result is
  // true.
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

StreamFault SetStreamFault(StreamFault fault) {
  return std::exchange(Fault(), std::move(fault));
}

int CompressChecked(const fs::path& source, const fs::path& dest, const ReplaceOptions& options,
                    BackupSums* sums, const Progress& progress) {
  OpenedFile in;
  if (int st = OpenRegularForReading(source, in.fd)) return st;
  ReplacingFile out;
  if (int st = out.Open(dest, options)) return st;
  AheadSource data(in.fd, progress, SizeOfOpen(in.fd));
  StreamCheck check;
  NewStreamSink backup(out, check);
  if (int st = CompressStream(data, backup)) return st;
  if (int st = out.Finish()) return st;
  const BackupSums written{backup.sums, data.sums()};
  if (check.checks() && !check.Agrees(written)) return kReadBackDiffers;
  if (!out.writingThrough())
    if (int st = ReadBack(out, written, !check.checks(), progress)) return st;
  if (int st = out.Publish()) return st;
  if (sums) *sums = written;
  return status::Ok;
}

StreamEnd JudgeStreamEnd(bool expanded, const CodecCounts& counts, uint64_t fileLength) {
  if (!expanded || counts.stream > fileLength) return StreamEnd::Broken;
  return fileLength - counts.stream <= kMaxStreamTail ? StreamEnd::Whole : StreamEnd::LongTail;
}

BackupVerdict JudgeBackup(const BackupSums& found, StreamEnd end,
                          const std::optional<BackupSums>& side) {
  if (side && side->backup.length == found.backup.length)
    return side->backup == found.backup && side->data == found.data && end != StreamEnd::Broken
               ? BackupVerdict::Sound
               : BackupVerdict::Damaged;
  // What the stream itself shows first: it says more than a side file of another backup.
  if (end == StreamEnd::Broken) return BackupVerdict::Broken;
  if (end == StreamEnd::LongTail) return BackupVerdict::LongTail;
  return side ? BackupVerdict::OtherCheck : BackupVerdict::Sound;
}

int CheckBackup(const fs::path& source, const std::optional<BackupSums>& side, BackupCheck* check,
                const Progress& progress) {
  OpenedFile in;
  if (int st = OpenRegularForReading(source, in.fd)) return st;
  FdSource file(in.fd);
  BackupCheck found;
  if (int st =
          ExpandAndJudge(file, nullptr, side, found, progress, Stage::Check, SizeOfOpen(in.fd)))
    return st;
  if (check) *check = found;
  return status::Ok;
}

bool SameFile(const fs::path& a, const fs::path& b) {
  struct stat sa {
  }, sb{};
  return sys::Stat(a.c_str(), &sa) == 0 && sys::Stat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int PendingRestore::Expand(const fs::path& source, const fs::path& dest,
                           const ReplaceOptions& options, const std::optional<BackupSums>& side,
                           const Progress& progress) {
  out_.Drop();
  if (SameFile(source, dest)) return status::AccessDenied;
  OpenedFile in;
  if (int st = OpenRegularForReading(source, in.fd)) return st;
  if (int st = out_.Open(dest, options)) return st;
  FdSource file(in.fd);
  if (int st =
          ExpandAndJudge(file, &out_, side, check_, progress, Stage::Work, SizeOfOpen(in.fd))) {
    out_.Drop();
    return st;
  }
  return status::Ok;
}

int ExpandChecked(const fs::path& source, const fs::path& dest, const ReplaceOptions& options,
                  const std::optional<BackupSums>& expected, BackupCheck* got,
                  const Progress& progress) {
  PendingRestore restore;
  if (int st = restore.Expand(source, dest, options, expected, progress)) return st;
  if (got) *got = restore.check();
  if (restore.check().verdict != BackupVerdict::Sound) return status::Failed;
  return restore.Commit();
}

KeptFile::~KeptFile() {
  Drop();
}

void KeptFile::Drop() {
  if (!linked_.empty()) sys::Unlink(linked_.c_str());
  linked_.clear();
  ForgetPendingFile(pending_);
  pending_ = -1;
  if (lockFd_ >= 0) sys::Close(lockFd_);
  lockFd_ = -1;
  copy_.Drop();
  copied_ = false;
}

int KeptFile::Prepare(const fs::path& file, const char* keepName) {
  Drop();
  keep_.clear();
  const int st = Make(file, keepName);
  if (st != status::Ok) {
    Drop();
    keep_.clear();
  }
  return st;
}

int KeptFile::Make(const fs::path& file, const char* keepName) {
  const std::optional<fs::path> target = FollowLinks(file);
  if (!target) return status::PathNotFound;
  struct stat st {};
  if (sys::Stat(target->c_str(), &st) != 0)
    return errno == ENOENT ? status::Ok : status::FromErrno(errno);
  if (!S_ISREG(st.st_mode)) return status::Ok;  // no file to keep, and none the restore replaces
  keep_ = OnDiskName(target->parent_path() / keepName);
  // A second name first: on most disks the old file is kept without a byte written.
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path name = TemporaryNameBeside(keep_, (uint64_t{rd()} << 32) ^ rd());
    if (sys::Link(target->c_str(), name.c_str()) == 0) {
      linked_ = name;
      std::error_code ec;
      pending_ = AddPendingFile(fs::absolute(name, ec).c_str());  // an end signal removes it
      lockFd_ = sys::Open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (lockFd_ < 0 || sys::Flock(lockFd_, LOCK_EX | LOCK_NB) != 0)
        return status::FromErrno(errno);
      return status::Ok;
    }
    if (errno == EEXIST) continue;
    if (!sys::LinkUnsupported(errno)) return status::FromErrno(errno, name.c_str());
    break;
  }
  // No hard links here (FAT, exFAT, some network shares): a copy, read back.
  OpenedFile in;
  if (int s = OpenRegularForReading(*target, in.fd)) return s;
  ReplaceOptions likeFile;
  likeFile.modeFrom = *target;
  if (int s = copy_.Open(keep_, likeFile)) return s;
  FdSource from(in.fd);
  SummingSource summed(from);
  std::vector<uint8_t> block(lzw::kIoBlock);
  for (;;) {
    size_t got = 0;
    if (int s = summed.Read(block.data(), block.size(), got)) return s;
    if (got == 0) break;
    if (int s = copy_.Write(block.data(), got)) return s;
  }
  if (int s = copy_.Finish()) return s;
  OpenedFile written;
  written.fd = ReadBackFrom(copy_);
  if (written.fd < 0) return kReadBackDiffers;
  FdSource again(written.fd);
  SummingSource reread(again);
  if (reread.Drain() != status::Ok || reread.sums != summed.sums) return kReadBackDiffers;
  copied_ = true;
  return status::Ok;
}

int KeptFile::Keep() {
  if (copied_) {
    const int st = copy_.Publish();
    copied_ = false;
    return st;
  }
  if (linked_.empty()) return status::Ok;  // nothing to keep
  if (sys::Rename(linked_.c_str(), keep_.c_str()) != 0)
    return status::FromErrno(errno, keep_.c_str());
  // A rename between two names of one file (a DATA.OLD that already is this DATA.FIL)
  // leaves both names.
  sys::Unlink(linked_.c_str());
  linked_.clear();
  ForgetPendingFile(pending_);
  pending_ = -1;
  if (lockFd_ >= 0) sys::Close(lockFd_);
  lockFd_ = -1;
  return status::Ok;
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
  streamChecked_ = false;
  OpenedFile in;
  if (int st = OpenRegularForReading(source, in.fd)) return st;
  if (int st = file_.Open(keepAs, options)) {
    localFailed_ = true;
    return st;
  }
  AheadSource summed(in.fd, progress, SizeOfOpen(in.fd));
  StreamCheck check;
  NewStreamSink backup(file_, check);
  if (int st = CompressStream(summed, backup)) {
    localFailed_ = backup.error != status::Ok;
    file_.Drop();
    return st;
  }
  if (int st = file_.Finish()) {
    localFailed_ = true;
    return st;
  }
  const BackupSums written{backup.sums, summed.sums()};
  if (check.checks()) {
    if (!check.Agrees(written)) {
      file_.Drop();
      return kReadBackDiffers;
    }
    streamChecked_ = true;
  }
  sums_ = written;
  return status::Ok;
}

int StagedBackup::CopyTo(const fs::path& target, const ReplaceOptions& options,
                         const Progress& progress) {
  if (file_.fd() < 0) return kReadBackDiffers;
  ReplacingFile out;
  if (int st = out.Open(target, options)) return st;
  {
    // The temporary from its start, read and summed ahead while the copy is written.
    PReadSource temporary(file_.fd());
    Sums copied;
    ReadAheadSource ahead(temporary,
                          [&copied](const uint8_t* data, size_t size) { Add(copied, data, size); });
    std::vector<uint8_t> block(lzw::kIoBlock);
    uint64_t done = 0;
    for (;;) {
      size_t n = 0;
      if (int st = ahead.Read(block.data(), block.size(), n)) return st;
      if (n == 0) break;
      if (int st = out.Write(block.data(), n)) return st;
      done += n;
      if (progress) progress(Stage::Work, done, sums_.backup.length);
    }
    // The temporary is what was compressed, or the copy is of something else.
    if (copied != sums_.backup) return kReadBackDiffers;
  }
  if (int st = out.Finish()) return st;
  if (int st = ReadBack(out, sums_, !streamChecked_, progress)) return st;
  return out.Publish();
}

int StagedBackup::Keep() {
  return file_.fd() < 0 ? kReadBackDiffers : file_.Publish();
}

}  // namespace karv
