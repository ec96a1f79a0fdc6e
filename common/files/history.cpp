/*
 * Keeps the old contents of a file in a history folder just before a save replaces it or a delete
 * removes it. VersionHistory::Keep drops cases with nothing new to keep, links or copies the old
 * file under its name, a tilde and a time stamp, and then prunes by the limits. The file names are
 * the only index: ListVersions parses them back, and its order, newest first within each file, is
 * what pruning relies on. Keep returns no status, so a failure does not stop the save; the first
 * one waits in the object until TakeProblem hands it out.
 */
#include "common/files/history.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <map>

#include "common/files/fileops.h"
#include "common/files/whole_file.h"
#include "platform/files/system_calls.h"
#include "platform/machine_settings.h"
#include "platform/status.h"
#include "platform/text/text.h"

namespace karv {

namespace fs = std::filesystem;

namespace {

// Files of the suite are small; one far larger is kept without comparing its bytes.
constexpr uint64_t kCompareLimit = uint64_t{16} << 20;

// Reads fixed-width digits, or gives -1 at the first other character. The text must reach at least
// from + width; ParseVersionName checks the length before calling.
int Number(std::string_view text, int from, int width) {
  int v = 0;
  for (int i = from; i < from + width; ++i) {
    const char c = text[static_cast<size_t>(i)];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DayNumber(int y, int m, int d) {
  // January and February count as the end of the year before, which puts the leap day last and
  // keeps the month formula regular. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and
  // doe 135080; 4 * 146097 + 135080 is 719468, so the result is 0.
  y -= m <= 2;
  // Taking 399 off a negative year makes the division round down instead of toward zero, so yoe
  // stays within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Counts the clock's fields as they stand, with no time zone, so the result is good for comparing
// two such times and not as a system time.
int64_t Seconds(const DateTime& t) {
  return DayNumber(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

int IntSetting(const char* key, int fallback) {
  const std::string text = MachineSetting(key);
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The entire text must be a number that is not negative. An empty setting, -1 or 10x gives the
  // fallback instead of a half-read value.
  return ec == std::errc() && end == text.data() + text.size() && v >= 0 ? v : fallback;
}

// The whole of a file the save has already found (the file it replaces, the new file,
// a version): read by its path as it stands, no link followed.
std::optional<std::string> Contents(const fs::path& file, const struct stat& st) {
  const int fd = sys::Open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = sys::Read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  sys::Close(fd);
  // A file that shrank or failed while being read gives nothing, so a partial text is never
  // compared as if it were whole.
  if (got != bytes.size()) return std::nullopt;
  return bytes;
}

// False means different or not known. Keep skips a version only on true, so a doubtful comparison
// leads to one version too many, not to a lost one.
bool SameBytes(const fs::path& a, const fs::path& b) {
  struct stat sa {
  }, sb{};
  if (sys::LStat(a.c_str(), &sa) != 0 || sys::LStat(b.c_str(), &sb) != 0) return false;
  if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;  // one file, two names
  // Different sizes settle it without reading. A file of exactly 16 MiB is still compared; one
  // byte more and it counts as different.
  if (sa.st_size != sb.st_size || static_cast<uint64_t>(sa.st_size) > kCompareLimit) return false;
  const auto x = Contents(a, sa), y = Contents(b, sb);
  return x && y && *x == *y;
}

// The history folder, made when missing. Refused when it is not a folder inside the
// business folder (a link leading out of it).
int HistoryFolder(const fs::path& business, fs::path& folder) {
  folder = business / kHistoryFolder;
  struct stat st {};
  if (sys::LStat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) return status::FromErrno(errno, folder.c_str());
    // EEXIST is fine: another program made the folder between the check and this call.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
      return status::FromErrno(errno, folder.c_str());
    return status::Ok;
  }
  if (S_ISDIR(st.st_mode)) return status::Ok;
  if (!S_ISLNK(st.st_mode)) return status::AccessDenied;
  std::error_code ec;
  const fs::path inside = fs::canonical(business, ec);
  const fs::path to = fs::canonical(folder, ec);
  if (ec || !fs::is_directory(to, ec)) return status::AccessDenied;
  const auto rel = to.lexically_relative(inside);
  // With both paths resolved, a folder inside gives a relative path such as OLD, while one outside
  // starts with two dots and is refused.
  if (rel.empty() || *rel.begin() == "..") return status::AccessDenied;
  return status::Ok;
}

// The old file kept under name: a hard link, or a copy where links are refused.
int KeepAs(const fs::path& old, const fs::path& name) {
  // The link shares the old file's data, so this relies on a save putting a new file under the
  // name. Writing into the old file in place would change the kept version too.
  if (sys::Link(old.c_str(), name.c_str()) == 0) return status::Ok;
  const int err = errno;
  if (err == EEXIST) return status::AccessDenied;  // taken meanwhile: the caller tries on
  if (!sys::LinkUnsupported(err)) return status::FromErrno(err, name.c_str());
  const std::optional<std::string> bytes = ReadWholeFile(old);
  if (!bytes) return status::GeneralFailure;
  struct stat st {};
  // Replacing would overwrite a version already kept under this name, so a taken name is reported
  // the same way as by the link above.
  if (sys::LStat(name.c_str(), &st) == 0) return status::AccessDenied;
  return ReplaceFileBytes(name, *bytes);
}

}  // namespace

HistoryLimits HistoryLimitsFromSettings() {
  HistoryLimits limits;
  const std::string on = UpperAscii(MachineSetting("history"));
  // Just these three words, in any case, turn keeping off; other text leaves the default standing.
  if (on == "OFF" || on == "NO" || on == "0") limits.keep = false;
  limits.versionsPerFile = IntSetting("history_versions", limits.versionsPerFile);
  limits.days = IntSetting("history_days", limits.days);
  limits.keptRecent = IntSetting("history_keep", limits.keptRecent);
  if (auto size = ByteSizeSetting(MachineSetting("history_size"))) limits.totalBytes = *size;
  return limits;
}

// The stamp is 8 digits, a dash and 6 digits, 15 characters in all. The first version of a second
// has no suffix; the next ones end in -2, -3 and so on. ParseVersionName depends on these
// positions.
std::string VersionStamp(const DateTime& t, int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  std::string stamp = buf;
  if (n > 1) stamp += "-" + std::to_string(n);
  return stamp;
}

std::optional<Version> ParseVersionName(const std::string& name) {
  // The last tilde is the divider, so a file whose own name holds one, such as A~1.CNF, is still
  // split correctly.
  const size_t tilde = name.rfind('~');
  if (tilde == std::string::npos || tilde == 0) return std::nullopt;
  const std::string stamp = name.substr(tilde + 1);
  // At least 15 characters are needed before the digit fields below may be read.
  if (stamp.size() < 15 || stamp[8] != '-') return std::nullopt;
  Version v;
  v.file = name.substr(0, tilde);
  v.stamp = stamp;
  v.time.year = Number(stamp, 0, 4);
  v.time.month = Number(stamp, 4, 2);
  v.time.day = Number(stamp, 6, 2);
  v.time.hour = Number(stamp, 9, 2);
  v.time.minute = Number(stamp, 11, 2);
  v.time.second = Number(stamp, 13, 2);
  if (v.time.year < 0 || v.time.month < 1 || v.time.month > 12 || v.time.day < 1 ||
      v.time.day > 31 || v.time.hour < 0 || v.time.minute < 0 || v.time.second < 0)
    return std::nullopt;
  if (stamp.size() > 15) {
    if (stamp[15] != '-' || stamp.size() == 16) return std::nullopt;
    int n = 0;
    const auto [end, ec] = std::from_chars(stamp.data() + 16, stamp.data() + stamp.size(), n);
    // A suffix below 2 is refused, since the first version is written without one. The check that
    // it fits an int also lets SequenceOf convert it without failing.
    if (ec != std::errc() || end != stamp.data() + stamp.size() || n < 2) return std::nullopt;
  }
  return v;
}

namespace {

// Pre: the stamp passed ParseVersionName, so the digits start at 16, after the second dash.
// Comparing numbers puts -10 after -9, which comparing text would not.
int SequenceOf(const Version& v) {
  return v.stamp.size() > 16 ? std::stoi(v.stamp.substr(16)) : 1;
}

bool Newer(const Version& a, const Version& b) {
  const int64_t ta = Seconds(a.time), tb = Seconds(b.time);
  if (ta != tb) return ta > tb;
  return SequenceOf(a) > SequenceOf(b);
}

}  // namespace

namespace {

// Groups the versions by file and puts the newest of each first. Keep takes the first match as the
// newest, and PruneListed ranks by position.
void SortVersions(std::vector<Version>& versions) {
  std::sort(versions.begin(), versions.end(), [](const Version& a, const Version& b) {
    return a.file != b.file ? a.file < b.file : Newer(a, b);
  });
}

}  // namespace

std::vector<Version> ListVersions(const fs::path& business,
                                  std::map<std::string, uint64_t>* sizes) {
  std::vector<Version> versions;
  const fs::path folder = business / kHistoryFolder;
  // One descriptor for the folder: each size is read beside it, not by a path again.
  const int fd = sys::Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return versions;
  // On success the stream owns the descriptor and closedir closes it; only on failure must it be
  // closed here. Until then fd still serves the size lookups.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    sys::Close(fd);
    return versions;
  }
  bool leftovers = false;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    leftovers = leftovers || IsTemporaryName(name);
    if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
    std::optional<Version> v = ParseVersionName(name);
    if (!v) continue;
    // A remembered size is used only when the folder itself says the entry is a regular file. Some
    // file systems do not report the type, and those entries are examined each time.
    const bool seen = sizes && e->d_type == DT_REG && sizes->count(name) != 0;
    if (seen) {
      v->size = sizes->at(name);
    } else {
      struct stat st {};
      if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
      v->size = static_cast<uint64_t>(st.st_size);
      if (sizes) (*sizes)[name] = v->size;
    }
    v->path = folder / name;
    versions.push_back(std::move(*v));
  }
  ::closedir(dir);
  // What a copy killed half-way left behind.
  if (leftovers) RemoveStaleTemporaries(folder);
  SortVersions(versions);
  return versions;
}

std::vector<Version> VersionsOf(const fs::path& business, const std::string& file) {
  // The name as it was saved; else, as DOS names go, the same name in any case.
  const std::string name = fs::path(file).filename().string(), dos = UpperAscii(name);
  std::vector<Version> exact, anyCase;
  for (Version& v : ListVersions(business)) {
    // Copied, not moved, because the next line may still need the same version.
    if (v.file == name) exact.push_back(v);
    if (UpperAscii(v.file) == dos) anyCase.push_back(std::move(v));
  }
  if (!exact.empty()) return exact;
  // The list holds one run for each spelling of the name, so it is sorted again into a single
  // order, newest first.
  std::stable_sort(anyCase.begin(), anyCase.end(), Newer);
  return anyCase;
}

namespace {

// Pre: all is ListVersions' order. Removes what the limits do not keep.
int PruneListed(const fs::path& business, const std::vector<Version>& all,
                const HistoryLimits& limits, const DateTime& now) {
  std::vector<bool> gone(all.size(), false);
  std::map<std::string, int> rank;  // how many newer versions of the file came before
  const int64_t oldest = Seconds(now) - int64_t{limits.days} * 86400;
  for (size_t i = 0; i < all.size(); ++i) {
    // The newest version of a file has rank 0. With versionsPerFile at 3, ranks 0 to 2 pass and
    // rank 3 goes; with keptRecent at 2, ranks 0 and 1 stay however old they are.
    const int r = rank[all[i].file]++;
    if (r >= limits.versionsPerFile) gone[i] = true;
    if (r >= limits.keptRecent && Seconds(all[i].time) < oldest) gone[i] = true;
  }
  uint64_t total = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (!gone[i]) total += all[i].size;
  if (total > limits.totalBytes) {
    // Oldest first, each file's newest version kept.
    std::vector<size_t> order;
    // A version is a candidate only when the entry before it belongs to the same file, which
    // leaves out each file's newest. The total may therefore stay above the limit.
    for (size_t i = 0; i < all.size(); ++i)
      if (!gone[i] && (i > 0 && all[i - 1].file == all[i].file)) order.push_back(i);
    // Newer is called with its arguments swapped to get the oldest first, across all files
    // together.
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return Newer(all[b], all[a]); });
    for (size_t i : order) {
      // With a limit of 100 and a total of 130, removing 20 leaves 110, removing another 20 leaves
      // 90, and the loop stops there.
      if (total <= limits.totalBytes) break;
      gone[i] = true;
      total -= all[i].size;
    }
  }
  int removed = 0;
  // Only files really removed are counted; one that cannot be removed does not hold up the others.
  for (size_t i = 0; i < all.size(); ++i)
    if (gone[i] && sys::Unlink(all[i].path.c_str()) == 0) ++removed;
  return removed;
}

}  // namespace

int PruneVersions(const fs::path& business, const HistoryLimits& limits, const DateTime& now) {
  return PruneListed(business, ListVersions(business), limits, now);
}

// The clock is kept by address and must outlive this object. Without limits, the settings are read
// at the first Keep and then stay fixed for this object.
VersionHistory::VersionHistory(Clock& clock, std::optional<HistoryLimits> limits,
                               fs::path businessFolder)
    : clock_(&clock), limits_(limits), folder_(std::move(businessFolder)) {}

void VersionHistory::Failed(const std::string& file, int st) {
  // The first failure is the one kept; later ones do not replace it, even after it has been told.
  if (!problem_.empty()) return;
  const char* why = st == status::Failed ? "disk full" : status::Text(st);
  problem_ = UpperAscii("VERSION OF " + file + " NOT KEPT - " + why);
}

void VersionHistory::Keep(const fs::path& file, const fs::path& replacement,
                          const std::string& dosName) {
  if (!limits_) limits_ = HistoryLimitsFromSettings();
  if (!limits_->keep) return;
  struct stat st {};
  // An empty file (a packing list just named) holds nothing to go back to.
  if (sys::Stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return;
  // Under the name the program saves by (march.pkl and MARCH.PKL are two lists).
  const std::string dos =
      dosName.empty() ? file.filename().string() : fs::path(dosName).filename().string();
  // Saving the same bytes again makes no version. An empty replacement path means the file is
  // being deleted, with nothing to compare.
  if (!replacement.empty() && SameBytes(file, replacement)) return;
  std::vector<Version> all = ListVersions(folder_, &sizes_);
  const auto newest =
      std::find_if(all.begin(), all.end(), [&](const Version& v) { return v.file == dos; });
  // The current contents are already in the history, for instance when an earlier save kept them
  // and then failed.
  if (newest != all.end() && SameBytes(file, newest->path)) return;
  fs::path folder;
  if (int s = HistoryFolder(folder_, folder)) return Failed(dos, s);
  const DateTime now = clock_->Now();
  int result = status::AccessDenied;
  // AccessDenied stands for a taken name, so several versions within one second get the suffixes
  // -2 to -99. Another status ends the loop at once, and running out of numbers is reported as a
  // failure.
  for (int n = 1; n <= 99 && result == status::AccessDenied; ++n) {
    const std::string name = dos + "~" + VersionStamp(now, n);
    result = KeepAs(file, folder / name);
    if (result != status::Ok) continue;
    lastKept_ = name;
    // The name was just built in the form the parser reads. Adding the version to the list lets
    // the pruning count it without reading the folder again.
    Version kept = *ParseVersionName(name);
    kept.size = static_cast<uint64_t>(st.st_size);
    kept.path = folder / name;
    all.push_back(std::move(kept));
  }
  if (result != status::Ok) return Failed(dos, result);
  SortVersions(all);
  PruneListed(folder_, all, *limits_, now);
}

ReplaceOptions VersionHistory::Options(const std::string& dosName, ReplaceOptions options) {
  // The hook holds a pointer to this object, so the object must stay alive and in place as long as
  // the options are used. It takes the place of a hook already set in the options passed in.
  options.beforeReplace = [this, dosName](const fs::path& old, const fs::path& replacement) {
    Keep(old, replacement, dosName);
  };
  return options;
}

std::string VersionHistory::TakeProblem() {
  if (told_ || problem_.empty()) return {};
  // The message is handed out once for the life of the object; later calls return an empty text.
  told_ = true;
  return problem_;
}

int DeleteKeepingVersion(const fs::path& file, VersionHistory* history) {
  // Must come before the delete, while there is still a file to link. The version is taken from
  // the file a link leads to, but named after the link, and the delete goes ahead even if keeping
  // failed.
  if (history) history->Keep(FollowLinks(file).value_or(file), {}, file.filename().string());
  return DeleteFile(file);
}

}  // namespace karv
