// libFuzzer entry point for the readers of the suite's data files. Any bytes read as
// ZMR.CNF, MORETAX.DAT or INVNTORY.DAT must load without reading or writing out of
// bounds, and what was loaded must come back unchanged through its writer and reader.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/suite/settings_table.h"
#include "common/suite/tax_codes.h"
#include "invpack/inventory_file.h"

namespace {

void SettingsRoundTrip(std::string_view bytes) {
  karv::SettingsTable first, second;
  karv::ReadSettingsText(bytes, first);
  karv::ReadSettingsText(karv::WriteSettingsText(first), second);
  for (int n = 1; n <= karv::SettingsTable::kEntries; ++n)
    if (first[n] != second[n]) std::abort();
}

void TaxCodesRoundTrip(std::string_view bytes) {
  karv::TaxCodeTable first{}, second{};
  karv::ReadTaxCodeImage(bytes, first);
  karv::ReadTaxCodeImage(karv::WriteTaxCodeImage(first, ""), second);
  for (size_t k = 0; k < first.size(); ++k)
    if (first[k].name != second[k].name || first[k].rates != second[k].rates) std::abort();
}

void InventoryRoundTrip(std::string_view bytes) {
  karv::InventoryTable first, second;
  karv::ReadInventoryImage(bytes, first);
  karv::ReadInventoryImage(karv::InventoryImage(first), second);
  const size_t kept = size_t(first.LastDescribed()) * karv::kInventoryRecordSize;
  if (std::memcmp(first.Bytes(), second.Bytes(), kept) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  SettingsRoundTrip(bytes);
  TaxCodesRoundTrip(bytes);
  InventoryRoundTrip(bytes);
  return 0;
}
