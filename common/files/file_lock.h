// Advisory locks between copies of the suite's programs working on one folder (two
// terminals, or two workstations on a shared folder). A program locks a file only while
// it holds that file in memory to write it back; a program that only reads locks nothing.
//
// The lock lives on a hidden file beside the data file (".ZMR.CNF.LCK" for ZMR.CNF, in
// the folder of a link's target), never on the data file itself, which a save replaces
// with a new file. The holder writes its name into it, so a second copy can say who
// holds the file. Released by Release and by the destructor, which remove the lock
// file, and by the start of another program (the descriptor is closed on exec; a lock
// file left then, or by a kill, is taken over by the next holder), so the next program
// of a hand-over takes its own.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace karv {

class FileLock {
 public:
  enum class Result {
    Taken,   // this program holds the file now
    Held,    // another copy holds it: Holder() says which
    NoLock,  // no lock could be made here (a read-only folder, no locks on this file
             // system): nothing to wait for
  };

  FileLock() = default;
  FileLock(FileLock&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)),
        path_(std::move(other.path_)),
        holder_(std::move(other.holder_)) {}
  FileLock& operator=(FileLock&& other) noexcept {
    if (this != &other) {
      Release();
      fd_ = std::exchange(other.fd_, -1);
      path_ = std::move(other.path_);
      holder_ = std::move(other.holder_);
    }
    return *this;
  }
  ~FileLock() { Release(); }

  // Tries once, without waiting. program is shown to a second copy ("CNFZMR20.EXE").
  Result Take(const std::filesystem::path& file, std::string_view program);
  void Release();
  bool held() const { return fd_ >= 0; }
  // After Held: what the holder wrote ("CNFZMR20.EXE ON host"), or empty.
  const std::string& Holder() const { return holder_; }

  // The lock file of a data file (whatever the case of the data file's name on disk).
  static std::filesystem::path LockFileOf(const std::filesystem::path& file);
  Result TakeLockFile(const std::filesystem::path& lockFile, std::string_view program);

 private:
  int fd_ = -1;
  std::filesystem::path path_;  // the lock file held
  std::string holder_;
};

// What writers and lock holders that were killed left in the folder: temporary files of
// ReplacingFile and lock files, each removed only when no one holds its lock (a live
// writer or holder, here or on another machine, is never disturbed). Returns how many
// were removed.
int SweepStaleFiles(const std::filesystem::path& folder);

// A file a program holds in memory to write back: its lock, and why it may not be
// written now (it could not be read, or another copy holds it); empty when it may.
struct HeldFile {
  FileLock lock;
  std::string problem;
  bool inUse = false;  // the problem is that another copy holds the file
  bool writable() const { return problem.empty(); }
};

}  // namespace karv
