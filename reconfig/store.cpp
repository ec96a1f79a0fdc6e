// Loading and saving the settings and the tax-code table.
#include "reconfig/store.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "common/files/fileops.h"
#include "common/files/replacing_file.h"
#include "platform/status.h"
#include "platform/files/system_calls.h"
#include "common/files/whole_file.h"
#include "platform/text/text.h"

namespace karv {

namespace {

constexpr size_t kTaxTableBytes = size_t(kTaxCodes) * kTaxRecordSize;

// The file's read problem becomes its problem; a file another copy holds stays so.
void NoteRead(HeldFile& file, const FileRead& read) {
  if (!file.inUse) file.problem = ReadProblem(read);
}

// The new MORETAX.DAT: records 1 to 96 from memory, then whatever the old file held
// behind them, copied through the file system (holes kept) and never read into memory.
int WriteTaxCodeFile(Reconfig& rc, ReplacingFile& out) {
  const std::filesystem::path file = OnDiskName(kTaxCodeFile);
  if (int st = out.Open(file, rc.History.Options(kTaxCodeFile))) return st;
  const std::string records = WriteTaxCodeImage(rc.TaxCodes, "");
  if (int st = out.Write(records.data(), records.size())) return st;
  int old = -1;
  const int opened = OpenRegularForReading(file, old);
  if (opened == status::NotFound) return out.Finish();
  if (opened != status::Ok) return opened;
  struct stat st {};
  int result = sys::FStat(old, &st) == 0 ? status::Ok : status::FromErrno(errno);
  if (result == status::Ok && st.st_size > off_t(kTaxTableBytes))
    result = out.CopyRange(old, off_t(kTaxTableBytes), st.st_size);
  sys::Close(old);
  return result != status::Ok ? result : out.Finish();
}

int WriteSettingsFile(Reconfig& rc, ReplacingFile& out) {
  if (int st = out.Open(OnDiskName(kSettingsFile), rc.History.Options(kSettingsFile))) return st;
  const std::string text = WriteSettingsText(rc.Settings);
  if (int st = out.Write(text.data(), text.size())) return st;
  return out.Finish();
}

}  // namespace

void LoadSettings(Reconfig& rc) {
  PutDefaults(rc.Settings);
  const FileRead read =
      ReadFileStart(OnDiskName(kSettingsFile), kWholeFileLimit, OverLimit::Refuse);
  NoteRead(rc.SettingsFile, read);
  if (read.Read()) {
    ReadSettingsText(read.bytes, rc.Settings);
    if (rc.Settings[kLeftFillerEntry].empty()) rc.Settings[kLeftFillerEntry] = " ";
    if (rc.Settings[kRightFillerEntry].empty()) rc.Settings[kRightFillerEntry] = " ";
    if (rc.Settings[kSimulatedFormFeedEntry] != "YES" &&
        rc.Settings[kSimulatedFormFeedEntry] != "NO")
      rc.Settings[kSimulatedFormFeedEntry] = "NO";
  }
  LoadTaxCodes(rc);
}

void LoadTaxCodes(Reconfig& rc) {
  // Records 1 to 96 are all the table uses; the file's length beyond them counts only
  // as "at least 96 records".
  const FileRead read = ReadFileStart(OnDiskName(kTaxCodeFile), kTaxTableBytes);
  NoteRead(rc.TaxCodeFile, read);
  if (read.outcome == ReadOutcome::Missing) {
    // No file yet: code 1 is the set that entries 61 and 45 to 56 describe.
    TaxCodeRecord& first = rc.TaxCodes[0];
    const std::string& name = rc.Settings[kCodeOneNameEntry];
    for (size_t i = 0; i < first.name.size(); ++i) first.name[i] = i < name.size() ? name[i] : ' ';
    for (int c = 1; c <= kTaxCategories; ++c)
      first.rates[size_t(c - 1)] = Fixed4FromText(rc.Settings[CodeOneRateEntry(c)]);
    return;
  }
  ReadTaxCodeImage(read.bytes, rc.TaxCodes);
}

SaveOutcome SaveSettings(Reconfig& rc) {
  if (TrimRight(rc.Settings[kSecondaryTaxNameEntry]).empty())
    rc.Settings[kSecondaryTaxNameEntry] = "OTHER TAX";
  if (TrimRight(rc.Settings[kPrimaryTaxNameEntry]).empty())
    rc.Settings[kPrimaryTaxNameEntry] = "STATE TAX";
  ReplacingFile taxCodes, settings;
  SaveOutcome out;
  auto failed = [&out](int st, const char* name) {
    out.status = st;
    out.file = name;
    return out;
  };
  // Both written and flushed first; only then renamed, MORETAX.DAT first.
  if (rc.TaxCodeFile.writable())
    if (int st = WriteTaxCodeFile(rc, taxCodes)) return failed(st, kTaxCodeFile);
  if (rc.SettingsFile.writable())
    if (int st = WriteSettingsFile(rc, settings)) return failed(st, kSettingsFile);
  if (taxCodes.fd() >= 0) {
    if (int st = taxCodes.Publish()) return failed(st, kTaxCodeFile);
    out.taxCodesSaved = true;
  }
  if (settings.fd() >= 0) {
    if (int st = settings.Publish()) return failed(st, kSettingsFile);
    out.settingsSaved = true;
  }
  return out;
}

}  // namespace karv
