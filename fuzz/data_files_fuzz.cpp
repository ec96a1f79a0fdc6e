// libFuzzer entry point for the readers of the suite's data files. Any bytes read as
// ZMR.CNF, MORETAX.DAT, INVNTORY.DAT or a *.PKL must load without reading or writing out
// of bounds, and what was loaded must come back unchanged through its writer and reader.
// The line totals of whatever a *.PKL holds are worked out or refused, never wrong. A
// backup's side file (DATA.CHK) that reads as one comes back the same.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/files/backup_files.h"
#include "common/records/inventory_file.h"
#include "common/records/money.h"
#include "common/records/packing_file.h"
#include "common/suite/settings_table.h"
#include "common/suite/tax_codes.h"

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
  // The retail price of whatever an entry holds, as the editor works it out.
  for (int n = 1; n <= karv::kInventoryEntries; ++n) {
    const karv::InventoryEntry e = first.Get(n);
    const std::optional<int64_t> retail = karv::MarkedUp(e.Wholesale, e.MarkUp);
    const double share = double(e.MarkUp) * e.Wholesale, binary = e.Wholesale + share;
    if (!std::isfinite(e.MarkUp) && retail) std::abort();
    // The mark-up's shortest decimal is within a part in 10^7 of the single.
    if (retail && std::fabs(double(*retail) - binary) > 1 + std::fabs(share) * 1e-7) std::abort();
  }
}

void PackingRoundTrip(std::string_view bytes) {
  karv::PackingList first, second;
  karv::ReadPackingImage(bytes, first);
  karv::ReadPackingImage(karv::PackingImage(first), second);
  const size_t kept = size_t(first.LastKept()) * karv::kPackingRecordSize;
  if (std::memcmp(first.Bytes(), second.Bytes(), kept) != 0) std::abort();
  for (int n = 1; n <= karv::kPackingLines; ++n) {
    const karv::PackingLine line = first.Get(n);
    const std::optional<int64_t> total = karv::TimesSingle(line.Price, line.Quantity);
    const double binary = double(line.Quantity) * line.Price;
    if (!std::isfinite(line.Quantity) && total) std::abort();
    // The shortest decimal of a single is within a part in 10^7 of it.
    if (total && std::fabs(double(*total) - binary) > 1 + std::fabs(binary) * 1e-7) std::abort();
    if (!total && std::isfinite(line.Quantity) && std::fabs(binary) < 1e18) std::abort();
  }
}

void CheckFileRoundTrip(std::string_view bytes) {
  const std::optional<karv::BackupSums> sums = karv::ReadCheckText(bytes);
  if (sums && karv::ReadCheckText(karv::WriteCheckText(*sums)) != sums) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  SettingsRoundTrip(bytes);
  TaxCodesRoundTrip(bytes);
  InventoryRoundTrip(bytes);
  PackingRoundTrip(bytes);
  CheckFileRoundTrip(bytes);
  return 0;
}
