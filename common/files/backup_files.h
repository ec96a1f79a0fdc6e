// Backups that can be trusted: DATA.FIL compressed into DATA.BAK (the codec of lzw.h,
// the format unchanged) with CRC-32 checksums taken on the way, every new backup's
// stream expanded to nowhere as it is written and the file read back from the disk
// before it replaces anything, and the
// checksums kept in a small side file beside it, DATA.CHK:
//
//   KARV BACKUP CHECK 1
//   DATA.BAK <length> <CRC-32, 8 hex digits>
//   DATA.FIL <length> <CRC-32, 8 hex digits>
//
// (lines ended by CR LF). A side file belongs to a DATA.BAK when the length it records
// is that DATA.BAK's length; then any other difference is damage. One that records
// another length was made for another backup. Without a side file that belongs, a
// backup is trusted only as far as its stream ends properly.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/files/lzw.h"
#include "common/files/replacing_file.h"

namespace karv {

struct Sums {
  uint64_t length = 0;
  uint32_t crc = 0;  // CRC-32 (zlib's)
  bool operator==(const Sums&) const = default;
};

struct BackupSums {
  Sums backup;  // the compressed file itself
  Sums data;    // what it expands to
  bool operator==(const BackupSums&) const = default;
};

Sums SumsOf(std::string_view bytes);

std::string WriteCheckText(const BackupSums& sums);
// Nothing for a text that is not such a side file.
std::optional<BackupSums> ReadCheckText(std::string_view text);
// The side file of that name, when there is one that reads as one.
std::optional<BackupSums> ReadCheckFile(const std::filesystem::path& file);
int WriteCheckFile(const std::filesystem::path& file, const BackupSums& sums);

// How far long work has gone: bytes done of the total, in the work itself (compressing,
// expanding, copying) or in the check that reads a new file back from its disk. Called
// once a block; whoever shows it decides by the clock how often to draw.
enum class Stage { Work, Check };
using Progress = std::function<void(Stage stage, uint64_t done, uint64_t total)>;

// For tests: a function given each block of every new backup's stream before it is
// written and checked, which may change its bytes, as a compressor writing a wrong
// stream would. Installs it (an empty one removes it); returns the one before.
using StreamFault = std::function<void(uint8_t* data, size_t size)>;
StreamFault SetStreamFault(StreamFault fault);

// A status that says the disk was full (it took fewer bytes than written).
bool DiskFull(int status);

// Whether a file of bytes would fit on the disk of folder once the files of freed
// (which it replaces) are gone, as far as the disk's own figures tell. Unknown when the
// disk reports no figures (some FUSE file systems report none): only a write can tell.
enum class Room { Fits, TooSmall, Unknown };
Room RoomFor(const std::filesystem::path& folder, uint64_t bytes,
             std::initializer_list<std::filesystem::path> freed);

// The read-back of a new file found other bytes than were written.
constexpr int kReadBackDiffers = 31;  // general failure

// source compressed into dest, which is replaced as ReplaceOptions say. The stream is
// expanded as it is written (in a second thread, by the restore's own expander and rule
// for where a stream ends), and the new file is read back from its disk before it
// replaces dest: 0 only when the stream expands to exactly the bytes read from source
// and the disk gives back exactly the stream; sums are then both files'. -1 when the
// disk was full, kReadBackDiffers when a check failed, or the status. A device or FIFO
// written straight through cannot be read back; its stream is still checked.
int CompressChecked(const std::filesystem::path& source, const std::filesystem::path& dest,
                    const ReplaceOptions& options, BackupSums* sums, const Progress& progress = {});

// --- Judging a backup ------------------------------------------------------------------

// The most a stream may leave unread after its end code and still end properly: the
// rest of its end codes, a DOS copy's ^Z, a transfer program's padding to its block.
constexpr uint64_t kMaxStreamTail = 128;

enum class StreamEnd {
  Whole,     // an end code, then at most kMaxStreamTail bytes
  LongTail,  // an end code with more than that still unread: not where the file ends
  Broken,    // no end code before the data ran out, or a string no dictionary holds
};
// The one rule for every reader of backups. expanded: the expander reached an end code
// (status 0, not -1); counts: its counts; fileLength: the bytes the file holds.
StreamEnd JudgeStreamEnd(bool expanded, const CodecCounts& counts, uint64_t fileLength);

enum class BackupVerdict {
  Sound,       // agrees with the side file that belongs to it, or has none and ends whole
  Damaged,     // the side file belongs, and the backup or what it holds differs from it
  OtherCheck,  // the side file records another length: it was made for another backup
  LongTail,    // no side file belongs, and the stream stops short of the file's end
  Broken,      // no side file belongs, and the stream does not expand
};
// found: the sums of the backup and of what it expanded to (as far as it did).
BackupVerdict JudgeBackup(const BackupSums& found, StreamEnd end,
                          const std::optional<BackupSums>& side);
// A backup that a restore may use only when the user says so.
inline bool NeedsConsent(BackupVerdict v) {
  return v == BackupVerdict::OtherCheck || v == BackupVerdict::LongTail ||
         v == BackupVerdict::Broken;
}

struct BackupCheck {
  BackupSums found;
  StreamEnd end = StreamEnd::Broken;
  BackupVerdict verdict = BackupVerdict::Broken;
};

// The backup expanded to nowhere and judged against side. 0 (then check says what was
// found), or the status of a read that failed.
int CheckBackup(const std::filesystem::path& source, const std::optional<BackupSums>& side,
                BackupCheck* check, const Progress& progress = {});

// True when both names lead to one file (links followed, hard links too).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// --- Restoring ---------------------------------------------------------------------------

// A restore in two steps, so that a question may come between them: the backup
// expanded beside dest and judged, then put in place by one rename.
class PendingRestore {
 public:
  // 0 when the backup was read to its end code or to where its stream breaks (check()
  // says which; what expanded is waiting), or the status of a read or a write that
  // failed, 5 when dest is source itself: then nothing waits.
  int Expand(const std::filesystem::path& source, const std::filesystem::path& dest,
             const ReplaceOptions& options, const std::optional<BackupSums>& side,
             const Progress& progress = {});
  const BackupCheck& check() const { return check_; }
  // The file Commit replaces, links followed.
  const std::filesystem::path& target() const { return out_.target(); }
  // Pre: Expand gave 0. 0 or the status.
  int Commit() { return out_.Commit(); }

