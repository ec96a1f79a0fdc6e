/*
 * Converts the inventory between its file image and CSV, with an InventoryTable in the middle both
 * ways. An export reads the image into the table and writes a row for each entry the file's size
 * accounts for. An import has DataRows check the shape, lets EntryOfRow fill one entry per row,
 * and builds the image from the table.
 */
#include "tools/csv/inventory_csv.h"

#include <algorithm>
#include <cmath>

#include "common/text/text.h"
#include "invpack/inventory_file.h"
#include "invpack/inventory_rules.h"
#include "invpack/money.h"
#include "invpack/numbers.h"
#include "tools/csv/cp437_text.h"
#include "tools/csv/numbers_text.h"

namespace karv::csv {
namespace {

// Positions in a row; the order must stay that of kInventoryHeader.
enum Column { kDescription, kWholesale, kMarkUp, kRetail, kCategory };

// The entry of a row as the editor takes its fields in, or the reason it would not.
bool EntryOfRow(const Row& row, InventoryEntry& e, std::string& reason) {
  const auto& f = row.fields;
  std::string description;
  if (!DescriptionBytes(f[kDescription], kDescriptionWidth, description, reason)) return false;
  e.Description = description;
  // DescriptionBytes has already refused anything longer, so this only adds blanks and never cuts.
  e.Description.resize(kDescriptionWidth, ' ');

  // The form of the text is checked before ValueOf reads it, here and for the fields below. An
  // empty field passes and counts as 0.
  if (!CheckDecimal(f[kWholesale], 2, reason)) return false;
  const double wholesale = ValueOf(f[kWholesale]);
  if (!WholesaleAccepted(wholesale)) {
    reason = "the wholesale price " + f[kWholesale] + " is outside -9999.99 to 99999.99";
    return false;
  }
  e.Wholesale = ToCents(FormatUsing("#####.##", wholesale));

  if (!CheckDecimal(f[kMarkUp], 2, reason)) return false;
  const double markUp = ValueOf(f[kMarkUp]);
  if (!MarkUpAccepted(markUp)) {
    reason = "the mark-up " + f[kMarkUp] + " is outside -0.99 to 9.99";
    return false;
  }
  e.MarkUp = StoredMarkUp(markUp);

  // Works from the cents and the mark-up as stored, not from the CSV text, so both must be set
  // before this step.
  const std::optional<int64_t> retail = RetailCents(e.Wholesale, e.MarkUp);
  if (!retail) {
    reason = "the retail price worked out from " + f[kWholesale] + " and " + f[kMarkUp] +
             " is too long for its field";
    return false;
  }
  e.Retail = static_cast<int32_t>(*retail);

  // CheckDigits lets no sign through, which leaves only the upper limit to test.
  if (!CheckDigits(f[kCategory], reason)) return false;
  const double category = ValueOf(f[kCategory]);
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

  // These names must spell kInventoryHeader, or an exported file could not be imported again.
  std::string out = WriteRow({"description", "wholesale", "markup", "retail", "category"});
  for (int n = 1; n <= count; ++n) {
    const InventoryEntry e = table.Get(n);
    // The padding is taken off while the text is still in the code page. The retail price is the
    // stored one, not worked out again.
    out += WriteRow({Cp437ToUtf8(TrimRight(e.Description)), CentsText(e.Wholesale),
                     FloatText(e.MarkUp), CentsText(e.Retail), IntegerText(e.Category)});
  }
  return out;
}

Import InventoryFromCsv(std::string_view csvText) {
  Import out;
  std::vector<Row> rows;
  // On this return bytes stays empty.
  if (!DataRows(csvText, kInventoryHeader, kInventoryEntries, rows, out.refused)) return out;
  InventoryTable table;
  ReadRowsInto<InventoryEntry>(rows, table, EntryOfRow, out.refused);
  // Entries after the last description are not kept by the suite either.
  NoteDroppedRows(
      rows, table, table.LastDescribed(),
      [](const InventoryEntry& e) { return e.Wholesale != 0 || e.MarkUp != 0 || e.Category != 0; },
      out.notes);
  // The image is built even when EntryOfRow refused rows, whose entries were never set in the
  // table; the caller must look at refused before using bytes.
  out.bytes = InventoryImage(table);
  return out;
}

}  // namespace karv::csv
