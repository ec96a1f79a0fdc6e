// Packing lists as CSV and back: round trips byte for byte of what the editor can
// write, the rows an import refuses, a spreadsheet's CSV, and exports of what the
// editor would refuse.
#include "tools/csv/packlist_csv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "invpack/money.h"
#include "invpack/numbers.h"
#include "invpack/packing.h"
#include "invpack/packing_file.h"
#include "invpack/packing_rules.h"
#include "tools/csv/csv_format.h"

namespace karv::csv {
namespace {

// A line as the editor makes it from typed text.
PackingLine Typed(const std::string& quantity, std::string description, const std::string& price) {
  // Quantity and Price have to be set before Total, because LineTotal works from both. Its result
  // is dereferenced directly, so a caller passes values that do have a total.
  PackingLine line;
  line.Quantity = static_cast<float>(ValueOf(CutAfterFirstDecimal(quantity)));
  line.Description = description;
  // The field has a fixed width of 36: a shorter text is padded with blanks and a longer one would
  // be cut, so both sides of a round trip compare at full width.
  line.Description.resize(kPackingDescriptionWidth, ' ');
  line.Price = ToCents(price);
  line.Total = static_cast<int32_t>(*LineTotal(line));
  return line;
}

std::string FileOf(const std::vector<PackingLine>& lines) {
  PackingList list;
  for (size_t n = 0; n < lines.size(); ++n) list.Set(static_cast<int>(n) + 1, lines[n]);
  return PackingImage(list);
}

// Compares the images as bytes, so a change in padding, rounding or the number of records shows as
// well as a changed value. A failed ASSERT leaves this helper, not the test that called it.
void ExpectRoundTrip(const std::string& file) {
  std::vector<std::string> notes;
  const std::string text = PackingListToCsv(file, notes);
  EXPECT_TRUE(notes.empty());
  const Import back = PackingListFromCsv(text);
  ASSERT_TRUE(back.refused.empty())
      << "row " << back.refused[0].row << ": " << back.refused[0].reason << "\n"
      << text;
  EXPECT_EQ(back.bytes, file) << text;
}

TEST(PackingListCsv, WhatTheEditorWritesComesBackByteForByte) {
  // Several lines sit on a limit: the digits fill the description's 36 characters, and 99999 x
  // 99.99 gives 999890001 cents, which still fits an int32_t. The line with a price alone survives
  // because another line follows it.
  ExpectRoundTrip(FileOf({
      Typed("3", "Bolt, 10mm \"hex\"", "1.50"),
      Typed("2.7", "Washer", "0.35"),  // 0.945: the total is worked out in decimal
      Typed("", "  second line of the washer", ""),
      Typed("-.5", "returned", "12"),
      Typed("99999", "123456789012345678901234567890123456", "99.99"),
      Typed("1", "dear \x9c \xcd", "999999.99"),
      Typed("", "", "-99999.99"),  // a price alone on a line inside the list
      Typed("0.1", "last", "0.01"),
  }));
  // An empty file is a list without lines and has to come back empty, with no notes.
  ExpectRoundTrip("");
  // Every quantity of one decimal from -99.9 to 999.9 beside a price.
  std::vector<PackingLine> lines;
  // A step of 7 shares no factor with 10, so each last digit turns up: -99.9, -99.2, -98.5 and on
  // to 999.8.
  for (int tenths = -999; tenths <= 9999; tenths += 7) {
    const int a = std::abs(tenths);
    // The sign is written apart because integer division would lose it: -5 tenths gives a = 5 and
    // the text "-0.5", while -5 / 10 is a plain 0.
    const std::string typed =
        (tenths < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
    lines.push_back(Typed(typed, "q", "3.33"));
    // A list holds kPackingLines lines, so a full batch is checked and the next one begins empty.
    // The rest is checked after the loop.
    if (lines.size() == kPackingLines) {
      ExpectRoundTrip(FileOf(lines));
      lines.clear();
    }
  }
  ExpectRoundTrip(FileOf(lines));
}

// The heading is row 1 of the text, so rows[0] is reported as row 2.
Import ImportRows(const std::vector<std::string>& rows) {
  std::string text = "quantity,description,price,total\r\n";
  for (const auto& r : rows) text += r + "\r\n";
  return PackingListFromCsv(text);
}

TEST(PackingListCsv, RowsTheEditorWouldNotTakeAreRefusedWithTheirReason) {
  struct Case {
    const char* row;
    const char* reason;
  };
  // The total is left empty in the four-field rows, so the refusal comes from another field. In
  // the case of the long total, 99999 x 99999 cents is 9999800001, beyond an int32_t.
  const Case cases[] = {
      {"2.75,x,1,", "\"2.75\" has more than one decimal"},
      {"123456,x,1,", "longer than its field of 5 characters"},
      {"two,x,1,", "\"two\" is not a number"},
      {"1,1234567890123456789012345678901234567,1,", "37 characters long; its field holds 36"},
      {"1,\xE2\x82\xAC,1,", "no code page 437 form"},
      {"1,x,1000000,", "the price 1000000 is outside"},
      {"1,x,-100000,", "the price -100000 is outside"},
      {"1,x,1.005,", "\"1.005\" has more than 2 decimals"},
      {"99999,x,999.99,", "the line total worked out from 99999 and 999.99 is too long"},
      {"1,x,1", "3 fields, not 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // The good row comes first to show that one bad row neither hides nor refuses its neighbour;
    // the bad one is therefore row 3.
    const Import result = ImportRows({"1,fine,1,1", c.row});
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0].row, 3);
    EXPECT_NE(result.refused[0].reason.find(c.reason), std::string::npos)
        << result.refused[0].reason;
  }
  // An inventory's CSV is no packing list.
  EXPECT_EQ(PackingListFromCsv("description,wholesale,markup,retail,category\r\n").refused.size(),
            1u);
}

TEST(PackingListCsv, ASpreadsheetsCsvImportsWithItsTotalsWorkedOutAgain) {
  // Covers a UTF-8 byte order mark, headings in capitals, quoted commas and doubled quotes, a
  // wrong total, and a closing row of bare commas.
  const std::string text =
      "\xEF\xBB\xBF"
      "Quantity,Description,Price,Total\r\n"
      "2.7,\"Washer, steel \"\"A2\"\"\",0.35,999\r\n"
      ",\"  M6, zinc\",,\r\n"
      ",,,\r\n";
  const Import result = PackingListFromCsv(text);
  ASSERT_TRUE(result.refused.empty()) << result.refused[0].reason;
  // Two records from three rows: the row of bare commas at the end leaves none.
  ASSERT_EQ(result.bytes.size(), 2u * kPackingRecordSize);
  PackingList list;
  ReadPackingImage(result.bytes, list);
  const PackingLine washer = list.Get(1);
  EXPECT_EQ(washer.Quantity, 2.7f);
  EXPECT_EQ(washer.Description, "Washer, steel \"A2\"" + std::string(18, ' '));
  EXPECT_EQ(washer.Price, 35);
  EXPECT_EQ(washer.Total, 95);  // 0.945 rounded half away from zero, not the CSV's 999
  EXPECT_EQ(list.Get(2).Description, "  M6, zinc" + std::string(26, ' '));
}

TEST(PackingListCsv, ALineWithAPriceAloneAfterTheLastKeptIsSaidToBeDropped) {
  const Import result = ImportRows({"1,a,1,", ",,5,"});
  EXPECT_TRUE(result.refused.empty());
  EXPECT_EQ(result.bytes.size(), size_t(kPackingRecordSize));
  // The price alone is in row 3 and the last line kept is in row 2, the row the note names.
  // Dropping it is a note and not a refusal, so the import still yields its one record.
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_NE(result.notes[0].find("after row 2"), std::string::npos) << result.notes[0];
}

TEST(PackingListCsv, ExportShowsWhatTheEditorWouldRefuse) {
  // Filled in by hand, since Typed would cut 2.75 to one decimal and work out the total itself.
  PackingLine odd;
  odd.Quantity = 2.75f;
  odd.Description = std::string("\x01odd", 4) + std::string(32, ' ');
  odd.Price = 123;
  odd.Total = -7;  // not quantity x price: shown as stored
  std::vector<std::string> notes;
  const std::string text = PackingListToCsv(FileOf({odd}), notes);
  std::vector<Row> rows;
  int badRow = 0;
  std::string error;
  ASSERT_TRUE(ReadRows(text, rows, badRow, error));
  ASSERT_EQ(rows.size(), 2u);
  // Byte 0x01 is exported as its code page 437 picture in UTF-8, the padding is gone, and the
  // cents 123 and -7 read 1.23 and -0.07.
  EXPECT_EQ(rows[1].fields, (std::vector<std::string>{"2.75", "\xE2\x98\xBAodd", "1.23", "-0.07"}));
  // The export can be read as CSV but not imported: 2.75 has more than one decimal.
  EXPECT_EQ(PackingListFromCsv(text).refused.size(), 1u);
}

}  // namespace
}  // namespace karv::csv
