// The entries of ZMR.CNF by name: what each line holds. Entry n is line n + 1 of the file
// (line 1 is the title). Every program and tool reads and writes the entries through these
// names; the defaults table (settings_table.cpp) is checked against them when it compiles.
#pragma once
#include <string_view>

namespace karv {

// The line of ZMR.CNF that holds an entry, for a reader that takes the lines as stored.
constexpr int LineOfEntry(int entry) {
  return entry + 1;
}

// Sales categories 1 to 11 are named in entries 1 to 11; category 12 in entry 57.
constexpr int kCategories = 12;
constexpr int kCategoryTwelveNameEntry = 57;
constexpr int CategoryNameEntry(int category) {  // Pre: 1 <= category <= 12
  return category == kCategories ? kCategoryTwelveNameEntry : category;
}

constexpr int kFirstCustomerIdEntry = 12;  // starting customer ID number
constexpr int kFirstInvoiceIdEntry = 13;   // starting invoice number
constexpr int kHeadingLineCharEntry = 14;  // horizontal line character of page headings
constexpr int kLeftFillerEntry = 15;       // left filler character of page headings
constexpr int kRightFillerEntry = 16;      // right filler character of page headings
constexpr int kInvoiceCopiesEntry = 17;    // copies of each printed invoice, 1 to 9

// The ten terms and conditions choices, in entries 18 to 27.
constexpr int kTermsChoices = 10;
constexpr int TermsEntry(int choice) {  // Pre: 1 <= choice <= 10
  return 17 + choice;
}

constexpr int kLetterheadEntry = 28;       // "YES", or "NO " for pre-printed stationery
constexpr int kStartingLineEntry = 29;     // first line of the printed invoice
constexpr int kAddressTabEntry = 30;       // address tab position for window envelopes
constexpr int kLastInvoiceLineEntry = 31;  // printed as stored at the end of each invoice

// Six page heading lines in entries 32 to 37 and six footer lines in entries 38 to 43.
constexpr int kPageTextLines = 6;
constexpr int HeadingLineEntry(int line) {  // Pre: 1 <= line <= 6
  return 31 + line;
}
constexpr int FooterLineEntry(int line) {  // Pre: 1 <= line <= 6
  return 37 + line;
}

constexpr int kTaxCountEntry = 44;  // number of sales taxes: "0", "1" or "2"

// Tax code 1 of the secondary tax: its rates for categories 1 to 12 in entries 45 to 56
// and its name in entry 61; they mirror record 1 of MORETAX.DAT.
constexpr int CodeOneRateEntry(int category) {  // Pre: 1 <= category <= 12
  return 44 + category;
}
constexpr int kCodeOneNameEntry = 61;

constexpr int kDoubleWideEntry = 58;         // double-wide page headings, "YES" or "NO"
constexpr int kCenterCommentsEntry = 59;     // auto-centre the invoice comments, "YES" or "NO"
constexpr int kSecondaryTaxNameEntry = 60;   // name of the secondary sales tax
constexpr int kDateFormatEntry = 62;         // one of kDateFormats (date_formats.h)
constexpr int kClockFormatEntry = 63;        // "12" or "24"
constexpr int kCurrencySymbolEntry = 64;     // one character; "?" for none
constexpr int kFractionSymbolEntry = 65;     // "." or ","
constexpr int kSimulatedFormFeedEntry = 66;  // "YES" or "NO"
constexpr int kPageLengthEntry = 67;         // printed page length in lines, 60 to 66

// The erase orders that travel to the main program.
constexpr int kCustomerOrderEntry = 68, kInvoiceOrderEntry = 69;
constexpr std::string_view kNoCustomerOrder = "CUSTOMER FILE";
constexpr std::string_view kNoInvoiceOrder = "INVOICE FILE";
constexpr std::string_view kKillCustomers = "KILL CUSTOMERS";
constexpr std::string_view kKillInvoices = "KILL INVOICES";

constexpr int kOutputDestinationEntry = 70;  // "PRINTER LPT1", "PRINTER LPT2", "DISK FILES"
constexpr int kPrimaryTaxNameEntry = 71;     // name of the primary sales tax

// The primary tax's rates for categories 1 to 12 in entries 72 to 83, and its rate on the
// secondary tax in entry 84.
constexpr int PrimaryRateEntry(int category) {  // Pre: 1 <= category <= 12
  return 71 + category;
}
constexpr int kPrimaryOnSecondaryRateEntry = 84;

constexpr int kPrintTelephoneEntry = 85;  // the customer's telephone on invoices, "YES"/"NO"

// The printer kind of each parallel port: entry 86 for LPT1, entry 87 for LPT2.
constexpr int kFirstPrinterEntry = 86, kSecondPrinterEntry = 87;
enum class PrinterKind { Laser, DotMatrix, None };
// The text a printer entry holds for a kind. Pre: entry is 86 or 87.
constexpr std::string_view PrinterKindText(int entry, PrinterKind kind) {
  constexpr std::string_view kTexts[2][3] = {
      {"LPT1: = LASER", "LPT1: = DOT MATRIX", "LPT1: = NONE"},
      {"LPT2: = LASER", "LPT2: = DOT MATRIX", "LPT2: = NONE"},
  };
  return kTexts[entry - kFirstPrinterEntry][static_cast<int>(kind)];
}

// Entries 1 to 87 have a default; 88 to 100 have no meaning and keep what the file held.
constexpr int kLastEntryWithDefault = 87;

}  // namespace karv
