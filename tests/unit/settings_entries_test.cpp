// The names of the ZMR.CNF entries, each pinned to the entry number the file has it under.
#include "common/suite/settings_entries.h"

#include <gtest/gtest.h>

namespace karv {
namespace {

// Pairs a constant with a number written out by hand, so a constant that moves in the header fails
// here instead of reading another setting's line.
struct NamedEntry {
  const char* name;
  int entry;     // by its name
  int expected;  // as ZMR.CNF numbers it
};

TEST(SettingsEntries, EachNameIsItsEntryNumber) {
  // The gaps in the numbers are the runs checked elsewhere: 1 to 11 are category names, and 18 to
  // 27, 32 to 43, 45 to 56 and 72 to 83 belong to the numbered families. Together with those, this
  // table covers entries 1 to 87. The last two rows share 87 because the LPT2 printer is also the
  // last entry with a default.
  const NamedEntry kCases[] = {
      {"first customer id", kFirstCustomerIdEntry, 12},
      {"first invoice id", kFirstInvoiceIdEntry, 13},
      {"heading line character", kHeadingLineCharEntry, 14},
      {"left filler", kLeftFillerEntry, 15},
      {"right filler", kRightFillerEntry, 16},
      {"invoice copies", kInvoiceCopiesEntry, 17},
      {"letterhead", kLetterheadEntry, 28},
      {"starting line", kStartingLineEntry, 29},
      {"address tab", kAddressTabEntry, 30},
      {"last invoice line", kLastInvoiceLineEntry, 31},
      {"tax count", kTaxCountEntry, 44},
      {"category 12 name", kCategoryTwelveNameEntry, 57},
      {"double wide", kDoubleWideEntry, 58},
      {"center comments", kCenterCommentsEntry, 59},
      {"secondary tax name", kSecondaryTaxNameEntry, 60},
      {"code 1 name", kCodeOneNameEntry, 61},
      {"date format", kDateFormatEntry, 62},
      {"clock format", kClockFormatEntry, 63},
      {"currency symbol", kCurrencySymbolEntry, 64},
      {"fraction symbol", kFractionSymbolEntry, 65},
      {"simulated form feed", kSimulatedFormFeedEntry, 66},
      {"page length", kPageLengthEntry, 67},
      {"customer erase order", kCustomerOrderEntry, 68},
      {"invoice erase order", kInvoiceOrderEntry, 69},
      {"output destination", kOutputDestinationEntry, 70},
      {"primary tax name", kPrimaryTaxNameEntry, 71},
      {"primary rate on the secondary tax", kPrimaryOnSecondaryRateEntry, 84},
      {"print telephone", kPrintTelephoneEntry, 85},
      {"LPT1 printer", kFirstPrinterEntry, 86},
      {"LPT2 printer", kSecondPrinterEntry, 87},
      {"last entry with a default", kLastEntryWithDefault, 87},
  };
  for (const NamedEntry& c : kCases) EXPECT_EQ(c.entry, c.expected) << c.name;
}

struct Family {
  const char* name;
  // Takes a member number counted from 1, not 0.
  int (*entry)(int);
  int members;
  int firstEntry;  // of member 1; the others follow it
};

TEST(SettingsEntries, NumberedFamiliesRunInOrderFromTheirFirstEntry) {
  const Family kFamilies[] = {
      {"terms", TermsEntry, 10, 18},
      {"heading lines", HeadingLineEntry, 6, 32},
      {"footer lines", FooterLineEntry, 6, 38},
      {"code 1 rates", CodeOneRateEntry, 12, 45},
      {"primary rates", PrimaryRateEntry, 12, 72},
  };
  // Terms, for example, run from 18 + 1 - 1 = 18 to 18 + 10 - 1 = 27, just before the letterhead
  // at 28.
  for (const Family& f : kFamilies)
    for (int n = 1; n <= f.members; ++n)
      EXPECT_EQ(f.entry(n), f.firstEntry + n - 1) << f.name << " #" << n;
  // The table's member counts are literals, so the constants are pinned separately; 6 is the count
  // for heading and footer lines alike.
  EXPECT_EQ(kTermsChoices, 10);
  EXPECT_EQ(kPageTextLines, 6);
}

TEST(SettingsEntries, EntryNIsOnLineNPlusOne) {
  EXPECT_EQ(LineOfEntry(1), 2);
  EXPECT_EQ(LineOfEntry(17), 18);
  EXPECT_EQ(LineOfEntry(100), 101);
}

TEST(SettingsEntries, CategoryTwelveIsNamedInEntry57) {
  // Category 12 can't follow this pattern, since entry 12 is already the first customer id.
  for (int k = 1; k <= 11; ++k) EXPECT_EQ(CategoryNameEntry(k), k) << "category " << k;
  EXPECT_EQ(CategoryNameEntry(12), 57);
  EXPECT_EQ(kCategories, 12);
}

TEST(SettingsEntries, PrinterKindTexts) {
  struct Case {
    int entry;
    PrinterKind kind;
    const char* text;
  };
  // Both printer entries with each of the three kinds: the entry selects the LPT1 or LPT2 prefix,
  // the kind the words after the equals sign.
  const Case kCases[] = {
      {86, PrinterKind::Laser, "LPT1: = LASER"},
      {86, PrinterKind::DotMatrix, "LPT1: = DOT MATRIX"},
      {86, PrinterKind::None, "LPT1: = NONE"},
      {87, PrinterKind::Laser, "LPT2: = LASER"},
      {87, PrinterKind::DotMatrix, "LPT2: = DOT MATRIX"},
      {87, PrinterKind::None, "LPT2: = NONE"},
  };
  for (const Case& c : kCases) EXPECT_EQ(PrinterKindText(c.entry, c.kind), c.text) << c.text;
}

}  // namespace
}  // namespace karv
