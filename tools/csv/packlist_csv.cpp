/*
 * Converts a packing list between its file image and CSV, with a PackingList in the middle both
 * ways. An export writes the stored values of each line the file's size accounts for. An import
 * has DataRows check the header and the field counts, then LineOfRow checks and converts each row,
 * working out the total last because it depends on the quantity and the price.
 */
#include "tools/csv/packlist_csv.h"

#include <algorithm>

#include "common/text/text.h"
#include "invpack/money.h"
#include "invpack/numbers.h"
#include "invpack/packing.h"
#include "invpack/packing_file.h"
#include "invpack/packing_rules.h"
#include "tools/csv/cp437_text.h"
#include "tools/csv/numbers_text.h"

namespace karv::csv {
namespace {

// Positions in a row, in the order of kPackingHeader.
enum Column { kQuantity, kDescription, kPrice, kTotal };

// The quantity field of the editor is 5 characters wide.
constexpr size_t kQuantityWidth = 5;

std::string_view Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  // A field of blanks alone must leave here: substr throws when it starts at npos.
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The line of a row as the editor takes its fields in, or the reason it would not.
bool LineOfRow(const Row& row, PackingLine& line, std::string& reason) {
  const auto& f = row.fields;
  if (!CheckDecimal(f[kQuantity], 1, reason)) return false;
  // Outer blanks are free, but a sign and the point take up width: " 12.5 " counts as 4
  // characters, while "1000.5" has 6 and is refused.
  if (Trimmed(f[kQuantity]).size() > kQuantityWidth) {
    reason = "the quantity " + f[kQuantity] + " is longer than its field of 5 characters";
    return false;
  }
  // CheckDecimal has passed the text by now, so it holds at most one decimal. The value is
  // narrowed to single precision, and the total is worked out from that stored value.
  line.Quantity = static_cast<float>(ValueOf(CutAfterFirstDecimal(f[kQuantity])));

  std::string description;
  if (!DescriptionBytes(f[kDescription], kPackingDescriptionWidth, description, reason))
    return false;
  line.Description = description;
  // Only pads: a description longer than the field was refused above.
  line.Description.resize(kPackingDescriptionWidth, ' ');

  if (!CheckDecimal(f[kPrice], 2, reason)) return false;
  if (!PriceAccepted(ValueOf(f[kPrice]))) {
    reason = "the price " + f[kPrice] + " is outside -99999.99 to 999999.99";
    return false;
  }
  line.Price = ToCents(f[kPrice]);

  // Needs line.Quantity and line.Price already set. The width is tested on the total as formatted
  // text, before the number itself is stored.
  if (TotalText(line, "#######.##").size() > kTotalWidth) {
    reason = "the line total worked out from " + f[kQuantity] + " and " + f[kPrice] +
             " is too long for its field";
    return false;
  }
  line.Total = static_cast<int32_t>(*LineTotal(line));
  return true;
}

}  // namespace

std::string PackingListToCsv(std::string_view fileBytes, std::vector<std::string>& notes) {
  const int count =
      RecordsToExport(fileBytes.size(), kPackingRecordSize, kPackingLines, "line", notes);
  PackingList list;
  ReadPackingImage(fileBytes, list);

  // Must name the same columns as kPackingHeader, which an import compares with the first row.
  std::string out = WriteRow({"quantity", "description", "price", "total"});
  for (int n = 1; n <= count; ++n) {
    const PackingLine line = list.Get(n);
    // The total goes out as the file has it, even where quantity and price would give another.
    out += WriteRow({FloatText(line.Quantity), Cp437ToUtf8(TrimRight(line.Description)),
                     CentsText(line.Price), CentsText(line.Total)});
  }
  return out;
}

Import PackingListFromCsv(std::string_view csvText) {
  Import out;
  std::vector<Row> rows;
  // A text refused as a whole returns with no bytes and no notes.
  if (!DataRows(csvText, kPackingHeader, kPackingLines, rows, out.refused)) return out;
  PackingList list;
  ReadRowsInto<PackingLine>(rows, list, LineOfRow, out.refused);
  // Lines after the last one described or with a total are not kept by the suite.
  NoteDroppedRows(
      rows, list, list.LastKept(),
      [](const PackingLine& line) { return line.Quantity != 0 || line.Price != 0; }, out.notes);
  // Filled even when some rows were refused, so it is only of use when out.refused is empty.
  out.bytes = PackingImage(list);
  return out;
}

}  // namespace karv::csv
