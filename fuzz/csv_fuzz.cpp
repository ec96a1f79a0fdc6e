// libFuzzer entry point for the readers of text from outside: CSV for the inventory
// and the packing lists, and the machine settings files. Any bytes must read without going out of
// bounds; a CSV that imports must come back unchanged through export and import, and any file image
// must export to a CSV that reads as CSV.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine_settings.h"
#include "tools/csv/csv_format.h"
#include "tools/csv/inventory_csv.h"
#include "tools/csv/packlist_csv.h"

namespace {

using Importer = karv::csv::Import (*)(std::string_view);
using Exporter = std::string (*)(std::string_view, std::vector<std::string>&);

void RoundTrip(std::string_view text, Importer import, Exporter exporter) {
  const karv::csv::Import first = import(text);
  if (!first.refused.empty()) return;
  std::vector<std::string> notes;
  const karv::csv::Import second = import(exporter(first.bytes, notes));
  if (!second.refused.empty() || second.bytes != first.bytes) std::abort();
}

void ExportReads(std::string_view image, Exporter exporter) {
  std::vector<std::string> notes;
  std::vector<karv::csv::Row> rows;
  int badRow = 0;
  std::string error;
  if (!karv::csv::ReadRows(exporter(image, notes), rows, badRow, error)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  RoundTrip(bytes, karv::csv::InventoryFromCsv, karv::csv::InventoryToCsv);
  RoundTrip(bytes, karv::csv::PackingListFromCsv, karv::csv::PackingListToCsv);
  ExportReads(bytes, karv::csv::InventoryToCsv);
  ExportReads(bytes, karv::csv::PackingListToCsv);
  karv::ParseMachineSettings(bytes, "karv.conf", karv::SettingsTrust::FolderOnly, false);
  return 0;
}
