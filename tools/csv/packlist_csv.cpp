/*
 * Turns the bytes of a packing list into CSV text and CSV text back into such bytes. Export reads
 * the image into a PackingList and writes one row per record. Import hands ReadCsvRows a callback
 * that checks a row, builds a PackingLine from it and stores it in the list under its record
 * number. The image is made from that list after the last row, and only if no row was refused.
 * What was dropped, changed or rounded on the way ends up in the notes.
 */
#include "tools/csv/packlist_csv.h"

#include <algorithm>
#include <cstring>

#include "common/records/money.h"
#include "common/records/numbers.h"
#include "common/records/packing_file.h"
#include "common/records/packing_rules.h"
#include "platform/text/text.h"
#include "tools/csv/cp437_text.h"
#include "tools/csv/numbers_text.h"

namespace karv::csv {
namespace {

// Indexes into Row::fields, in the order of kPackingHeader; the export writes its cells in the
// same order, so all three must change together.
enum Column { kQuantity, kDescription, kPrice, kTotal };

// The quantity field of the editor is 5 characters wide.
constexpr size_t kQuantityWidth = 5;

// A line of text alone: a description and no number at all (not even a -0 quantity).
bool TextOnly(const PackingLine& line) {
  // Compares the bits because -0.0f == 0 is true, while its bits are 0x80000000. A line with a -0
  // quantity therefore goes out with its numbers and not with empty cells.
  uint32_t quantityBits = 0;
  std::memcpy(&quantityBits, &line.Quantity, sizeof quantityBits);
  return quantityBits == 0 && line.Price == 0 && line.Total == 0 &&
         !TrimRight(line.Description).empty();
}

// The line of a row as the editor takes its fields in, or the reason it would not.
bool LineOfRow(const Row& row, PackingLine& line, const NumberStyle& style, std::string& reason,
               RowFlags& flags) {
  const auto& f = row.fields;
  std::string plain;
  const std::string quantityCell = TrimBlanks(f[kQuantity]);
  if (!PlainNumber(quantityCell, style, CellKind::Plain, plain, reason)) return false;
  // The width is measured on the plain text, not on the cell: "10 000" becomes "10000" and fits,
  // while "1 234.5" becomes "1234.5", six characters, and is refused.
  if (plain.size() > kQuantityWidth) {
    reason = "the quantity " + quantityCell + " is longer than its field of 5 characters";
    return false;
  }
  // The stored quantity is the cut one, so "2.57" counts as 2.5; the flag is what later tells the
  // user about it.
  line.Quantity = static_cast<float>(ValueOf(CutAfterFirstDecimal(plain)));
  flags.rounded = MoreDecimals(plain, 1);

  std::string description;
  if (!DescriptionBytes(f[kDescription], kPackingDescriptionWidth, description, reason))
    return false;
  line.Description = description;
  // A record's description has a fixed width, so a shorter one is filled up with blanks at its
  // end.
  line.Description.resize(kPackingDescriptionWidth, ' ');

  const std::string priceCell = TrimBlanks(f[kPrice]);
  if (!PlainNumber(priceCell, style, CellKind::Amount, plain, reason)) return false;
  const double price = ValueOf(plain);
  if (!PriceAccepted(price)) {
    reason = "the price " + priceCell + " is outside -99999.99 to 999999.99";
    return false;
  }
  line.Price = StoredPrice(price);
  flags.rounded = flags.rounded || MoreDecimals(plain, 2);

  // The total is worked out from the fields of line, so the quantity and price must be stored
  // before this point.
  if (TotalText(line, "#######.##").size() > kTotalWidth) {
    reason = "the line total worked out from " + quantityCell + " and " + priceCell +
             " is too long for its field";
    return false;
  }
  line.Total = static_cast<int32_t>(*LineTotal(line));
  // The CSV's own total is only compared, never stored; a different amount sets the flag behind
  // the "line total" note.
  flags.changed = NamesOtherAmount(f[kTotal], style, line.Total);
  return true;
}

}  // namespace

std::string PackingListToCsv(std::string_view fileBytes, std::vector<std::string>& notes) {
  const int count =
      RecordsToExport(fileBytes.size(), kPackingRecordSize, kPackingLines, "line", notes);
  PackingList list;
  ReadPackingImage(fileBytes, list);

  std::string out = WriteRow({"quantity", "description", "price", "total"});
  for (int n = 1; n <= count; ++n) {
    const PackingLine line = list.Get(n);
    const std::string description = SafeText(Cp437ToUtf8(TrimRight(line.Description)));
    // Empty number cells read back as 0, so a line of text alone survives the round trip.
    if (TextOnly(line)) {
      out += WriteRow({"", description, "", ""});
    } else {
      out += WriteRow(
          {FloatText(line.Quantity), description, CentsText(line.Price), CentsText(line.Total)});
    }
  }
  return out;
}

Import PackingListFromCsv(std::string_view csvText, const NumberStyle& style) {
  Import out;
  PackingList list;
  const auto take = [&list](const Row& row, int record, const NumberStyle& s, std::string& reason,
                            RowFlags& flags) {
    // The row is built in a line of its own, so a refused row leaves the list as it was.
    PackingLine line;
    if (!LineOfRow(row, line, s, reason, flags)) return false;
    list.Set(record, line);
    return true;
  };
  const RowsRead read = ReadCsvRows(csvText, kPackingHeader, kPackingLines, style, take, out);
  // One refused row is enough to stop here, before out.bytes is filled and before the notes below
  // are added.
  if (out.refusedRows > 0) return out;
  // Lines after the last one described or with a total are not kept by the suite.
  NoteDroppedRows(
      read, list, list.LastKept(),
      [](const PackingLine& line) { return line.Quantity != 0 || line.Price != 0; }, out.notes);
  NoteChangedRows(read.changed, "line total", "the quantity and the price", out.notes);
  NoteRoundedRows(read.rounded,
                  "as the editor stores them, quantities are cut after one decimal and prices "
                  "taken to the hundredth",
                  out.notes);
  out.bytes = PackingImage(list);
  return out;
}

Import PackingListFromCsv(std::string_view csvText) {
  return PackingListFromCsv(csvText, NumberStyle{});
}

}  // namespace karv::csv
