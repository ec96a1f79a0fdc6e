// A packing list (*.PKL) as CSV and back: one row per line under the header row
//   quantity,description,price,total
// The quantity is a decimal number (the editor keeps one decimal); the price each and
// the line total are amounts, exported as decimal text with "." (12.50). A line of
// text alone exports with empty number cells.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/csv/import.h"

namespace karv::csv {

constexpr std::string_view kPackingHeader = "quantity,description,price,total";

// Every line the file's bytes hold, as they are, in UTF-8, descriptions safe to open
// in a spreadsheet (SafeText). notes tells of bytes the suite does not read as lines.
std::string PackingListToCsv(std::string_view fileBytes, std::vector<std::string>& notes);

// The file's bytes for the CSV text, as the packing-list editor would have written
// them: descriptions in code page 437 padded to 36, the price each in hundredths, the
// line total worked out again from the quantity and the price (a CSV's total that
// differs is named in a note). Rows the editor would not take are refused, each with
// its reason; rows of empty cells are passed over.
Import PackingListFromCsv(std::string_view csvText, const NumberStyle& style);
Import PackingListFromCsv(std::string_view csvText);  // the suite's defaults: "$" and "."

}  // namespace karv::csv
