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
  ReadTaxCodeImage(bytes, rc.TaxCodes);
}

bool SaveTaxCodes(Reconfig& rc) {
  std::string existing;
  ReadWholeFile(kTaxCodeFile, existing);
  return ReplaceFileBytes(kTaxCodeFile, WriteTaxCodeImage(rc.TaxCodes, std::move(existing))) == 0;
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
