// karvcsv: the inventory and the packing lists to and from CSV, for a spreadsheet.
//
//   karvcsv export FILE [CSV]   FILE (INVNTORY.DAT or NAME.PKL) as CSV, to standard
//                               output when no CSV is named
//   karvcsv import CSV FILE     CSV ("-": standard input) into FILE
//
// The kind of file follows its name: .PKL is a packing list, anything else an
// inventory. An import writes FILE only when every row is taken, and then whole (the
// old file stays until the new one is complete); each refused row is named with its
// number and reason. FILE is not written while a program of the suite holds it (it
// would save what it read over the import). Exit status: 0 done, 1 rows refused, a
// file too large or FILE in use, 2 file not found, 3 path not found, 5 access denied,
// 19 write-protected, 64 a wrong command line; --help and --version answer on stdout
// with 0.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/file_lock.h"
#include "common/files/fileops.h"
#include "common/files/history.h"
#include "common/files/save_problems.h"
#include "common/files/whole_file.h"
#include "common/records/inventory_file.h"
#include "common/records/packing_file.h"
#include "common/suite/command_line.h"
#include "common/suite/settings_table.h"
#include "platform/real/real_devices.h"
#include "platform/text/failure_reason.h"
#include "tools/csv/cp437_text.h"
#include "tools/csv/inventory_csv.h"
#include "tools/csv/packlist_csv.h"

namespace {

namespace csv = karv::csv;
namespace fs = std::filesystem;
namespace status = karv::status;
constexpr int kUsageExit = 64;
// A CSV of 735 entries in UTF-8 is far below this; anything larger is no such CSV.
constexpr size_t kMaxCsvBytes = 4 * 1024 * 1024;

constexpr char kUsage[] =
    "usage: karvcsv export FILE [CSV]\n"
    "       karvcsv import CSV FILE\n"
    "       karvcsv --help | --version\n"
    "FILE is INVNTORY.DAT or a packing list NAME.PKL; CSV \"-\" is standard input.\n"
    "exit status: 0 done, 1 rows refused or FILE in use, 2 file not found,\n"
    "3 path not found, 5 access denied, 19 write-protected, 64 usage\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return kUsageExit;
}

// A name that stands for a folder, a device or a FIFO: status 5, said as what it is.
constexpr int kNotRegular = 1005;

std::string Why(int st) {
  return std::string(st == kNotRegular ? karv::kNotRegularReason : karv::FailureReason(st));
}

int ExitFor(int st) {
  if (st == kNotRegular) return status::AccessDenied;
  return st > 0 && st < 64 ? st : 1;
}

int Fail(const std::string& name, const std::string& what, int st) {
  std::fprintf(stderr, "karvcsv: %s: %s\n", name.c_str(), what.c_str());
  return ExitFor(st);
}

// Up to limit + 1 bytes of a regular file, or of standard input for "-"; 0 or the
// status. Nothing here waits on a FIFO that has no writer.
int ReadInput(const std::string& name, size_t limit, std::string& bytes) {
  const bool stdinput = name == "-";
  const int fd = stdinput ? 0 : open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return status::FromErrno(errno, name.c_str());
  struct stat st {};
  if (!stdinput && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    return kNotRegular;
  }
  // Read straight into room for the most that is read, so that the text is never
  // copied on its way in.
  bytes.clear();
  bytes.reserve(limit + 1);
  char buffer[65536];
  int rc = status::Ok;
  while (bytes.size() <= limit) {
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, limit + 1 - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) rc = status::FromErrno(errno, name.c_str());
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  if (!stdinput) close(fd);
  return rc;
}

bool IsPackingListName(std::string_view name) {
  return karv::MatchesPattern("*.PKL", std::filesystem::path(name).filename().string());
}

void PrintNotes(const std::string& name, const std::vector<std::string>& notes) {
  for (const auto& note : notes)
    std::fprintf(stderr, "karvcsv: %s: %s\n", name.c_str(), note.c_str());
}

