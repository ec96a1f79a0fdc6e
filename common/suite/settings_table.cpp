/*
 * Holds the settings table in memory and converts it to and from the text of ZMR.CNF. A value is
 * known only by its line number, so reader and writer walk the entries in the same order and the
 * writer leaves none out. The defaults are a constant list checked at compile time. Reading lays
 * the file over whatever the table already holds, so defaults have to be put in before the file is
 * read, not after.
 */
#include "common/suite/settings_table.h"

#include <cassert>

#include "platform/text/dos_lines.h"
#include "platform/text/text.h"

namespace karv {

namespace {

struct EntryDefault {
  int entry;
  std::string_view value;
};

constexpr std::string_view kTextHowTo[] = {
    "To Insert Your Own Personal Data",
    "In These Six Lines Of Text,",
    "Use The 'RECONFIGURE' Selection",
    "On The Main Menu. Then, After The Next",
};

// The entry numbers come from the named constants, so the order of the rows carries no meaning.
// For example, CodeOneRateEntry(12) is 56 and CategoryNameEntry(12) is 57, though their rows stand
// far apart.
constexpr EntryDefault kDefaults[] = {
    {CategoryNameEntry(1), "Sales Cat 1"},
    {CategoryNameEntry(2), "Sales Cat 2"},
    {CategoryNameEntry(3), "Sales Cat 3"},
    {CategoryNameEntry(4), "Sales Cat 4"},
    {CategoryNameEntry(5), "Sales Cat 5"},
    {CategoryNameEntry(6), "Sales Cat 6"},
    {CategoryNameEntry(7), "Sales Cat 7"},
    {CategoryNameEntry(8), "Sales Cat 8"},
    {CategoryNameEntry(9), "Misc."},
    {CategoryNameEntry(10), "Discounts"},
    {CategoryNameEntry(11), "LABOR CHRGS"},
    {CategoryNameEntry(12), "SHIPPING"},
    {kFirstCustomerIdEntry, "3"},
    {kFirstInvoiceIdEntry, "10000"},
    {kHeadingLineCharEntry, "="},
    {kLeftFillerEntry, " "},
    {kRightFillerEntry, " "},
    {kInvoiceCopiesEntry, "1"},
    {TermsEntry(1), "PAID - CASH"},
    {TermsEntry(2), "PAID - CHECK"},
    {TermsEntry(3), "PAID - CREDIT CARD"},
    {TermsEntry(4), "PREPAID ORDER"},
    {TermsEntry(5), "COLLECT ON DELIVERY"},
    {TermsEntry(6), "NET CASH - 10 DAYS"},
    {TermsEntry(7), "NET CASH - 15 DAYS"},
    {TermsEntry(8), "NET CASH - 30 DAYS"},
    {TermsEntry(9), "DUE ON RECEIPT"},
    {TermsEntry(10), "SPECIAL PRE-ARRANGEMENT"},
    {kLetterheadEntry, "YES"},
    {kStartingLineEntry, "0"},
    {kAddressTabEntry, "1"},
    {kLastInvoiceLineEntry,
     "Sales Rep.: ____________________            Customer Rep.: ____________________"},
    {HeadingLineEntry(1), "YOUR COMPANY'S NAME & ADDRESS GOES HERE"},
    {HeadingLineEntry(2), kTextHowTo[0]},
    {HeadingLineEntry(3), kTextHowTo[1]},
    {HeadingLineEntry(4), kTextHowTo[2]},
    {HeadingLineEntry(5), kTextHowTo[3]},
    {HeadingLineEntry(6), "Menu Appears, Select 'Page Header Information'."},
    {FooterLineEntry(1), "WE APPRECIATE YOUR BUSINESS"},
    {FooterLineEntry(2), kTextHowTo[0]},
    {FooterLineEntry(3), kTextHowTo[1]},
    {FooterLineEntry(4), kTextHowTo[2]},
    {FooterLineEntry(5), kTextHowTo[3]},
    {FooterLineEntry(6), "Menu Appears, Select 'Page Footer Information'."},
    {kTaxCountEntry, "2"},
    {CodeOneRateEntry(1), ".01"},
    {CodeOneRateEntry(2), ".01"},
    {CodeOneRateEntry(3), ".01"},
    {CodeOneRateEntry(4), ".01"},
    {CodeOneRateEntry(5), ".01"},
    {CodeOneRateEntry(6), ".01"},
    {CodeOneRateEntry(7), ".01"},
    {CodeOneRateEntry(8), ".01"},
    {CodeOneRateEntry(9), ".01"},
    {CodeOneRateEntry(10), ".01"},
    {CodeOneRateEntry(11), ".00"},
    {CodeOneRateEntry(12), ".00"},
    {kDoubleWideEntry, "NO"},
    {kCenterCommentsEntry, "NO"},
    {kSecondaryTaxNameEntry, "COUNTY TAX"},
    {kCodeOneNameEntry, "<Original>"},
    {kDateFormatEntry, "MM/DD/YY"},
    {kClockFormatEntry, "12"},
    {kCurrencySymbolEntry, "$"},
    {kFractionSymbolEntry, "."},
    {kSimulatedFormFeedEntry, "NO"},
    {kPageLengthEntry, "66"},
    {kCustomerOrderEntry, kNoCustomerOrder},
    {kInvoiceOrderEntry, kNoInvoiceOrder},
    {kOutputDestinationEntry, "PRINTER LPT1"},
    {kPrimaryTaxNameEntry, "STATE TAX"},
    {PrimaryRateEntry(1), ".06"},
    {PrimaryRateEntry(2), ".06"},
    {PrimaryRateEntry(3), ".06"},
    {PrimaryRateEntry(4), ".06"},
    {PrimaryRateEntry(5), ".06"},
    {PrimaryRateEntry(6), ".06"},
    {PrimaryRateEntry(7), ".06"},
    {PrimaryRateEntry(8), ".06"},
    {PrimaryRateEntry(9), ".06"},
    {PrimaryRateEntry(10), ".06"},
    {PrimaryRateEntry(11), ".06"},
    {PrimaryRateEntry(12), "0"},
    {kPrimaryOnSecondaryRateEntry, "0"},
    {kPrintTelephoneEntry, "YES"},
    {kFirstPrinterEntry, PrinterKindText(kFirstPrinterEntry, PrinterKind::DotMatrix)},
    {kSecondPrinterEntry, PrinterKindText(kSecondPrinterEntry, PrinterKind::None)},
};

// Each of entries 1 to kLastEntryWithDefault has exactly one default, and no other entry
// has one.
constexpr bool OneDefaultPerEntry() {
  // One counter for each entry number; index 0 stays unused so that the entry number is the index.
  int seen[kLastEntryWithDefault + 1] = {};
  for (const EntryDefault& d : kDefaults) {
    // This has to come before the count: an entry such as 88 would index past the end of seen.
    if (d.entry < 1 || d.entry > kLastEntryWithDefault) return false;
    ++seen[d.entry];
  }
  // A count of 0 is a forgotten entry and a count of 2 a duplicate, whose later row would silently
  // win in PutDefaults.
  for (int n = 1; n <= kLastEntryWithDefault; ++n)
    if (seen[n] != 1) return false;
  return true;
}
// A row added, dropped or renumbered wrongly stops the build here instead of giving a program a
// wrong default.
static_assert(OneDefaultPerEntry(), "every entry up to 87 needs exactly one default");

}  // namespace

std::string& SettingsTable::operator[](int entry) {
  // The assert is gone when NDEBUG is defined, so callers must keep to the range themselves; entry
  // 0 would turn into a huge index.
  assert(entry >= 1 && entry <= kEntries);
  return entries_[static_cast<size_t>(entry - 1)];
}

const std::string& SettingsTable::operator[](int entry) const {
  assert(entry >= 1 && entry <= kEntries);
  return entries_[static_cast<size_t>(entry - 1)];
}

void PutDefaults(SettingsTable& table) {
  // Overwrites entries 1 to 87 whatever they held and leaves 88 to 100 untouched.
  for (const EntryDefault& d : kDefaults) table[d.entry] = d.value;
}

void ReadSettingsText(std::string_view bytes, SettingsTable& table) {
  DosLineReader lines(bytes);
  // The title is skipped without being compared, so a file with another title is read just the
  // same.
  lines.Next();  // the title
  for (int entry = 1; entry <= SettingsTable::kEntries; ++entry) {
    const auto line = lines.Next();
    // A short file ends the loop early, and the remaining entries keep their earlier values, such
    // as the defaults.
    if (!line) break;
    // An empty line still overwrites its entry. A value of blanks alone, such as the default
    // filler " ", comes back from the file as empty.
    table[entry] = TrimBlanks(*line);
  }
}

std::string WriteSettingsText(const SettingsTable& table) {
  std::string out(ProgramTitle);
  out += "\r\n";
  // Empty entries are written as empty lines, which keeps the later ones in place. A value must
  // hold no line end, or the entries after it would be read one line too low.
  for (int n = 1; n <= SettingsTable::kEntries; ++n) {
    out += table[n];
    out += "\r\n";
  }
  return out;
}

}  // namespace karv
