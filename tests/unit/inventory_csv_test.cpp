// The inventory as CSV and back: the CSV text itself (a spreadsheet's quoting, line
// ends and byte-order mark), round trips byte for byte of what the editor can write,
// the rows an import refuses and why, and exports of what the editor would refuse.
#include "tools/csv/inventory_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/records/inventory_file.h"
#include "common/records/inventory_rules.h"
#include "common/records/money.h"
#include "common/records/numbers.h"
#include "platform/text/text.h"
#include "tools/csv/csv_format.h"
#include "tools/csv/numbers_text.h"

namespace karv::csv {
namespace {

using Fields = std::vector<std::string>;

// A failed read is an EXPECT because an ASSERT cannot be used in a function that returns a value;
// the test goes on with whatever rows were read.
std::vector<Row> Rows(std::string_view text) {
  std::vector<Row> rows;
  int badRow = 0;
  std::string error;
  EXPECT_TRUE(ReadRows(text, rows, badRow, error)) << "row " << badRow << ": " << error;
  return rows;
}

TEST(CsvFormat, ReadsWhatASpreadsheetWrites) {
  // The literals are split where a letter follows a hex escape: an escape takes in every hex digit
  // behind it, so \xBF followed directly by "a" would be read as one number.
  const auto rows = Rows(
      "\xEF\xBB\xBF"
      "a,b,c\r\n"
      "\"Bolt, 10mm \"\"hex\"\"\",,\"two\r\nlines\"\r\n"
      "\r\n"  // an empty row still counts
      "x,\"\",y\n"
      "last,row,\"\"");
  // Five rows are written and four returned: the empty one is left out but keeps its number, so x
  // is row 4. The line break inside the quoted field of row 2 does not count as a row end.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].fields, (Fields{"a", "b", "c"}));
  EXPECT_EQ(rows[1].fields, (Fields{"Bolt, 10mm \"hex\"", "", "two\r\nlines"}));
  EXPECT_EQ(rows[2].number, 4);
  EXPECT_EQ(rows[2].fields, (Fields{"x", "", "y"}));
  EXPECT_EQ(rows[3].number, 5);
  // The text ends without a line end, right after an empty quoted field; the field and the row
  // must still be delivered.
  EXPECT_EQ(rows[3].fields, (Fields{"last", "row", ""}));
}

TEST(CsvFormat, TextThatIsNoCsvIsRefusedWithItsRow) {
  struct Case {
    std::string text;
    int row;
    const char* reason;
  };
  const std::string huge(kMaxFieldBytes + 1, 'x');
  // Rows are counted from 1 with empty ones included, which makes the stray quote of the third
  // case row 3. In the last case kMaxFields commas put the x into field 257, one past the limit.
  const Case cases[] = {
      {"a,b\r\n\"open,b\r\nmore", 2, "not closed"},
      {"a,b\r\nc,\"quoted\"tail\r\n", 2, "text after a closing quote"},
      {"a,b\r\n\r\nc,ab\"c\r\n", 3, "a quote inside a field"},
      // no field and no row grows with the text
      {"a,b\r\nc," + huge + "\r\n", 2, "a field longer than 4096 bytes"},
      {"a,b\r\n\"" + huge + "\",c\r\n", 2, "a field longer than 4096 bytes"},
      {"a,b\r\n" + std::string(kMaxFields, ',') + "x\r\n", 2, "more than 256 fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    std::vector<Row> rows;
    int badRow = 0;
    std::string error;
    EXPECT_FALSE(ReadRows(c.text, rows, badRow, error));
    EXPECT_EQ(badRow, c.row);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(CsvFormat, AFieldAtTheLimitAndEmptyFieldsPastTheMostAreTaken) {
  const std::string longest(kMaxFieldBytes, 'x');
  // The row has 514 fields: the two long ones and 512 empty ones. Those past the 256th are dropped
  // because they are empty; the test above shows that text in field 257 refuses the row.
  const auto rows =
      Rows("\"" + longest + "\"," + longest + std::string(2 * kMaxFields, ',') + "\n");
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].fields.size(), kMaxFields);
  EXPECT_EQ(rows[0].fields[0], longest);
  EXPECT_EQ(rows[0].fields[1], longest);
}

TEST(CsvFormat, FieldsAreQuotedOnlyWhenTheyMustBe) {
  EXPECT_EQ(WriteRow({"plain", "", "12.50"}), "plain,,12.50\r\n");
  EXPECT_EQ(WriteRow({"a,b", "say \"hi\"", "line\nend", " lead", "trail "}),
            "\"a,b\",\"say \"\"hi\"\"\",\"line\nend\",\" lead\",\"trail \"\r\n");
  // What is written reads back as it was.
  const Fields odd = {"a,b", "\"", "\r\n", " x ", ""};
  EXPECT_EQ(Rows(WriteRow(odd))[0].fields, odd);
}

// An entry as the editor makes it from typed text.
InventoryEntry Typed(std::string description, const std::string& wholesale,
                     const std::string& markUp, int category) {
  InventoryEntry e;
  e.Description = description;
  // Cuts a longer description and pads a shorter one, as the file holds the blanks up to the full
  // 30 characters.
  e.Description.resize(kDescriptionWidth, ' ');
  e.Wholesale = ToCents(FormatUsing("#####.##", ValueOf(wholesale)));
  e.MarkUp = StoredMarkUp(ValueOf(markUp));
  // value() throws if no retail price can be worked out, so a test must choose prices whose retail
  // fits: 49999.99 with a mark-up of 1 gives 99999.98 and just does.
  e.Retail = static_cast<int32_t>(RetailCents(e.Wholesale, e.MarkUp).value());
  e.Category = static_cast<int16_t>(category);
  return e;
}

std::string FileOf(const std::vector<InventoryEntry>& entries) {
  InventoryTable table;
  for (size_t n = 0; n < entries.size(); ++n) table.Set(static_cast<int>(n) + 1, entries[n]);
  return InventoryImage(table);
}

void ExpectRoundTrip(const std::string& file) {
  std::vector<std::string> notes;
  const std::string text = InventoryToCsv(file, notes);
  EXPECT_TRUE(notes.empty());
  const Import back = InventoryFromCsv(text);
  // An ASSERT here ends only this helper; the test that called it goes on with its next list.
  ASSERT_TRUE(back.refused.empty())
      << "row " << back.refused[0].row << ": " << back.refused[0].reason << "\n"
      << text;
  EXPECT_TRUE(back.notes.empty());
  EXPECT_EQ(back.bytes, file) << text;
}

TEST(InventoryCsv, WhatTheEditorWritesComesBackByteForByte) {
  const std::string pound("\x9c"), eAcute("\x82"), box("\xcd\xcd"), smiley("\x01");
  // Bytes from 0x80 up are code page 437 and have to survive the way through UTF-8, as do control
  // codes such as 0x01. The entry without a description must not be last, since numbers after the
  // last description are dropped.
  const std::vector<InventoryEntry> entries = {
      Typed("Bolt, 10mm \"hex\"", "1.25", ".5", 2),
      Typed("   leading blanks", "10", "0.33", 10),
      Typed("", "7.5", "", 3),  // no description, numbers kept: an entry inside the list
      Typed("Caf" + eAcute + " " + pound + "5 " + box + smiley + "\x7f\xff", "99999.99", "", 0),
      Typed("123456789012345678901234567890", "-9999.99", "-.99", 1),
      Typed("mark-up only", "", "9.99", 0),
      Typed("refund", "-0.05", "0.01", 0),
      Typed("almost too dear", "49999.99", "1", 4),
  };
  ExpectRoundTrip(FileOf(entries));
  ExpectRoundTrip("");  // an empty inventory: the header alone
}

// Round trips of the entries in lists of at most 735.
void ExpectRoundTrips(const std::vector<InventoryEntry>& entries) {
  // One file holds 735 entries, so a longer list is checked in slices, the last one possibly
  // shorter.
  for (size_t first = 0; first < entries.size(); first += kInventoryEntries) {
    const size_t end = std::min(entries.size(), first + kInventoryEntries);
    ExpectRoundTrip(FileOf({entries.begin() + first, entries.begin() + end}));
  }
}

TEST(InventoryCsv, EveryMarkUpAndAmountTheEditorCanStoreComesBack) {
  std::vector<InventoryEntry> entries;
  // The 1099 mark-ups run from -0.99 to 9.99. In C++ the remainder of a negative k is negative or
  // zero, so those categories are set to 0, while the others go through 0 to 10.
  for (int k = -99; k <= 999; ++k)  // every mark-up the "#.##" field can hold
    entries.push_back(Typed("m", "1", FormatUsing("#.##", k / 100.0), k % 11 < 0 ? 0 : k % 11));
  // Wholesale prices from -9999.99 to 99999.99 in a prime stride, and both ends.
  for (int cents = -999999; cents <= 9999999; cents += 9973)
    entries.push_back(Typed("w", CentsText(cents), "", 0));
  // The stride stops at 99902.47, as one more step would pass the top, so the highest price is
  // added by hand. With 1103 prices from the stride there are 2203 entries in three lists.
  entries.push_back(Typed("w", "99999.99", "", 0));
  ExpectRoundTrips(entries);
}

// The number fields of the header and of each row; the description is column one.
Import ImportRows(const std::vector<std::string>& rows) {
  // The header is CSV row 1, so the first string is row 2. A string may hold several lines, which
  // some tests use to pass a whole body.
  std::string text = "description,wholesale,markup,retail,category\r\n";
  for (const auto& r : rows) text += r + "\r\n";
  return InventoryFromCsv(text);
}

TEST(InventoryCsv, RowsTheEditorWouldNotTakeAreRefusedWithTheirReason) {
  struct Case {
    const char* row;
    const char* reason;
  };
  // The limits are those of the number fields: the eight places of "#####.##" hold 99999.99 but
  // only -9999.99 once a sign takes one. The retail case is refused although both its inputs are
  // within range: 99999.99 times 1.01 is about 100999.99, one digit too many.
  const Case cases[] = {
      {"1234567890123456789012345678901,1,,,", "31 characters long; its field holds 30"},
      {"price \xE2\x82\xAC"
       "5,1,,,",
       "U+20AC \"\xE2\x82\xAC\" has no code page 437 form"},
      {"tab\there,1,,,", "U+0009 has no code page 437 form"},
      {"bad \xC3,1,,,", "not UTF-8"},
      {"x,100000,,,", "wholesale price 100000 is outside"},
      {"x,-10000,,,", "wholesale price -10000 is outside"},
      {"x,\"1,234\",,,", "\"1,234\" could be 1234 or 1.234"},
      {"x,12..5,,,", "\"12..5\" is not a number"},
      {"x,\xC2\xA3"
       "5,,,",
       "is not a number"},                      // not the suite's currency symbol
      {"x,'5,,,", "\"'5\" is not a number"},    // an apostrophe is for text cells
      {"x,50%,,,", "\"50%\" is not a number"},  // per cent is for the mark-up
      {"x,twelve,,,", "\"twelve\" is not a number"},
      {"x,1e3,,,", "\"1e3\" is not a number"},
      {"x,1,10,,", "mark-up 10 is outside"},
      {"x,1,-1,,", "mark-up -1 is outside"},
      {"x,1,50,,", "mark-up 50 is outside -0.99 to 9.99 (50 per cent is 0.5 or 50%)"},
      {"x,1,1000%,,", "mark-up 1000% is outside"},
      {"x,99999.99,0.01,,", "retail price worked out from 99999.99 and 0.01 is too long"},
      {"x,1,,,11", "category 11 is above 10"},
      {"x,1,,,-1", "\"-1\" is not a whole number"},
      {"x,1,,,2.5", "\"2.5\" is not a whole number"},
      {"x,1,,", "4 fields, not 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const Import result = ImportRows({"fine,1.00,0.5,1.50,1", c.row});
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0].row, 3);
    EXPECT_NE(result.refused[0].reason.find(c.reason), std::string::npos)
        << result.refused[0].reason;
  }
}

TEST(InventoryCsv, EveryRefusedRowIsNamedNotOnlyTheFirst) {
  const Import result = ImportRows({"a,x,,,", "good,1,,,", "c,1,,,99", "d,1,,,"});
  ASSERT_EQ(result.refused.size(), 2u);
  EXPECT_EQ(result.refused[0].row, 2);
  EXPECT_EQ(result.refused[1].row, 4);
}

TEST(InventoryCsv, AHeaderOtherThanTheInventorysOrTooManyRowsRefuseTheWholeText) {
  // at() throws when the list is empty, so a header that is wrongly accepted fails the test
  // instead of reading past the end.
  EXPECT_EQ(InventoryFromCsv("quantity,description,price,total\r\n").refused.at(0).row, 1);
  EXPECT_EQ(InventoryFromCsv("").refused.at(0).row, 1);
  // These 736 rows of data are one too many. The header is row 1 and the 735 that fit are rows 2
  // to 736, so the refusal names row 737.
  std::vector<std::string> rows(kInventoryEntries + 1, "x,1,,,");
  const Import result = ImportRows(rows);
  ASSERT_EQ(result.refused.size(), 1u);
  EXPECT_EQ(result.refused[0].row, kInventoryEntries + 2);
}

TEST(InventoryCsv, ASpreadsheetsCsvImports) {
  // Column names in other case, a byte-order mark, CR LF, quoted fields with commas
  // and quotes, a stale retail price (worked out again, and named), empty trailing rows.
  const std::string text =
      "\xEF\xBB\xBF"
      "Description,Wholesale,MarkUp,Retail,Category\r\n"
      "\"Bolt, 10mm \"\"hex\"\"\",10,0.5,999.00,3\r\n"
      "Caf\xC3\xA9 \xC2\xA3"
      "5,2.5,,,\r\n"
      ",,,,\r\n"
      ",,,,\r\n";
  const Import result = InventoryFromCsv(text);
  ASSERT_TRUE(result.refused.empty()) << result.refused[0].reason;
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_EQ(result.notes[0],
            "the retail price of row 2 differs from the one worked out from the wholesale price "
            "and the mark-up; the worked-out one is stored");
  InventoryTable table;
  ReadInventoryImage(result.bytes, table);
  // The two rows of bare commas make no entries; with them the file would be 176 bytes and not 88.
  ASSERT_EQ(result.bytes.size(), 2u * kInventoryRecordSize);
  const InventoryEntry bolt = table.Get(1);
  EXPECT_EQ(bolt.Description, "Bolt, 10mm \"hex\"" + std::string(14, ' '));
  EXPECT_EQ(bolt.Wholesale, 1000);
  EXPECT_EQ(bolt.MarkUp, 0.5f);
  EXPECT_EQ(bolt.Retail, 1500);
  EXPECT_EQ(bolt.Category, 3);
  const InventoryEntry cafe = table.Get(2);
  EXPECT_EQ(cafe.Description,
            "Caf\x82 \x9c"
            "5" +
                std::string(23, ' '));
  EXPECT_EQ(cafe.Retail, 250);
}

TEST(InventoryCsv, NumbersAfterTheLastDescriptionAreSaidToBeDropped) {
  const Import result = ImportRows({"a,1,,,", ",5,,,"});
  EXPECT_TRUE(result.refused.empty());
  // The last described entry ends the file, so the price in row 3 has no place in it. The note
  // names row 2 as the last one stored.
  EXPECT_EQ(result.bytes.size(), size_t(kInventoryRecordSize));
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_NE(result.notes[0].find("after row 2"), std::string::npos) << result.notes[0];
}

TEST(InventoryCsv, ExportShowsEverythingAFileHoldsEvenWhatTheEditorWouldRefuse) {
  InventoryEntry odd;
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end: six characters and 24 blanks fill the field.
  odd.Description = std::string("\0\x01 odd", 6) + std::string(24, ' ');
  // The lowest int32_t is written as a subtraction because 2147483648 does not fit an int. As
  // cents it is exported as -21474836.48.
  odd.Wholesale = -2147483647 - 1;
  odd.MarkUp = 1e-30f;
  odd.Retail = 123456789;
  odd.Category = -300;
  std::string file = FileOf({odd});
  file += "tail";  // a part entry
  std::vector<std::string> notes;
  const std::string text = InventoryToCsv(file, notes);
  const auto rows = Rows(text);
  ASSERT_EQ(rows.size(), 3u);
  // In UTF-8 code 1 becomes the three-byte smiley, so the six characters take 8 bytes; the zero
  // byte is exported as it is.
  EXPECT_EQ(rows[1].fields, (Fields{std::string("\0\xE2\x98\xBA odd", 8), "-21474836.48", "1e-30",
                                    "1234567.89", "-300"}));
  EXPECT_EQ(rows[2].fields[0], "tail");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("only 4 of 44 bytes"), std::string::npos) << notes[0];
  // Imported again, those values are refused, not changed.
  EXPECT_EQ(InventoryFromCsv(text).refused.size(), 1u);

