// ZMR.CNF and the table of 100 settings it holds, as every program of the suite reads
// it: entry n is line n + 1.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "common/suite/names.h"
#include "common/suite/settings_entries.h"

namespace karv {

// Entries 1 to 100: the image of ZMR.CNF lines 2 to 101. Every value is CP437 text.
class SettingsTable {
 public:
  static constexpr int kEntries = 100;
  std::string& operator[](int entry);  // Pre: 1 <= entry <= 100
  const std::string& operator[](int entry) const;

 private:
  std::array<std::string, kEntries> entries_;
};

// The default of entries 1 to 87 (entries 88 to 100 have none).
void PutDefaults(SettingsTable& table);
// Reads a ZMR.CNF image over the table: line 1 skipped, each further line trimmed of
// blanks into the next entry, at most 100; entries without a line keep their value.
// Lines end in CR LF, LF or CR; a ^Z ends the text.
void ReadSettingsText(std::string_view bytes, SettingsTable& table);
// The ZMR.CNF image: the title and the 100 entries, each line ended by CR LF.
std::string WriteSettingsText(const SettingsTable& table);

}  // namespace karv
