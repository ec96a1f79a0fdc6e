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

enum Column { kDescription, kWholesale, kMarkUp, kRetail, kCategory };

// The entry of a row as the editor takes its fields in, or the reason it would not.
bool EntryOfRow(const Row& row, InventoryEntry& e, std::string& reason) {
  const auto& f = row.fields;
  std::string description;
  if (!DescriptionBytes(f[kDescription], kDescriptionWidth, description, reason)) return false;
  e.Description = description;
  e.Description.resize(kDescriptionWidth, ' ');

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

  const std::string retail = RetailText(e.Wholesale, e.MarkUp);
  if (retail.size() > 9) {
    reason = "the retail price worked out from " + f[kWholesale] + " and " + f[kMarkUp] +
             " is too long for its field";
    return false;
  }
  e.Retail = ToCents(retail);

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
  if (fileBytes.size() > kInventoryBytes) {
    notes.push_back("the bytes after entry " + std::to_string(kInventoryEntries) +
                    " are not exported: the suite does not read them");
  } else if (fileBytes.size() % kInventoryRecordSize != 0) {
    notes.push_back("the last entry has only " +
                    std::to_string(fileBytes.size() % kInventoryRecordSize) + " of " +
                    std::to_string(kInventoryRecordSize) +
                    " bytes; it is exported as the suite reads it");
  }
  InventoryTable table;
  ReadInventoryImage(fileBytes, table);
  const size_t held = std::min(fileBytes.size(), kInventoryBytes);
  const int count = static_cast<int>((held + kInventoryRecordSize - 1) / kInventoryRecordSize);

  std::string out = WriteRow({"description", "wholesale", "markup", "retail", "category"});
  for (int n = 1; n <= count; ++n) {
    const InventoryEntry e = table.Get(n);
    out += WriteRow({Cp437ToUtf8(TrimRight(e.Description)), CentsText(e.Wholesale),
                     FloatText(e.MarkUp), CentsText(e.Retail), IntegerText(e.Category)});
  }
  return out;
}

Import InventoryFromCsv(std::string_view csvText) {
  Import out;
  std::vector<Row> rows;
  if (!DataRows(csvText, kInventoryHeader, kInventoryEntries, rows, out.refused)) return out;
  InventoryTable table;
  for (size_t k = 0; k < rows.size(); ++k) {
    InventoryEntry e;
    std::string reason;
    if (EntryOfRow(rows[k], e, reason)) {
      table.Set(static_cast<int>(k) + 1, e);
    } else {
      out.refused.push_back({rows[k].number, reason});
    }
  }
  // Entries after the last description are not kept by the suite either.
  const int stored = table.LastDescribed();
  for (int n = stored + 1; n <= static_cast<int>(rows.size()); ++n) {
    const InventoryEntry e = table.Get(n);
    if (e.Wholesale != 0 || e.MarkUp != 0 || e.Category != 0) {
      const int lastRow = stored > 0 ? rows[stored - 1].number : 1;
      out.notes.push_back(DroppedRowsNote(lastRow));
      break;
    }
  }
  out.bytes = InventoryImage(table);
  return out;
}

}  // namespace karv::csv
