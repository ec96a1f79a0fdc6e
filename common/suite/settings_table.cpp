/*
 * Moves the settings between the table and their text image. Entries count from 1 while the array
 * behind them and the list of defaults count from 0. Reading lays lines over what the table
 * already holds, so PutDefaults has to run before ReadSettingsText if a short file is to be filled
 * up with defaults; run afterwards, it would overwrite the first 87 values just read.
 */
#include "common/suite/settings_table.h"

#include <cassert>

#include "common/text/dos_lines.h"
#include "common/text/text.h"

namespace karv {

namespace {
// Entries 1 to 87, in order.
const char* const kDefaults[87] = {
    "Sales Cat 1",
    "Sales Cat 2",
    "Sales Cat 3",
    "Sales Cat 4",
    "Sales Cat 5",
    "Sales Cat 6",
    "Sales Cat 7",
    "Sales Cat 8",
    "Misc.",
    "Discounts",
    "LABOR CHRGS",  // 11
    "3",
    "10000",
    "=",
    " ",
    " ",
    "1",  // 12-17
    "PAID - CASH",
    "PAID - CHECK",
    "PAID - CREDIT CARD",
    "PREPAID ORDER",
    "COLLECT ON DELIVERY",
    "NET CASH - 10 DAYS",
    "NET CASH - 15 DAYS",
    "NET CASH - 30 DAYS",
    "DUE ON RECEIPT",
    "SPECIAL PRE-ARRANGEMENT",  // 18-27
    "YES",
    "0",
    "1",                                                                                // 28-30
    "Sales Rep.: ____________________            Customer Rep.: ____________________",  // 31
    "YOUR COMPANY'S NAME & ADDRESS GOES HERE",
    "To Insert Your Own Personal Data",
    "In These Six Lines Of Text,",
    "Use The 'RECONFIGURE' Selection",
    "On The Main Menu. Then, After The Next",
    "Menu Appears, Select 'Page Header Information'.",  // 32-37
    "WE APPRECIATE YOUR BUSINESS",
    "To Insert Your Own Personal Data",
    "In These Six Lines Of Text,",
    "Use The 'RECONFIGURE' Selection",
    "On The Main Menu. Then, After The Next",
    "Menu Appears, Select 'Page Footer Information'.",  // 38-43
    "2",                                                // 44
    ".01",
    ".01",
    ".01",
    ".01",
    ".01",
    ".01",
    ".01",
    ".01",
    ".01",
    ".01",  // 45-54
    ".00",
    ".00",  // 55-56
    "SHIPPING",
    "NO",
    "NO",
    "COUNTY TAX",
    "<Original>",  // 57-61
    "MM/DD/YY",
    "12",
    "$",
    ".",
    "NO",
    "66",  // 62-67
    "CUSTOMER FILE",
    "INVOICE FILE",
    "PRINTER LPT1",
    "STATE TAX",  // 68-71
    ".06",
    ".06",
    ".06",
    ".06",
    ".06",
    ".06",
    ".06",
    ".06",
    ".06",
    ".06",
    ".06",  // 72-82
    "0",
    "0",
    "YES",  // 83-85
    "LPT1: = DOT MATRIX",
    "LPT2: = NONE",  // 86-87
};
}  // namespace

// Entry 1 is entries_[0]. The range is checked by assert alone, which a build with NDEBUG drops,
// so the caller has to keep to it.
std::string& SettingsTable::operator[](int entry) {
  assert(entry >= 1 && entry <= kEntries);
  return entries_[static_cast<size_t>(entry - 1)];
}

const std::string& SettingsTable::operator[](int entry) const {
  assert(entry >= 1 && entry <= kEntries);
  return entries_[static_cast<size_t>(entry - 1)];
}

// Entries 88 to 100 are left as they were, not emptied.
void PutDefaults(SettingsTable& table) {
  for (int n = 1; n <= 87; ++n) table[n] = kDefaults[n - 1];
}

void ReadSettingsText(std::string_view bytes, SettingsTable& table) {
  DosLineReader lines(bytes);
  lines.Next();  // the title
  for (int entry = 1; entry <= SettingsTable::kEntries; ++entry) {
    const auto line = lines.Next();
    // A missing line ends the reading, but an empty one is still a line and empties its entry.
    if (!line) break;
    // A value of blanks alone comes back empty: the single blank that is the default of entry 15
    // is written as it is and read as nothing.
    table[entry] = TrimBlanks(*line);
  }
}

std::string WriteSettingsText(const SettingsTable& table) {
  std::string out(ProgramTitle);
  out += "\r\n";
  // Empty entries get a line too; skipping one would move the later entries up.
  for (int n = 1; n <= SettingsTable::kEntries; ++n) {
    out += table[n];
    out += "\r\n";
  }
  return out;
}

}  // namespace karv