  // The list is emptied first so that the count of one covers the second export alone.
  notes.clear();
  InventoryToCsv(std::string(kInventoryBytes + 44, ' '), notes);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("after entry 735"), std::string::npos);
}

NumberStyle Style(char fraction, std::string currency = "$") {
  NumberStyle style;
  style.fraction = fraction;
  style.currency = std::move(currency);
  return style;
}

TEST(InventoryCsv, EveryFormTheEditorTakesAndEveryPlainlyFormattedCellIsTaken) {
  struct Case {
    std::string row;  // the CSV row under the header
    NumberStyle style;
    int32_t wholesale;
    float markUp;
    bool rounded;  // named in a note: more decimals than the field
  };
  const std::string pound = "\xC2\xA3";
  // Amounts are rounded to whole cents and mark-ups to hundredths: 12.345 becomes 1235 and 12.5%,
  // or 0.125, becomes 0.13. "1,234" is 1.234 once the fraction sign is a comma, and so 123 cents.
  const Case cases[] = {
      {"x,12.50,0.5,,", Style('.'), 1250, 0.5f, false},
      {"x,\"12,50\",\"0,5\",,", Style('.'), 1250, 0.5f, false},  // the editors read "," as "."
      {"x,12.345,0.125,,", Style('.'), 1235, 0.13f, true},       // shown and kept as "12.35"
      {"x,.5,.05,,", Style('.'), 50, 0.05f, false},
      {"x,+7,,,", Style('.'), 700, 0.0f, false},
      {"x,-5,-.5,,", Style('.'), -500, -0.5f, false},
      {"x,\"1,234.50\",50%,,", Style('.'), 123450, 0.5f, false},
      {"x,\"$1,234.50\",12.5%,,", Style('.'), 123450, 0.13f, true},
      {"x,-$5.00,150 %,,", Style('.'), -500, 1.5f, false},
      {"x,\"1.234,50\",,,", Style('.'), 123450, 0.0f, false},
      {"x,\"1,234\",,,", Style(','), 123, 0.0f, true},  // the suite's decimal comma
      {"x," + pound + "12.50,,,", Style('.', pound), 1250, 0.0f, false},
      {"x,12.50 " + pound + ",,,", Style('.', pound), 1250, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const Import result = InventoryFromCsv(
        "description,wholesale,markup,retail,category\r\n" + c.row + "\r\n", c.style);
    ASSERT_TRUE(result.refused.empty()) << result.refused[0].reason;
    ASSERT_EQ(result.bytes.size(), size_t(kInventoryRecordSize));
    InventoryTable table;
    ReadInventoryImage(result.bytes, table);
    const InventoryEntry e = table.Get(1);
    EXPECT_EQ(e.Wholesale, c.wholesale);
    EXPECT_EQ(e.MarkUp, c.markUp);
    // The retail price follows from the stored, rounded figures: 12.35 with 0.13 gives about
    // 13.96, where the cells' own 12.345 and 0.125 would give about 13.89.
    EXPECT_EQ(e.Retail, *RetailCents(c.wholesale, c.markUp));
    EXPECT_EQ(result.notes.size(), c.rounded ? 1u : 0u);
    if (c.rounded) {
      EXPECT_EQ(result.notes[0].find("row 2 holds numbers with more decimals"), 0u);
    }
  }
}

TEST(InventoryCsv, ASemicolonSeparatedFileIsReadByItsHeader) {
  const std::string text =
      "Description;Wholesale;MarkUp;Retail;Category\r\n"
      "\"Bolt; 10mm\";12,50;0,5;18,75;3\r\n"
      "Nut, M6;\"1.234,50\";50%;;\r\n"
      "Washer;1,234;;;\r\n";  // a decimal comma where fields are separated by ";"
  // No style is passed, so the semicolon has to be found from the header. That in turn makes
  // "1,234" plain 1.234, which is stored as 123 cents, where a comma-separated file would refuse
  // it.
  const Import result = InventoryFromCsv(text);
  ASSERT_TRUE(result.refused.empty()) << result.refused[0].reason;
  InventoryTable table;
  ReadInventoryImage(result.bytes, table);
  EXPECT_EQ(TrimRight(table.Get(1).Description), "Bolt; 10mm");
  EXPECT_EQ(table.Get(1).Wholesale, 1250);
  EXPECT_EQ(table.Get(1).Retail, 1875);
  EXPECT_EQ(table.Get(1).Category, 3);
  EXPECT_EQ(TrimRight(table.Get(2).Description), "Nut, M6");
  EXPECT_EQ(table.Get(2).Wholesale, 123450);
  EXPECT_EQ(table.Get(2).MarkUp, 0.5f);
  EXPECT_EQ(table.Get(3).Wholesale, 123);

  // "1.234" there could be a thousand: refused; a header that is none either way is named.
  const Import thousand =
      InventoryFromCsv("description;wholesale;markup;retail;category\r\nx;1.234;;;\r\n");
  ASSERT_EQ(thousand.refused.size(), 1u);
  EXPECT_NE(thousand.refused[0].reason.find("could be 1234 or 1.234"), std::string::npos);
  const Import tabs = InventoryFromCsv("description\twholesale\tmarkup\tretail\tcategory\r\n");
  ASSERT_EQ(tabs.refused.size(), 1u);
  EXPECT_EQ(tabs.refused[0].row, 1);
}

TEST(InventoryCsv, RowsOfEmptyCellsArePassedOverAndCountNoEntry) {
  struct Case {
    const char* what;
    std::string body;  // the rows under the header
    std::vector<std::string> descriptions;
  };
  std::string hundred, thousandBlank;
  std::vector<std::string> hundredNames;
  for (int n = 1; n <= 100; ++n) {
    hundred += "item " + std::to_string(n) + ",1,,,\r\n";
    hundredNames.push_back("item " + std::to_string(n));
  }
  for (int n = 0; n < 1000; ++n) thousandBlank += ",,,,\r\n";
  const Case cases[] = {
      {"100 entries and 1,000 rows of empty cells", hundred + thousandBlank, hundredNames},
      {"empty rows between entries", "a,1,,,\r\n,,,,\r\n\r\n  , ,,,\r\nb,2,,,\r\n", {"a", "b"}},
      {"an empty row of fewer cells", "a,1,,,\r\n,,\r\nb,2,,,\r\n", {"a", "b"}},
      {"empty cells after the last column", "a,1,,,,,\r\n,,,,,,\r\n", {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The body's last CR LF is cut off because ImportRows adds one; otherwise an extra empty row
    // would follow.
    const Import result = ImportRows({c.body.substr(0, c.body.size() - 2)});
    ASSERT_TRUE(result.refused.empty()) << result.refused[0].reason;
    ASSERT_EQ(result.bytes.size(), c.descriptions.size() * kInventoryRecordSize);
    InventoryTable table;
    ReadInventoryImage(result.bytes, table);
    for (size_t n = 0; n < c.descriptions.size(); ++n)
      EXPECT_EQ(TrimRight(table.Get(static_cast<int>(n) + 1).Description), c.descriptions[n]);
  }
  // 735 entries fill the file even with empty rows among them; one more is refused.
  std::string full;
  // Each of the 735 entries is followed by an empty row, 1470 rows in all, so a limit that counted
  // rows rather than entries would refuse the text.
  for (int n = 0; n < kInventoryEntries; ++n) full += "x,1,,,\r\n,,,,\r\n";
  EXPECT_TRUE(ImportRows({full + "last,1,,,"}).refused.size() == 1);
  EXPECT_TRUE(ImportRows({full.substr(0, full.size() - 2)}).refused.empty());
}

TEST(InventoryCsv, EveryFaultIsReportedInOneRunUpToTheListsLimit) {
  // A bad price on row 3 is not hidden by a bad field count on row 7 or a quoting
  // fault on row 5; rows past the 735th are one refusal with their count.
  std::vector<std::string> rows = {"good,1,,,",   "a,x,,,", "b,1,,,",
                                   "\"c\"d,1,,,", "e,1,,,", "f,1,,"};
  // The six rows above and these 735 make 741, so six are over. Refused rows take up a place too:
  // the 735 places end at row 736 and the overflow starts at row 737.
  for (int n = 0; n < kInventoryEntries; ++n) rows.push_back("more,1,,,");
  const Import result = ImportRows(rows);
  ASSERT_EQ(result.refused.size(), 4u);
  EXPECT_EQ(result.refusedRows, 4u);
  const int expectedRows[] = {3, 5, 7, kInventoryEntries + 2};
  for (size_t n = 0; n < 4; ++n) EXPECT_EQ(result.refused[n].row, expectedRows[n]);
  EXPECT_NE(result.refused[1].reason.find("text after a closing quote"), std::string::npos);
  EXPECT_NE(result.refused[2].reason.find("4 fields, not 5"), std::string::npos);
  EXPECT_NE(result.refused[3].reason.find("more than 735 rows: the file holds no more (6 rows"),
            std::string::npos)
      << result.refused[3].reason;
  // Good rows are not stored on their own: with these refusals the result holds no bytes.
  EXPECT_TRUE(result.bytes.empty());

  // Many bad rows: the first ones listed, all of them counted.
  const std::vector<std::string> bad(kListedRefusals + 25, "x,bad,,,");
  const Import many = ImportRows(bad);
  EXPECT_EQ(many.refused.size(), kListedRefusals);
  EXPECT_EQ(many.refusedRows, kListedRefusals + 25);
  // The list keeps the first refusals; the first bad row is row 2, so the last one listed is row
  // kListedRefusals + 1.
  EXPECT_EQ(many.refused.back().row, int(kListedRefusals) + 1);
}

TEST(InventoryCsv, ARetailPriceOtherThanTheWorkedOutOneIsNamedInANote) {
  // A blank cell claims nothing and brings no note, while a word or a figure too large to hold
  // counts as different. Without a mark-up the retail price is the wholesale price, so 10 agrees
  // in row 7 and 12 does not in row 8.
  const Import result = ImportRows({
      "same,10,0.5,15.00,",        // row 2: as worked out
      "stale,10,0.5,14.99,",       // row 3
      "blank,10,0.5,,",            // row 4: none given
      "formatted,10,0.5,$15.00,",  // row 5: the same figure
      "word,10,0.5,dear,",         // row 6: no figure at all
      "none,10,,10,",              // row 7
      "none,10,,12,",              // row 8
      ",,,99999999999999999999,",  // row 9: far beyond any field
  });
  ASSERT_TRUE(result.refused.empty()) << result.refused[0].reason;
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_EQ(
      result.notes[0],
      "the retail price of rows 3, 6, 8, 9 differs from the one worked out from the wholesale "
      "price and the mark-up; the worked-out one is stored");
  InventoryTable table;
  ReadInventoryImage(result.bytes, table);
  // Entry n is row n + 1: entry 2 is the stale row and gets 15.00, entry 7 is row 8 and gets
  // 10.00.
  EXPECT_EQ(table.Get(2).Retail, 1500);
  EXPECT_EQ(table.Get(7).Retail, 1000);
}

TEST(InventoryCsv, TextASpreadsheetWouldRunIsExportedBehindAnApostrophe) {
  struct Case {
    std::string description;  // CP437, as the file holds it
    std::string cell;         // the exported cell, UTF-8
  };
  // A text that already starts with an apostrophe gets another, as the import takes one off: '90s
  // would otherwise come back as 90s.
  const Case cases[] = {
      {"=1+1", "'=1+1"},
      {"=HYPERLINK(\"http://x\",\"a\")", "'=HYPERLINK(\"http://x\",\"a\")"},
      {"+x", "'+x"},
      {"-x", "'-x"},
      {"@x", "'@x"},
      {"'=x", "''=x"},
      {"'90s SHIRT", "''90s SHIRT"},
      {"plain", "plain"},
      {"a=b", "a=b"},
      {" =x", " =x"},              // a blank first: no formula
      {"\x09x", "\xE2\x97\x8Bx"},  // code 9 is the PC's glyph, never a tab
      {"\x0Dx", "\xE2\x99\xAAx"},  // code 13 likewise
  };
  std::vector<InventoryEntry> entries;
  // The price is negative so that its cell starts with a minus sign, which in a description would
  // call for an apostrophe.
  for (const Case& c : cases) entries.push_back(Typed(c.description, "-5", "", 0));
  const std::string file = FileOf(entries);
  std::vector<std::string> notes;
  const auto rows = Rows(InventoryToCsv(file, notes));
  ASSERT_EQ(rows.size(), std::size(cases) + 1);
  for (size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE(cases[n].description);
    EXPECT_EQ(rows[n + 1].fields[0], cases[n].cell);
    EXPECT_EQ(rows[n + 1].fields[1], "-5.00");  // a number stays a number
  }
  ExpectRoundTrip(file);
  // A tab or CR as a text's first character, as another program may write it.
  EXPECT_EQ(SafeText("\tx"), "'\tx");
  EXPECT_EQ(SafeText("\rx"), "'\rx");
  EXPECT_EQ(SafeText(""), "");
}

TEST(InventoryCsv, ImportTakesOffOneApostropheFromTextOnly) {
  // One apostrophe goes whether or not a formula follows, a second one stays, and one inside the
  // word is part of the text.
  const Import result = ImportRows({"'=x,1,,,", "''90s,1,,,", "'plain,1,,,", "no'te,1,,,"});
  ASSERT_TRUE(result.refused.empty()) << result.refused[0].reason;
  InventoryTable table;
  ReadInventoryImage(result.bytes, table);
  EXPECT_EQ(TrimRight(table.Get(1).Description), "=x");
  EXPECT_EQ(TrimRight(table.Get(2).Description), "'90s");
  EXPECT_EQ(TrimRight(table.Get(3).Description), "plain");
  EXPECT_EQ(TrimRight(table.Get(4).Description), "no'te");
  // 30 characters behind the apostrophe fit the field.
  EXPECT_TRUE(ImportRows({"'=23456789012345678901234567890,1,,,"}).refused.empty());
}

}  // namespace
}  // namespace karv::csv
