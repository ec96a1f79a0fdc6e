/*
 * Lists the versions kept of a folder's files and puts one of them back. ListHistory compares
 * neighbours in the list from ListVersions, so it needs the versions of a file side by side,
 * newest first. UndoFile picks a version, locks the file and replaces its bytes through
 * VersionHistory, which can keep what was there before. The two Run functions check the arguments,
 * print the result and return the exit status: 0 for done, 1 for refused or failed, 64 for wrong
 * usage.
 */
#include "tools/karv/history_command.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "common/files/file_lock.h"
#include "common/files/fileops.h"
#include "common/files/history.h"
#include "common/files/replacing_file.h"
#include "platform/status.h"
#include "common/files/whole_file.h"
#include "common/suite/names.h"
#include "platform/text/dos_lines.h"
#include "platform/text/text.h"
#include "platform/real/real_devices.h"

namespace karv {

namespace fs = std::filesystem;

namespace {

// Record sizes in bytes, by which ChangeBetween cuts a file into the units it counts.
constexpr size_t kTaxRecord = 106, kInventoryRecord = 44, kPackingRecord = 48;

// Records of a fixed size that differ, a record missing on one side counting as one.
size_t RecordsDiffering(std::string_view a, std::string_view b, size_t size) {
  // Rounds up, so a partial record at the end counts as one: 100 and 88 bytes in records of 44
  // give (100 + 43) / 44 = 3 records, the third being 12 bytes against nothing.
  const size_t n = (std::max(a.size(), b.size()) + size - 1) / size;
  size_t differ = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t at = i * size;
    // The test is needed because substr throws when its start lies beyond the end of the text.
    const std::string_view x = at < a.size() ? a.substr(at, size) : "";
    const std::string_view y = at < b.size() ? b.substr(at, size) : "";
    if (x != y) ++differ;
  }
  return differ;
}

// Lines are compared by position, so one line inserted near the top can make those after it count
// as differing too. Lines that only the longer text has count as well.
size_t LinesDiffering(std::string_view a, std::string_view b) {
  const auto x = DosTextLines(a), y = DosTextLines(b);
  size_t differ = 0;
  for (size_t i = 0; i < std::max(x.size(), y.size()); ++i)
    if (i >= x.size() || i >= y.size() || x[i] != y[i]) ++differ;
  return differ;
}

std::string Counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// For a four-digit year the text is 19 characters, the width of the SAVED column.
std::string Shown(const DateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

// The version VERSION names among a file's versions (newest first).
std::optional<Version> Pick(const std::vector<Version>& versions, const std::string& version) {
  // An empty version means the newest. Otherwise an exact stamp wins over a number, and a number
  // counts from the newest: "1" is versions[0], "2" is versions[1].
  if (versions.empty()) return std::nullopt;
  if (version.empty()) return versions.front();
  for (const Version& v : versions)
    if (v.stamp == version) return v;
  // At most three digits keep std::stoul within its range; "0" or a number beyond the list finds
  // nothing.
  if (version.size() <= 3 && std::all_of(version.begin(), version.end(), ::isdigit)) {
    const size_t n = std::stoul(version);
    if (n >= 1 && n <= versions.size()) return versions[n - 1];
  }
  return std::nullopt;
}

}  // namespace

std::string ChangeBetween(const std::string& dosName, const std::string& older,
                          const std::string& newer) {
  if (older == newer) return "same";
  // The name is compared in upper case, so march.pkl is counted in records just as MARCH.PKL is. A
  // name of no known kind only gets "changed".
  const std::string name = UpperAscii(dosName);
  if (name == kSettingsFile)
    return Counted(LinesDiffering(older, newer), "line differs", "lines differ");
  if (name == kTaxCodeFile)
    return Counted(RecordsDiffering(older, newer, kTaxRecord), "code differs", "codes differ");
  if (name == kInventoryFile)
    return Counted(RecordsDiffering(older, newer, kInventoryRecord), "entry differs",
                   "entries differ");
  if (name.ends_with(".PKL"))
    return Counted(RecordsDiffering(older, newer, kPackingRecord), "line differs", "lines differ");
  return "changed";
}

bool ListHistory(const fs::path& folder, FILE* out) {
  const std::vector<Version> versions = ListVersions(folder);
  // Nothing has been printed yet, so the caller can give its own message instead of an empty
  // table.
  if (versions.empty()) return false;
  std::fprintf(out, "Versions kept in %s (newest first; each against what replaced it):\n",
               (folder / kHistoryFolder).c_str());
  std::fprintf(out, "%-12s %-19s  %-17s %10s  %s\n", "FILE", "SAVED", "VERSION", "BYTES",
               "CHANGED");
  for (size_t i = 0; i < versions.size(); ++i) {
    const Version& v = versions[i];
    // The first row of each file's group. With versions 3, 2 and 1 of a file, 3 is compared with
    // the file as it is now, 2 with 3, and 1 with 2.
    const bool newest = i == 0 || versions[i - 1].file != v.file;
    std::string change;
    const std::optional<std::string> bytes = ReadWholeFile(v.path);
    if (newest) {
      const fs::path now = OnDiskName(folder / v.file);
      const std::optional<std::string> current = ReadWholeFile(now);
      // Only a file that is really absent is called deleted; one that exists but cannot be read
      // leaves the column empty.
      if (!current && !fs::exists(now))
        change = "then deleted";
      else if (bytes && current)
        change = ChangeBetween(v.file, *bytes, *current) + " from the file now";
    } else if (const auto newer = ReadWholeFile(versions[i - 1].path); bytes && newer) {
      change = ChangeBetween(v.file, *bytes, *newer);
    }
    std::fprintf(out, "%-12s %-19s  %-17s %10llu  %s\n", v.file.c_str(), Shown(v.time).c_str(),
                 v.stamp.c_str(), static_cast<unsigned long long>(v.size), change.c_str());
  }
  return true;
}

UndoResult UndoFile(const fs::path& file, const std::string& version, Clock& clock) {
  // A bare file name has an empty parent path, which stands for the current folder.
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const std::string dos = file.filename().string();
  const std::vector<Version> versions = VersionsOf(folder, dos);
  if (versions.empty())
    return {1, dos + ": no versions kept in " + (folder / kHistoryFolder).string()};
  const std::optional<Version> picked = Pick(versions, version);
  if (!picked) return {1, dos + ": no version \"" + version + "\" (see karv history)"};
  // Read before the lock is taken and anything is written, so an unreadable version leaves the
  // file as it is.
  const std::optional<std::string> bytes = ReadWholeFile(picked->path);
  if (!bytes) return {1, picked->path.string() + ": cannot be read"};

  // The file of exactly that name (march.pkl beside MARCH.PKL), else the DOS rule; a
  // file that is gone comes back under the name its version was saved by.
  std::error_code ec;
  // symlink_status does not follow links, so a link of exactly that name counts as present even
  // when it leads nowhere.
  const fs::path exact = folder / dos;
  const fs::path target = fs::symlink_status(exact, ec).type() != fs::file_type::not_found
                              ? exact
                              : OnDiskName(folder / picked->file);
  // Taken before the current bytes are read, so that the comparison and the replacement both come
  // under it. Only Held stops the undo; any other result lets it go on.
  FileLock lock;
  if (lock.Take(target, "KARV UNDO") == FileLock::Result::Held) {
    const std::string holder = lock.Holder().empty() ? "another program" : lock.Holder();
    return {1, dos + ": in use by " + holder + ": not put back"};
  }
  // Equal bytes end here with status 0, without a needless replacement.
  if (const auto current = ReadWholeFile(target); current && *current == *bytes)
    return {0, dos + " already holds the version of " + Shown(picked->time)};
  VersionHistory history(clock, std::nullopt, folder);
  if (int st = ReplaceFileBytes(target, *bytes, history.Options(dos)))
    return {1, dos + ": not put back: " + status::Text(st)};
  std::string report = dos + " put back to the version of " + Shown(picked->time);
  // Cuts the file name and the one character after it off the kept name; this relies on LastKept
  // beginning with the name passed to Options.
  if (!history.LastKept().empty())
    report += "; what it replaced is kept as " + history.LastKept().substr(dos.size() + 1);
  // The file is already put back at this point, so trouble with the history is added to the report
  // and the status stays 0.
  if (const std::string problem = history.TakeProblem(); !problem.empty()) report += "; " + problem;
  return {0, report};
}

int RunHistoryCommand(const std::vector<std::string>& args) {
  if (args.size() > 1) {
    std::fputs("usage: karv history [FOLDER]\n", stderr);
    return 64;
  }
  const fs::path folder = args.empty() ? fs::path(".") : fs::path(args[0]);
  std::error_code ec;
  // With an error code given, a path that cannot be examined yields false instead of throwing, and
  // gets the same message as a missing folder.
  if (!fs::is_directory(folder, ec)) {
    std::fprintf(stderr, "karv: %s: no such folder\n", folder.c_str());
    return 1;
  }
  if (!ListHistory(folder, stdout))
    std::printf("No versions kept in %s\n", (folder / kHistoryFolder).c_str());
  return 0;
}

int RunUndoCommand(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    std::fputs("usage: karv undo FILE [VERSION]\n", stderr);
    return 64;
  }
  const std::unique_ptr<Clock> clock = MakeClock();
  // A VERSION left out is passed as empty text, which Pick takes as the newest.
  const UndoResult result = UndoFile(args[0], args.size() == 2 ? args[1] : "", *clock);
  std::fprintf(result.status == 0 ? stdout : stderr, "karv: %s\n", result.report.c_str());
  return result.status;
}

}  // namespace karv
