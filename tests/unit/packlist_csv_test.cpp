// Packing lists as CSV and back: round trips byte for byte of what the editor can
// write, the rows an import refuses, a spreadsheet's CSV, and exports of what the
// editor would refuse.
#include "tools/csv/packlist_csv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/records/money.h"
#include "common/records/numbers.h"
#include "common/records/packing_file.h"
#include "common/records/packing_rules.h"
#include "platform/text/text.h"
#include "tools/csv/csv_format.h"

namespace karv::csv {
namespace {

// A line as the editor makes it from typed text.
PackingLine Typed(const std::string& quantity, std::string description, const std::string& price) {
  PackingLine line;
  // Digits after the first decimal are cut, not rounded, before the value becomes a float: typed
  // "2.75" is stored as 2.7.
  line.Quantity = static_cast<float>(ValueOf(CutAfterFirstDecimal(quantity)));
  line.Description = description;
  // The text is padded with spaces to the full width, and anything past it is cut, so a
  // description of exactly 36 characters is the longest that stays whole.
  line.Description.resize(kPackingDescriptionWidth, ' ');
  line.Price = ToCents(price);
  // This comes last because LineTotal reads the quantity and price already set in the line. Its
  // result is dereferenced unchecked, so callers must pass figures whose total fits: 99999 at
  // 99.99 does, 99999 at 999.99 does not.
  line.Total = static_cast<int32_t>(*LineTotal(line));
  return line;
}

// Builds the file image that the editor would save. Lines in a PackingList are numbered from 1,
// hence the shift from the vector's index.
std::string FileOf(const std::vector<PackingLine>& lines) {
  PackingList list;
  for (size_t n = 0; n < lines.size(); ++n) list.Set(static_cast<int>(n) + 1, lines[n]);
  return PackingImage(list);
}

// Exports the file and imports the CSV again, expecting no notes from the export, no refused rows
// and the same bytes. A refusal ends only this helper, so the calling test goes on with its next
// list.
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
  ExpectRoundTrip(FileOf({
      Typed("3", "Bolt, 10mm \"hex\"", "1.50"),
      Typed("2.7", "Washer", "0.35"),  // 0.945: the total is worked out in decimal
      Typed("", "  second line of the washer", ""),
      Typed("-.5", "returned", "12"),
      Typed("99999", "123456789012345678901234567890123456", "99.99"),
      Typed("1", "dear \x9c \xcd", "999999.99"),
      Typed("", "", "-99999.99"),  // a price alone on a line inside the list
      Typed("", "", ""),           // an empty line inside the list keeps its place
      Typed("", "=SUM(A1)", ""),   // text alone that a spreadsheet would run
      Typed("0.1", "last", "0.01"),
  }));
  // A list without lines is zero bytes and must come back as zero bytes.
  ExpectRoundTrip("");
  // Every quantity of one decimal from -99.9 to 999.9 beside a price.
  std::vector<PackingLine> lines;
  // The step of 7 takes every seventh tenth, from -99.9, -99.2 and so on up to 999.8. As 7 and 10
  // share no factor, each digit still turns up after the point.
  for (int tenths = -999; tenths <= 9999; tenths += 7) {
    const int a = std::abs(tenths);
    // The sign is written separately because the whole part can be 0: tenths of -5 give "-0.5",
    // where -5 / 10 alone would lose the minus.
    const std::string typed =
        (tenths < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
    lines.push_back(Typed(typed, "q", "3.33"));
    // A list takes line numbers up to kPackingLines, so each full batch is checked and cleared
    // before the next line is added.
    if (lines.size() == kPackingLines) {
      ExpectRoundTrip(FileOf(lines));
      lines.clear();
    }
  }
  // The lines left over from the last, partly filled batch.
  ExpectRoundTrip(FileOf(lines));
}

// Puts the heading in front of the rows. The heading counts as row 1, so the first row passed in
// is row 2 in refusals and notes.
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
  // Many cases sit just past a limit that the round trip above reaches: a price of 999999.99 or
  // -99999.99 and 36 characters of text are taken there. "1,000" fits the five characters of its
  // field, so it is refused for its two readings, not for its length.
  const Case cases[] = {
      {"123456,x,1,", "longer than its field of 5 characters"},
      {"\"1,000.5\",x,1,", "longer than its field of 5 characters"},
      {"\"1,000\",x,1,", "\"1,000\" could be 1000 or 1.000"},
      {"$2,x,1,", "\"$2\" is not a number"},
      {"two,x,1,", "\"two\" is not a number"},
      {"1,1234567890123456789012345678901234567,1,", "37 characters long; its field holds 36"},
      {"1,\xE2\x82\xAC,1,", "no code page 437 form"},
      {"1,x,1000000,", "the price 1000000 is outside"},
      {"1,x,-100000,", "the price -100000 is outside"},
      {"1,x,12..5,", "\"12..5\" is not a number"},
      {"99999,x,999.99,", "the line total worked out from 99999 and 999.99 is too long"},
      {"1,x,1", "3 fields, not 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // A good row goes first, so that exactly one refusal, at row 3, shows that the good row was
    // not blamed and that the count includes the heading.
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
  // The text starts with a UTF-8 byte order mark and has capitals in its headings; neither may
  // stop the columns from being recognized.
  const std::string text =
      "\xEF\xBB\xBF"
      "Quantity,Description,Price,Total\r\n"
      "2.7,\"Washer, steel \"\"A2\"\"\",0.35,999\r\n"
      ",\"  M6, zinc\",,\r\n"
      ",,,\r\n";
  const Import result = PackingListFromCsv(text);
  ASSERT_TRUE(result.refused.empty()) << result.refused[0].reason;
  // Three rows follow the heading, but the blank one at the end takes up no record.
  ASSERT_EQ(result.bytes.size(), 2u * kPackingRecordSize);
  PackingList list;
  ReadPackingImage(result.bytes, list);
  const PackingLine washer = list.Get(1);
  EXPECT_EQ(washer.Quantity, 2.7f);
  // The doubled quotes become single ones, which leaves 18 characters, and 18 spaces fill the
  // field to 36. The comma inside the quotes does not split the cell.
  EXPECT_EQ(washer.Description, "Washer, steel \"A2\"" + std::string(18, ' '));
  EXPECT_EQ(washer.Price, 35);
  EXPECT_EQ(washer.Total, 95);  // 0.945 rounded half away from zero, not the CSV's 999
  EXPECT_EQ(list.Get(2).Description, "  M6, zinc" + std::string(26, ' '));
}

TEST(PackingListCsv, ALineWithAPriceAloneAfterTheLastKeptIsSaidToBeDropped) {
  // A price alone does not keep a line at the end of the list, though inside the list such a line
  // stays. The row is valid, so it is reported by a note and not as a refusal.
  const Import result = ImportRows({"1,a,1,", ",,5,"});
  EXPECT_TRUE(result.refused.empty());
  EXPECT_EQ(result.bytes.size(), size_t(kPackingRecordSize));
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_NE(result.notes[0].find("after row 2"), std::string::npos) << result.notes[0];
}

TEST(PackingListCsv, ExportShowsWhatTheEditorWouldRefuse) {
  PackingLine odd;
  // Set directly, since Typed would cut this to 2.7. A float holds 2.75 exactly, so the export can
  // show just these digits.
  odd.Quantity = 2.75f;
  // The control byte is one that code page 437 draws as a smiling face, which the export writes in
  // UTF-8. The four characters and 32 spaces fill the field.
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
  EXPECT_EQ(rows[1].fields, (std::vector<std::string>{"2.75", "\xE2\x98\xBAodd", "1.23", "-0.07"}));
  // Imported again, the line is what the editor makes of it, and both changes are named.
  const Import back = PackingListFromCsv(text);
  ASSERT_TRUE(back.refused.empty()) << back.refused[0].reason;
  PackingList list;
  ReadPackingImage(back.bytes, list);
  // The second decimal is cut as for typed text; rounding would have given 2.8.
  EXPECT_EQ(list.Get(1).Quantity, 2.7f);
  EXPECT_EQ(list.Get(1).Total, 332);  // 2.7 x 1.23 = 3.321
  ASSERT_EQ(back.notes.size(), 2u);
  EXPECT_EQ(back.notes[0],
            "the line total of row 2 differs from the one worked out from the quantity and the "
            "price; the worked-out one is stored");
  // Comparing with 0 asks that the note begin with these words; what follows them is left open.
  EXPECT_EQ(back.notes[1].find("row 2 holds numbers with more decimals than their fields"), 0u);
}

TEST(PackingListCsv, ALineOfTextAloneExportsWithEmptyNumberCells) {
  std::vector<std::string> notes;
  // The last line has typed zeros, yet it exports like the line with empty numbers: what counts is
  // that quantity, price and total are all zero beside some text.
  const std::string file = FileOf({Typed("3", "Bolt", "1.50"), Typed("", "  of steel", ""),
                                   Typed("", "", ""), Typed("0", "-", "0")});
  const std::string text = PackingListToCsv(file, notes);
  EXPECT_EQ(text,
            "quantity,description,price,total\r\n"
            "3,Bolt,1.50,4.50\r\n"
            ",\"  of steel\",,\r\n"
            "0,,0.00,0.00\r\n"  // an empty line: its zeros keep its place
            ",'-,,\r\n");
  const Import back = PackingListFromCsv(text);
  ASSERT_TRUE(back.refused.empty()) << back.refused[0].reason;
  EXPECT_TRUE(back.notes.empty());
  // Equal bytes also show that the apostrophe put before "-" in the CSV is taken off again on
  // import.
  EXPECT_EQ(back.bytes, file);
}

TEST(PackingListCsv, EveryFormTheEditorTakesIsTaken) {
  struct Case {
    std::string row;
    char fraction;
    float quantity;
    int32_t price;
    bool rounded;
  };
  // The fraction sign settles "1,000", which is 1 when the comma marks decimals. "$1,234.50" needs
  // no such help: with both signs present, the later one starts the decimals. The last member is
  // true where digits other than zero are lost, so "1,000" read as 1 expects no note.
  const Case cases[] = {
      {"2.75,x,1.50,", '.', 2.7f, 150, true},  // the editor cuts after one decimal
      {"\"2,5\",x,\"1,50\",", '.', 2.5f, 150, false},
      {"\"2,5\",x,\"1,50\",", ',', 2.5f, 150, false},
      {"1,x,1.005,", '.', 1, 101, true},  // as the editor shows it: "1.01"
      {"1,x,1.004,", '.', 1, 100, true},
      {"\"1,000\",x,\"$1,234.50\",", ',', 1, 123450, false},
      {"1000,x,\"1.234,50\",", ',', 1000, 123450, false},
      {"+.5,x,-$5,", '.', 0.5f, -500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row + " fraction " + c.fraction);
    NumberStyle style;
    style.fraction = c.fraction;
    const Import result =
        PackingListFromCsv("quantity,description,price,total\r\n" + c.row + "\r\n", style);
    ASSERT_TRUE(result.refused.empty()) << result.refused[0].reason;
    PackingList list;
    ReadPackingImage(result.bytes, list);
    EXPECT_EQ(list.Get(1).Quantity, c.quantity);
    EXPECT_EQ(list.Get(1).Price, c.price);
    // The total cell is empty in each case, so the stored total must follow from the quantity and
    // price as stored, after any cutting or rounding.
    EXPECT_EQ(list.Get(1).Total, *LineTotal(list.Get(1)));
    EXPECT_EQ(result.notes.size(), c.rounded ? 1u : 0u);
  }
}

TEST(PackingListCsv, ASemicolonFileWithBlankRowsAndStaleTotals) {
  const std::string text =
      "Quantity;Description;Price;Total\r\n"
      "2,5;Washer, steel;0,35;0,88\r\n"  // 0.875: as worked out
      ";;;\r\n"
      "3;Bolt;1,50;4,00\r\n"  // 4.50 worked out
      ";  zinc;;\r\n";
  // With semicolons between cells, the unquoted comma in "Washer, steel" is plain text and the
  // commas in numbers mark decimals.
  const Import result = PackingListFromCsv(text);
  ASSERT_TRUE(result.refused.empty()) << result.refused[0].reason;
  ASSERT_EQ(result.bytes.size(), 3u * kPackingRecordSize);
  PackingList list;
  ReadPackingImage(result.bytes, list);
  EXPECT_EQ(list.Get(1).Total, 88);
  EXPECT_EQ(list.Get(2).Total, 450);
  EXPECT_EQ(TrimRight(list.Get(3).Description), "  zinc");
  // Only the bolt's total is reported: 0,88 agrees with the rounded 0.875, and the empty total
  // beside the zinc is no disagreement.
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_NE(result.notes[0].find("line total of row 4 differs"), std::string::npos)
      << result.notes[0];
}

}  // namespace
}  // namespace karv::csv
