// Loading and saving the settings and the tax-code table.
#include "reconfig/store.h"

#include "common/files/fileops.h"
#include "common/files/whole_file.h"
#include "common/text/text.h"

namespace karv {

void LoadSettings(Reconfig& rc) {
  PutDefaults(rc.Settings);
  if (const auto bytes = ReadWholeFile(kSettingsFile)) {
    ReadSettingsText(*bytes, rc.Settings);
    if (rc.Settings[15].empty()) rc.Settings[15] = " ";
    if (rc.Settings[16].empty()) rc.Settings[16] = " ";
    if (rc.Settings[66] != "YES" && rc.Settings[66] != "NO") rc.Settings[66] = "NO";
  }
  LoadTaxCodes(rc);
}

void LoadTaxCodes(Reconfig& rc) {
  const auto bytes = ReadWholeFile(kTaxCodeFile);
  if (!bytes) {
    // No file yet: code 1 is the set that entries 61 and 45 to 56 describe.
    TaxCodeRecord& first = rc.TaxCodes[0];
    const std::string& name = rc.Settings[61];
    for (size_t i = 0; i < first.name.size(); ++i) first.name[i] = i < name.size() ? name[i] : ' ';
    for (int c = 1; c <= kTaxCategories; ++c)
      first.rates[size_t(c - 1)] = Fixed4FromText(rc.Settings[44 + c]);
    return;
  }
  ReadTaxCodeImage(*bytes, rc.TaxCodes);
}

bool SaveTaxCodes(Reconfig& rc) {
  std::string existing = ReadWholeFile(kTaxCodeFile).value_or("");
  return ReplaceFileBytes(kTaxCodeFile, WriteTaxCodeImage(rc.TaxCodes, std::move(existing))) == 0;
}

bool SaveSettings(Reconfig& rc) {
  if (TrimRight(rc.Settings[60]).empty()) rc.Settings[60] = "OTHER TAX";
  if (TrimRight(rc.Settings[71]).empty()) rc.Settings[71] = "STATE TAX";
  if (!SaveTaxCodes(rc)) return false;
  return ReplaceFileBytes(kSettingsFile, WriteSettingsText(rc.Settings)) == 0;
}

}  // namespace karv
