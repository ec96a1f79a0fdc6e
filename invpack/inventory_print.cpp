// The inventory printout and the sort by description.
#include <string>

#include "common/records/numbers.h"
#include "invpack/print_lines.h"
#include "invpack/routines.h"
#include "invpack/sort_records.h"
#include "invpack/zmr2.h"
#include "platform/text/text.h"

namespace karv {

namespace {

constexpr int kLinesPerPage = 60;  // the line counter's limit; the heading counts 4

void PrintHeading(Zmr2& z) {
  LinePrinter p(z);
  p.Text(z.Codes.NormalPitch).At(33).Text("INVENTORY LIST").End();
  p.End();
  p.At(14).Text("DESCRIPTIONS").At(40).Text("WHOLESALE").At(54).Text("MKUP");
  p.At(65).Text("RETAIL").At(75).Text("CAT").End();
  p.Text(std::string(77, '=')).End();
  p.End();
}

std::string EntryLine(const InventoryEntry& e, int n) {
  std::string desc = TrimRight(e.Description);
  desc.resize(30, '-');
  return (std::to_string(n) + "   ").substr(0, 4) + ": " + desc + "  " +
         FormatUsing("$##,###.##", e.Wholesale / 100.0) + "     " + FormatUsing("#.##", e.MarkUp) +
         "%  " + FormatUsing("$##,###.##", e.Retail / 100.0) + "     " +
         FormatUsing("##", e.Category);
}

}  // namespace

void PrintInventory(Zmr2& z) {
  const int last = z.Inventory.LastDescribed();
  PrintHeading(z);
  int counted = 4;
  for (int n = 1; n <= last; ++n) {
    LinePrinter p(z);
    if (++counted >= kLinesPerPage) {
      zmr2::EjectPage(z);
      PrintHeading(z);
      counted = 4;
    }
    p.Text(EntryLine(z.Inventory.Get(n), n)).End();
    if (EscTyped(z)) break;  // other keys typed meanwhile are dropped
  }
  zmr2::EjectPage(z);
  zmr2::EndPrintJob(z);
}

void SortInventory(Zmr2& z) {
  ShowText(z, " SORTING INVENTORY LIST ", 22, 0, attr::Blinking);
  // Empty entries go behind the described ones whatever bytes those begin with (a
  // marker of code 127 would sort before Über or £); the described entries sort by
  // their whole descriptions, a description of code 127 among them.
  uint8_t* entries = z.Inventory.Bytes();
  const int described =
      MoveBlankRecordsLast(entries, kInventoryRecordSize, 1, kDescriptionWidth, kInventoryEntries);
  SortRecords(entries, kInventoryRecordSize, 1, kDescriptionWidth, described);
  BeepDone(z);
  zmr2::AskYesNo(z, " FILE HAS BEEN SORTED: ", 22);
}

}  // namespace karv
