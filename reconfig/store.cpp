// Loading, saving and resetting the settings and the tax-code table.
#include <fstream>
#include <sstream>

#include "common/files/fileops.h"
#include "reconfig/reconfig.h"

namespace karv {

namespace {

bool ReadWholeFile(const char* name, std::string& bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  bytes = ss.str();
  return true;
}

std::string RightTrimmed(const std::string& s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

void BlankRecord(TaxCodeRecord& rec) {
  rec.name.fill(' ');
  rec.rates.fill(0);
}
}  // namespace

void LoadSettings(Reconfig& rc) {
  PutDefaults(rc.Settings);
  std::string bytes;
  if (ReadWholeFile(kSettingsFile, bytes)) {
    ReadSettingsText(bytes, rc.Settings);
    if (rc.Settings[15].empty()) rc.Settings[15] = " ";
    if (rc.Settings[16].empty()) rc.Settings[16] = " ";
    if (rc.Settings[66] != "YES" && rc.Settings[66] != "NO") rc.Settings[66] = "NO";
  }
  LoadTaxCodes(rc);
}

void LoadTaxCodes(Reconfig& rc) {
  std::string bytes;
  if (!ReadWholeFile(kTaxCodeFile, bytes)) {
    // No file yet: code 1 is the set that entries 61 and 45 to 56 describe.
    TaxCodeRecord& first = rc.TaxCodes[0];
    const std::string& name = rc.Settings[61];
    for (size_t i = 0; i < first.name.size(); ++i) first.name[i] = i < name.size() ? name[i] : ' ';
    for (int c = 1; c <= kTaxCategories; ++c)
      first.rates[size_t(c - 1)] = Fixed4FromText(rc.Settings[44 + c]);
    return;
  }
  const size_t length = bytes.size();
  if (length <= kTaxRecordSize - 1) {
    for (auto& rec : rc.TaxCodes) BlankRecord(rec);
    return;
  }
  // A trailing part record counts when it is at least half a record; its missing bytes
  // are taken as zero.
  const size_t records = (length + kTaxRecordSize / 2) / kTaxRecordSize;
  bytes.resize(std::max(length, records * kTaxRecordSize), '\0');
  rc.TaxCodes = TaxCodeTable{};
  for (size_t k = 0; k < size_t(kTaxCodes); ++k) {
    if (k < records) {
      rc.TaxCodes[k] = DecodeTaxRecord(bytes.data() + k * kTaxRecordSize);
      for (char& ch : rc.TaxCodes[k].name)
        if (ch == '\0') ch = ' ';
    } else {
      BlankRecord(rc.TaxCodes[k]);
    }
  }
}

bool SaveTaxCodes(Reconfig& rc) {
  // Bytes behind record 96 of an existing file stay as they are.
  std::string bytes;
  ReadWholeFile(kTaxCodeFile, bytes);
  const size_t tableBytes = size_t(kTaxCodes) * kTaxRecordSize;
  if (bytes.size() < tableBytes) bytes.resize(tableBytes, '\0');
  for (size_t k = 0; k < size_t(kTaxCodes); ++k)
    EncodeTaxRecord(rc.TaxCodes[k], bytes.data() + k * kTaxRecordSize);
  return ReplaceFileBytes(kTaxCodeFile, bytes) == 0;
}

bool SaveSettings(Reconfig& rc) {
  if (RightTrimmed(rc.Settings[60]).empty()) rc.Settings[60] = "OTHER TAX";
  if (RightTrimmed(rc.Settings[71]).empty()) rc.Settings[71] = "STATE TAX";
  if (!SaveTaxCodes(rc)) return false;
  return ReplaceFileBytes(kSettingsFile, WriteSettingsText(rc.Settings)) == 0;
}

void ResetToDefaults(Reconfig& rc) {
  BeepShort(rc);
  AskYesNoBox(rc, "Resets EVERYTHING To The Original Default Settings. Continue? (Y/N):", 9);
  if (rc.Answer != "Y") return;
  std::error_code ec;
  std::filesystem::remove(kSettingsFile, ec);  // a missing file is no error
  BeepDone(rc);
  AskYesNoBox(rc, "ALL SETTINGS HAVE BEEN RESET TO THE ORIGINAL DEFAULT SETTING:", 12);
  LoadSettings(rc);
}

}  // namespace karv
