// libFuzzer entry point for the readers of text from outside: CSV for the inventory
// and the machine settings files. Any bytes must read without going out of bounds; a
// CSV that imports must come back unchanged through export and import, and any file
// image must export to a CSV that reads as CSV.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine_settings.h"
#include "tools/csv/csv_format.h"
#include "tools/csv/inventory_csv.h"

namespace {

void InventoryRoundTrip(std::string_view text) {
  const karv::csv::Import first = karv::csv::InventoryFromCsv(text);
  if (!first.refused.empty()) return;
  std::vector<std::string> notes;
  const karv::csv::Import second =
      karv::csv::InventoryFromCsv(karv::csv::InventoryToCsv(first.bytes, notes));
  if (!second.refused.empty() || second.bytes != first.bytes) std::abort();
}

void ExportReads(std::string_view image) {
  std::vector<std::string> notes;
  std::vector<karv::csv::Row> rows;
  int badRow = 0;
  std::string error;
  if (!karv::csv::ReadRows(karv::csv::InventoryToCsv(image, notes), rows, badRow, error))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  InventoryRoundTrip(bytes);
  ExportReads(bytes);
  karv::ParseMachineSettings(bytes, "karv.conf", karv::SettingsTrust::FolderOnly, false);
  return 0;
}
