/*
 * Turns typed text into the name of a list file, finds that file among a directory's entries, and
 * builds and reads back the rows of the pop-up. A typed name passes through PackingFileName, then
 * FindOnDisk, whose outcome tells NameRefusal whether the list exists. NameField supplies both the
 * visible name columns and the order that decides between files differing only in case.
 */
#include "invpack/packing_names.h"

#include <algorithm>
#include <cstdio>

#include "common/records/numbers.h"
#include "platform/terminal/cp437.h"
#include "platform/text/text.h"

namespace karv {

namespace {

constexpr std::string_view kRemovedChars = "\\ :.,<>/';][=)(*&";
constexpr std::string_view kExtension = ".PKL";

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

// Columns 1 to 12 of a row: base name in 8, "." in 9, extension in 10 to 12.
std::string NameField(std::string_view diskName) {
  const std::string name = term::FileNameToCp437(diskName);
  const size_t dot = name.rfind('.');
  std::string base(name.substr(0, dot));
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  // Both parts are padded or cut, so the field stays 12 wide: "inventory.PKL" becomes
  // "inventor.PKL".
  base.resize(8, ' ');
  ext.resize(3, ' ');
  return base + (dot == std::string::npos ? ' ' : '.') + ext;
}

}  // namespace

std::string PackingFileName(std::string_view typed) {
  // Only a truly empty text takes the default; blanks alone are stripped to nothing and give
  // ".PKL", which NameRefusal turns down.
  std::string base = typed.empty() ? std::string(kDefaultPackingBase) : std::string(typed);
  base = RemoveChars(base.substr(0, base.find('.')), kRemovedChars);
  return base + std::string(kExtension);
}

std::string NameRefusal(std::string_view fileName, bool exists) {
  if (fileName.size() <= kExtension.size())
    return "THE FILE NAME IS EMPTY - PLEASE TYPE ANOTHER NAME:";
  if (!exists &&
      std::any_of(fileName.begin(), fileName.end(), [](char c) { return uint8_t(c) > 127; }))
    return "FILE NAMES TAKE NO ACCENTED LETTERS OR GRAPHIC CHARACTERS:";
  return "";
}

std::string FindOnDisk(std::string_view fileName, const std::vector<std::string>& entries) {
  const std::string* best = nullptr;
  for (const std::string& e : entries) {
    // An exact match wins at once, even over a candidate already held from an earlier entry.
    if (e == fileName) return e;
    const std::string shown = term::FileNameToCp437(e);
    if (shown == fileName) return e;
    if (!SameIgnoringCase(shown, fileName)) continue;
    // The pop-up sorts its rows by their name columns, byte by byte.
    if (!best || NameField(e) < NameField(*best) || (NameField(e) == NameField(*best) && e < *best))
      best = &e;
  }
  return best ? *best : std::string();
}

std::string PickerRow(const FoundFile& entry, const DateTime& t) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char size[16];
  if (entry.directory) {
    std::snprintf(size, sizeof size, "    <DIR>");
  } else {
    // A size beyond 9 digits is shown as the largest that fits.
    std::snprintf(size, sizeof size, "%9llu",
                  static_cast<unsigned long long>(std::min<uint64_t>(entry.size, 999999999)));
  }
  // The range test keeps a month of 0 or 13 from indexing outside the table.
  const std::string month = t.month >= 1 && t.month <= 12 ? kMonths[t.month - 1] : "???";
  return NameField(entry.name) + size + " " + month + " " + TwoDigits(t.day) + "-" +
         TwoDigits(t.year) + " " + TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
}

std::string PickedName(std::string_view row) {
  // A row starting "march   .PKL" gives "MARCH.PKL"; a base name longer than 8 characters comes
  // back cut, not as it is on disk.
  return UpperAscii(RemoveChars(row.substr(0, 12), " "));
}

}  // namespace karv
