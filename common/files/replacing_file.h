// A file replaced whole: written beside its final name, flushed, and renamed over it,
// so that the final name holds the old file or the new one and never half of either.
//
// The replace keeps what stands at the name: a symbolic link is followed and its
// target replaced (the temporary file goes in the target's folder), unless it leads
// out of the business folder (folder_entry.h: refused with status::LinkOutside). Every
// step (the look, the temporary, the rename) works inside a descriptor of the target's
// folder, so a link put in between leads nowhere else; the target's mode
// is kept, and its owner where this process may set it; a name that the user may not
// write is refused. A directory is never replaced. Where the file system keeps no
// modes or owners (FAT, exFAT, NTFS, network shares) and refuses those steps, they are
// skipped; every data step (write, flush, rename, the folder's flush) is still checked. A device or
// a FIFO is refused, or, where writing into it is the job, written straight through.
//
// The hard links of a file are not kept: the rename gives the name a new file, and the
// other names keep the old one.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace karv {

enum class NonRegular { Refuse, WriteThrough };

struct ReplaceOptions {
  NonRegular nonRegular = NonRegular::Refuse;
  // A new file (nothing of that name yet) takes this file's mode; empty: 0666 less the
  // umask, as a file created afresh.
  std::filesystem::path modeFrom;
  // Called once the new file is flushed, just before it is renamed over the old one,
  // with the file it replaces (links followed) and the new file: where the old bytes
  // are kept (see history.h). Not called when writing through.
  std::function<void(const std::filesystem::path& old, const std::filesystem::path& replacement)>
      beforeReplace;
};

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();  // an unfinished replace is dropped: the temporary file goes

  // 0 or the status: 3 for an empty name or a missing folder, 5 for a directory, a
  // device or FIFO that is refused, or a file that may not be written, -3 for a link
  // that leads out of the business folder.
  int Open(const std::filesystem::path& name, const ReplaceOptions& options = {});
  // All bytes or a status: -1 when the disk took fewer (full).
  int Write(const void* data, size_t size);
  int WriteAt(const void* data, size_t size, off_t offset);
  // Copies bytes from..end of another open file to the same offsets here, leaving its
  // holes as holes: a sparse file stays sparse. The file's length becomes end.
  int CopyRange(int fromFd, off_t from, off_t end);

  // Flushes the new bytes to disk; nothing is renamed yet. 0 or the status.
  int Finish();
  // Pre: Finish gave 0. Renames over the target and flushes the folder. 0 or the status.
  int Publish();
  // Finish, then Publish.
  int Commit();
  // Drops the new file: the temporary file is removed, the target left as it was.
  void Drop();

  // The descriptor written to (-1 when nothing is open).
  int fd() const { return fd_; }
  // Pre: Finish gave 0. A new descriptor for reading the new bytes back before Publish,
  // opened by the temporary's name and checked to be the file written; the caller
  // closes it. -1 when writing through or when the file cannot be opened so.
  int OpenReadBack() const;
  bool writingThrough() const { return through_; }
  // The file that Publish replaces, links followed.
  const std::filesystem::path& target() const { return target_; }

 private:
  int OpenNonRegular(const struct stat& seen, const ReplaceOptions& options);
  int OpenTemporary(const struct stat* old, mode_t mode);
  int fd_ = -1;
  int dirFd_ = -1;               // the target's folder: every step goes through it
  std::string name_, tempName_;  // the target's and the temporary's names in it
  int lockFd_ = -1;              // holds the temporary's lock, so a sweep leaves it alone
  int pending_ = -1;             // its slot among the pending files a signal removes
  bool through_ = false;
  bool finished_ = false;
  std::function<void(const std::filesystem::path&, const std::filesystem::path&)> beforeReplace_;
  std::filesystem::path temp_, target_;
};

// Replaces the file with exactly these bytes. 0 or a status number (-1: the disk took
// fewer bytes than written, for example when full).
int ReplaceFileBytes(const std::filesystem::path& file, std::string_view bytes,
                     const ReplaceOptions& options = {});

// The file a name stands for once its symbolic links are followed (relative links from
// the link's folder); the name itself when it is no link. Nothing for a loop of links.
std::optional<std::filesystem::path> FollowLinks(const std::filesystem::path& name);

// The name of a temporary file beside final: ".NAME.<12 hex digits>.tmp".
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& final, uint64_t salt);
// True for a name of that form (just the file name, no folder).
bool IsTemporaryName(std::string_view name);

// Removes the temporary files that writers in the folder left behind when they were
// killed: only names of that form, only regular files, and only those whose writer's
// lock can be taken (a writer at work, here or on another machine, holds it). Returns
// how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace karv
