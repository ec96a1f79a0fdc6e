/*
 * Converts an inventory file to CSV and back by way of an InventoryTable. Export loads the bytes
 * into the table and writes one row per entry that the file size covers. Import has ReadCsvRows
 * pass the rows to EntryOfRow, which checks and converts the cells, and makes the file image only
 * when no row was refused. Prices are held as whole hundredths.
 */
#include "tools/csv/inventory_csv.h"

#include <algorithm>
#include <cmath>

#include "common/records/inventory_file.h"
#include "common/records/inventory_rules.h"
#include "common/records/money.h"
#include "common/records/numbers.h"
#include "platform/text/text.h"
#include "tools/csv/cp437_text.h"
#include "tools/csv/numbers_text.h"

namespace karv::csv {
namespace {

// Indexes into a row's fields, in the order of kInventoryHeader; the two must change together.
// ReadCsvRows has checked the number of fields before a row gets here.
enum Column { kDescription, kWholesale, kMarkUp, kRetail, kCategory };

// The entry of a row as the editor takes its fields in, or the reason it would not.
bool EntryOfRow(const Row& row, InventoryEntry& e, const NumberStyle& style, std::string& reason,
                RowFlags& flags) {
  const auto& f = row.fields;
  std::string description;
  if (!DescriptionBytes(f[kDescription], kDescriptionWidth, description, reason)) return false;
  e.Description = description;
  // DescriptionBytes has limited the length, so this only pads and never cuts.
  e.Description.resize(kDescriptionWidth, ' ');

  std::string plain;
  const std::string wholesaleCell = TrimBlanks(f[kWholesale]);
  if (!PlainNumber(wholesaleCell, style, CellKind::Amount, plain, reason)) return false;
  const double wholesale = ValueOf(plain);
  if (!WholesaleAccepted(wholesale)) {
    reason = "the wholesale price " + wholesaleCell + " is outside -9999.99 to 99999.99";
    return false;
  }
  e.Wholesale = StoredWholesale(wholesale);
  // Must come before plain is reused for the mark-up. 12.505 sets the flag, 12.500 does not.
  flags.rounded = MoreDecimals(plain, 2);

  const std::string markUpCell = TrimBlanks(f[kMarkUp]);
  if (!PlainNumber(markUpCell, style, CellKind::Factor, plain, reason)) return false;
  const double markUp = ValueOf(plain);
  if (!MarkUpAccepted(markUp)) {
    reason = "the mark-up " + markUpCell + " is outside -0.99 to 9.99";
    // Someone who types 50 for 50 per cent gets the hint; a cell with a percent sign or a negative
    // number does not.
    if (markUpCell.find('%') == std::string::npos && markUp > 0)
      reason += " (50 per cent is 0.5 or 50%)";
    return false;
  }
  e.MarkUp = StoredMarkUp(markUp);
  flags.rounded = flags.rounded || MoreDecimals(plain, 2);

  // Uses the stored values, not the typed ones, so that the retail price agrees with the figures
  // in the file.
  const std::optional<int64_t> retail = RetailCents(e.Wholesale, e.MarkUp);
  if (!retail) {
    reason = "the retail price worked out from " + wholesaleCell + " and " + markUpCell +
             " is too long for its field";
    return false;
  }
  e.Retail = static_cast<int32_t>(*retail);
  // The CSV's own retail price never refuses a row: a differing or unreadable one only sets the
  // flag, and an empty one does nothing.
  flags.changed = NamesOtherAmount(f[kRetail], style, e.Retail);

  if (!CheckDigits(f[kCategory], reason)) return false;
  const double category = ValueOf(f[kCategory]);
  // Compared while still a double, so that a long run of digits is refused before the narrowing to
  // 16 bits.
  if (category > kCategoryLimit) {
    reason = "the category " + f[kCategory] + " is above " + std::to_string(kCategoryLimit);
    return false;
  }
  e.Category = static_cast<int16_t>(std::lround(category));
  return true;
}

}  // namespace

std::string InventoryToCsv(std::string_view fileBytes, std::vector<std::string>& notes) {
  const int count =
      RecordsToExport(fileBytes.size(), kInventoryRecordSize, kInventoryEntries, "entry", notes);
  InventoryTable table;
  ReadInventoryImage(fileBytes, table);

  std::string out = WriteRow({"description", "wholesale", "markup", "retail", "category"});
  // The count follows the file size, so entries without a description are exported too.
  for (int n = 1; n <= count; ++n) {
    const InventoryEntry e = table.Get(n);
    // The padding goes first and SafeText comes last, so that it judges the text as the
    // spreadsheet will see it.
    out += WriteRow({SafeText(Cp437ToUtf8(TrimRight(e.Description))), CentsText(e.Wholesale),
                     FloatText(e.MarkUp), CentsText(e.Retail), IntegerText(e.Category)});
  }
  return out;
}

Import InventoryFromCsv(std::string_view csvText, const NumberStyle& style) {
  Import out;
  InventoryTable table;
  const auto take = [&table](const Row& row, int record, const NumberStyle& s, std::string& reason,
                             RowFlags& flags) {
    InventoryEntry e;
    // The table is set only after the whole row has passed, so a refused row leaves no half-filled
    // entry.
    if (!EntryOfRow(row, e, s, reason, flags)) return false;
    table.Set(record, e);
    return true;
  };
  const RowsRead read = ReadCsvRows(csvText, kInventoryHeader, kInventoryEntries, style, take, out);
  // Returns with bytes empty and without the notes below, which tell of what is stored.
  if (out.refusedRows > 0) return out;
  // Entries after the last description are not kept by the suite either.
  NoteDroppedRows(
      read, table, table.LastDescribed(),
      [](const InventoryEntry& e) { return e.Wholesale != 0 || e.MarkUp != 0 || e.Category != 0; },
      out.notes);
  NoteChangedRows(read.changed, "retail price", "the wholesale price and the mark-up", out.notes);
  NoteRoundedRows(read.rounded, "they are stored to the hundredth, as the editor stores them",
                  out.notes);
  out.bytes = InventoryImage(table);
  return out;
}

Import InventoryFromCsv(std::string_view csvText) {
  return InventoryFromCsv(csvText, NumberStyle{});
}

}  // namespace karv::csv