// The suite's currency and fraction symbols (ZMR.CNF entries 64 and 65, as the
// reconfigure program corrects them), from the ZMR.CNF beside the file; the suite's
// defaults without one. 0, or the exit status after the message when there is a
// ZMR.CNF that cannot be read: its symbols decide what an amount such as 1,234 is, so
// the defaults are not guessed for them.
int StyleBeside(const std::string& file, csv::NumberStyle& style) {
  const std::filesystem::path settings =
      karv::OnDiskName(std::filesystem::path(file).parent_path() / karv::kSettingsFile);
  const karv::FileRead read =
      karv::ReadFileStart(settings, karv::kWholeFileLimit, karv::OverLimit::Refuse);
  if (read.outcome == karv::ReadOutcome::Missing) return 0;
  if (!read.Read()) {
    const int st = read.outcome == karv::ReadOutcome::Failed       ? read.status
                   : read.outcome == karv::ReadOutcome::NotRegular ? status::AccessDenied
                                                                   : 1;
    return Fail(settings.string(),
                karv::ReadProblem(read) +
                    ": its currency and fraction symbols are needed to read "
                    "the amounts; " +
                    file + " not written",
                st);
  }
  karv::SettingsTable table;
  karv::PutDefaults(table);
  karv::ReadSettingsText(read.bytes, table);
  const std::string& currency = table[karv::kCurrencySymbolEntry];
  style.currency = currency.empty() ? "$" : currency == "?" ? "" : csv::Cp437ToUtf8(currency);
  style.fraction = table[karv::kFractionSymbolEntry] == "," ? ',' : '.';
  return 0;
}

int Export(const std::string& file, const std::string& out) {
  const bool packingList = IsPackingListName(file);
  std::string bytes;
  // What lies past the records is only told of: a little more than they hold is read.
  const size_t records = packingList ? karv::kPackingBytes : karv::kInventoryBytes;
  if (int st = ReadInput(file, records, bytes); st != status::Ok) return Fail(file, Why(st), st);
  std::vector<std::string> notes;
  const std::string text =
      packingList ? csv::PackingListToCsv(bytes, notes) : csv::InventoryToCsv(bytes, notes);
  PrintNotes(file, notes);
  if (out.empty() || out == "-") {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                   std::fflush(stdout) == 0
               ? 0
               : Fail("standard output", "short write", 1);
  }
  if (int st = karv::ReplaceFileBytes(out, text); st != status::Ok)
    return Fail(out, karv::SaveFailureReason(st, out), st);
  return 0;
}

int Import(const std::string& in, const std::string& file) {
  std::string text;
  if (int st = ReadInput(in, kMaxCsvBytes, text); st != status::Ok) return Fail(in, Why(st), st);
  if (text.size() > kMaxCsvBytes) return Fail(in, "larger than 4 MiB: no such CSV", 1);
  csv::NumberStyle style;
  if (int rc = StyleBeside(file, style); rc != 0) return rc;
  const csv::Import result = IsPackingListName(file) ? csv::PackingListFromCsv(text, style)
                                                     : csv::InventoryFromCsv(text, style);
  text = std::string();  // the text is done with: its memory goes back before the write
  for (const auto& r : result.refused)
    std::fprintf(stderr, "karvcsv: %s row %d: %s\n", in.c_str(), r.row, r.reason.c_str());
  if (result.refusedRows > 0) {
    const size_t n = result.refusedRows;
    std::fprintf(stderr, "karvcsv: %s not written: %zu row%s refused%s\n", file.c_str(), n,
                 n == 1 ? "" : "s",
                 n > result.refused.size()
                     ? (" (the first " + std::to_string(result.refused.size()) + " listed)").c_str()
                     : "");
    return 1;
  }
  PrintNotes(in, result.notes);
  // ZMR_2 locks INVNTORY.DAT, or the list it has open, while it holds it in memory;
  // its save would put back what it read over the import.
  karv::FileLock lock;
  if (lock.Take(file, "KARVCSV") == karv::FileLock::Result::Held) {
    return Fail(file, karv::InUseReason(lock.Holder()) + ": not written", 1);
  }
  // What the import replaces is kept as a version, as a save by the programs keeps it.
  const std::unique_ptr<karv::Clock> clock = karv::MakeClock();
  const fs::path folder = fs::path(file).parent_path();
  karv::VersionHistory history(*clock, std::nullopt, folder.empty() ? fs::path(".") : folder);
  if (int st = karv::ReplaceFileBytes(file, result.bytes,
                                      history.Options(fs::path(file).filename().string()));
      st != status::Ok)
    return Fail(file, karv::SaveFailureReason(st, file), st);
  if (const std::string problem = history.TakeProblem(); !problem.empty())
    std::fprintf(stderr, "karvcsv: %s\n", problem.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto answered = karv::AnswerStandardOption(argc, argv, "karvcsv", kUsage)) return *answered;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args.size() <= 3 && args[0] == "export")
    return Export(args[1], args.size() == 3 ? args[2] : "");
  if (args.size() == 3 && args[0] == "import") return Import(args[1], args[2]);
  return Usage();
}
