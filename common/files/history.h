// The versions of the suite's files that saves replaced, so that a save made by mistake
// can be undone. Before ZMR.CNF, MORETAX.DAT, INVNTORY.DAT or a *.PKL is replaced or
// deleted, its present bytes are kept in the business folder's hidden folder
// ".karv-history" (the directory screens list no name that starts with a dot), as
//
//   ZMR.CNF~20270102-093012      the file's name, then the local time of the save
//   ZMR.CNF~20270102-093012-2    a second save within the same second
//
// taken by a hard link where the file system has them (the replace gives the name a new
// file, so the old one is kept without writing its data again) and by a copy where it
// has none (FAT). The files the DOS suite reads are never changed by this.
//
// Bounded after each save: at most `versionsPerFile` versions of each file, versions
// older than `days` days pruned but for the newest `keptRecent`, and at most
// `totalBytes` in all (the oldest go first; the newest version of each file stays).
// Keeping a version never fails a save: the first failure is kept, with its reason,
// for the program to tell once.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/files/replacing_file.h"
#include "platform/devices.h"

namespace karv {

constexpr const char* kHistoryFolder = ".karv-history";

struct HistoryLimits {
  bool keep = true;
  int versionsPerFile = 20;
  int days = 90;
  int keptRecent = 5;
  uint64_t totalBytes = uint64_t{64} << 20;
};

// The user's settings (history, history_versions, history_days, history_keep,
// history_size): the defaults above where a setting is missing or not a number.
HistoryLimits HistoryLimitsFromSettings();

struct Version {
  std::string file;   // the name it was saved under: "ZMR.CNF", "march.pkl"
  std::string stamp;  // "20270102-093012" or "20270102-093012-2"
  DateTime time;      // the stamp's time
  uint64_t size = 0;
  std::filesystem::path path;  // the version's file
};

// Parses a version's file name; nothing for a name of another form.
std::optional<Version> ParseVersionName(const std::string& name);
// The stamp of a save at that time, the n-th of its second (n from 1).
std::string VersionStamp(const DateTime& time, int n);

// The versions kept in the business folder, newest first within each file, files in
// name order. Empty when there is no history folder.
// sizes, when given, holds the sizes of versions already seen (a version never changes
// once kept): those are not asked of the disk again.
std::vector<Version> ListVersions(const std::filesystem::path& businessFolder,
                                  std::map<std::string, uint64_t>* sizes = nullptr);
// Of one file, newest first: those kept under exactly that name, else those under the
// same name in any case.
std::vector<Version> VersionsOf(const std::filesystem::path& businessFolder,
                                const std::string& file);

// Removes what the limits do not keep; returns how many versions were removed.
int PruneVersions(const std::filesystem::path& businessFolder, const HistoryLimits& limits,
                  const DateTime& now);

class VersionHistory {
 public:
  // Without limits, the user's settings are read at the first version kept.
  explicit VersionHistory(Clock& clock, std::optional<HistoryLimits> limits = std::nullopt,
                          std::filesystem::path businessFolder = ".");

  // Keeps the present bytes of file (a suite file of the business folder, or the file
  // its link leads to) under its DOS name (file's own name when empty) before it is
  // replaced by replacement (the new file, not yet renamed) or, with no replacement,
  // deleted. Nothing is kept when there is no such file, when the replacement holds the
  // same bytes, or when the newest version already does.
  void Keep(const std::filesystem::path& file, const std::filesystem::path& replacement = {},
            const std::string& dosName = {});
  // Options for a replacing write of the suite file dosName that keeps what it
  // replaces.
  ReplaceOptions Options(const std::string& dosName, ReplaceOptions options = {});

  // The first failure to keep a version not yet told ("VERSION OF ZMR.CNF NOT KEPT -
  // DISK FULL"), once; empty when there is none or it was told.
  std::string TakeProblem();
  // The last version kept by this history (empty before any).
  const std::string& LastKept() const { return lastKept_; }

 private:
  void Failed(const std::string& file, int status);
  Clock* clock_;
  std::optional<HistoryLimits> limits_;
  std::filesystem::path folder_;
  std::string problem_, lastKept_;
  std::map<std::string, uint64_t> sizes_;  // of the versions this history has seen
  bool told_ = false;
};

// Deletes a suite file, keeping its version first when history is given. 0 or the
// status (2 when there was no such file).
int DeleteKeepingVersion(const std::filesystem::path& file, VersionHistory* history);

}  // namespace karv
