// INVNTORY.DAT as CSV and back: one row per entry under the header row
//   description,wholesale,markup,retail,category
// Export writes amounts as decimal text with "." (12.50), the mark-up as a decimal
// factor (0.5); import also reads them as a spreadsheet formats them (numbers_text.h).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/csv/import.h"

namespace karv::csv {

constexpr std::string_view kInventoryHeader = "description,wholesale,markup,retail,category";

// Every entry the file's bytes hold, as they are (values the editor would refuse
// too), in UTF-8, descriptions safe to open in a spreadsheet (SafeText). notes tells of
// bytes the suite does not read as entries.
std::string InventoryToCsv(std::string_view fileBytes, std::vector<std::string>& notes);

// The file's bytes for the CSV text, as the inventory editor would have written them:
// descriptions in code page 437 padded to 30, amounts in hundredths, the retail price
// worked out again from the wholesale price and the mark-up (a CSV's retail price
// that differs is named in a note). Rows the editor would not take are refused, each
// with its reason; rows of empty cells are passed over.
Import InventoryFromCsv(std::string_view csvText, const NumberStyle& style);
Import InventoryFromCsv(std::string_view csvText);  // the suite's defaults: "$" and "."

}  // namespace karv::csv
