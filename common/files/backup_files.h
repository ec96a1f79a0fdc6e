// Backups that can be trusted: DATA.FIL compressed into DATA.BAK (the codec of lzw.h,
// the format unchanged) with CRC-32 checksums taken on the way, every new backup read
// back from the disk and expanded to nowhere before it replaces anything, and the
// checksums kept in a small side file beside it, DATA.CHK:
//
//   KARV BACKUP CHECK 1
//   DATA.BAK <length> <CRC-32, 8 hex digits>
//   DATA.FIL <length> <CRC-32, 8 hex digits>
//
// (lines ended by CR LF). A side file belongs to a DATA.BAK when its first checksum is
// that DATA.BAK's; one that does not (a backup made elsewhere, by an older program or
// by karvlzw) is ignored, and such a backup is trusted only as far as it expands.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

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

// source compressed into dest, which is replaced as ReplaceOptions say. The new file is
// read back and expanded to nowhere before it replaces dest: 0 only when it expands to
// exactly the bytes read from source; sums are then both files'. -1 when the disk was
// full, kReadBackDiffers when the read-back failed, or the status. A device or FIFO
// written straight through cannot be read back.
int CompressChecked(const std::filesystem::path& source, const std::filesystem::path& dest,
                    const ReplaceOptions& options, BackupSums* sums, const Progress& progress = {});

// The backup expanded to nowhere: its sums and those of what it holds. 0, -1 for a
// damaged stream, or the status.
int CheckBackup(const std::filesystem::path& source, BackupSums* sums,
                const Progress& progress = {});

// The backup expanded into dest, replaced only when the expansion is whole and, when
// expected is given and belongs to this backup, has exactly the expected checksum
// (-1 otherwise, dest left as it was). got: the sums found.
int ExpandChecked(const std::filesystem::path& source, const std::filesystem::path& dest,
                  const ReplaceOptions& options, const std::optional<BackupSums>& expected,
                  BackupSums* got = nullptr, const Progress& progress = {});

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
  // source compressed into the temporary and flushed. 0 or the status (-1 when full);
  // localFailed() then tells whether the temporary's own disk failed, not the source.
  int Compress(const std::filesystem::path& source, const std::filesystem::path& keepAs,
               const ReplaceOptions& options, const Progress& progress = {});
  bool localFailed() const { return localFailed_; }
  // Pre: Compress gave 0. The backup copied over target, which it replaces only once
  // the copy, read back from target's disk, expands to exactly what source held.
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
};

}  // namespace karv