 private:
  ReplacingFile out_;
  BackupCheck check_;
};

// The backup expanded into dest, replaced only when the verdict is Sound, with expected
// as the side file (-1 otherwise, dest left as it was). got: what was found.
int ExpandChecked(const std::filesystem::path& source, const std::filesystem::path& dest,
                  const ReplaceOptions& options, const std::optional<BackupSums>& expected,
                  BackupCheck* got = nullptr, const Progress& progress = {});

// The file a restore replaces, kept beside it under another name until the next
// restore: a second name for the same file where the file system has hard links
// (nothing is written), a copy read back where it has none. Nothing is renamed until
// Keep; a keep not made final goes with this object.
class KeptFile {
 public:
  KeptFile() = default;
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;
  ~KeptFile();
  // Pre: before the restore changes anything. file: the file to be kept (links
  // followed); nothing to keep when there is none. 0, -1 when the disk cannot hold the
  // copy, or the status.
  int Prepare(const std::filesystem::path& file, const char* keepName);
  // The kept file under its name, in place of the one kept before. 0 or the status.
  int Keep();
  // Where the file is kept (empty when there was nothing to keep).
  const std::filesystem::path& name() const { return keep_; }

 private:
  int Make(const std::filesystem::path& file, const char* keepName);
  void Drop();
  std::filesystem::path keep_, linked_;  // linked_: the second name, not yet final
  int lockFd_ = -1;                      // holds linked_'s lock, so a sweep leaves it
  int pending_ = -1;                     // linked_'s slot among the files a signal removes
  ReplacingFile copy_;
  bool copied_ = false;
};

// source copied over target (as CopyFile does) and the copy read back from the disk
// before it replaces target: 0 only when the copy has source's checksum, then in sums.
// -1 when the disk was full or the source changed, kReadBackDiffers, or the status.
int CopyChecked(const std::filesystem::path& source, const std::filesystem::path& target,
                Sums* sums = nullptr, const Progress& progress = {});

// A new backup made first in a hidden temporary file beside keepAs (on the local disk),
// and copied from there onto a drive; the temporary stays until the copy on the drive
// has been read back and checked. Dropped with the object unless kept: a kill meanwhile
// leaves only a temporary that the start-up sweep removes.
class StagedBackup {
 public:
  // source compressed into the temporary and flushed, its stream expanded as it is
  // written (as CompressChecked does). 0, kReadBackDiffers when the stream does not
  // expand to source, or the status (-1 when full); localFailed() then tells whether
  // the temporary's own disk failed, not the source.
  int Compress(const std::filesystem::path& source, const std::filesystem::path& keepAs,
               const ReplaceOptions& options, const Progress& progress = {});
  bool localFailed() const { return localFailed_; }
  // Pre: Compress gave 0. The backup copied over target, which it replaces only once
  // the copy, read back from target's disk, is exactly the stream that was checked.
  // 0, -1 when the disk was full, kReadBackDiffers, or the status.
  int CopyTo(const std::filesystem::path& target, const ReplaceOptions& options,
             const Progress& progress = {});
  // Pre: Compress gave 0. The temporary takes the name keepAs. 0 or the status.
  int Keep();
  const BackupSums& sums() const { return sums_; }

 private:
  ReplacingFile file_;
  BackupSums sums_;
  bool localFailed_ = false;
  bool streamChecked_ = false;  // else the copy's read-back expands it
};

}  // namespace karv
