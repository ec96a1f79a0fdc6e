// Names of packing-list files: the rules a typed or picked name goes through, the
// rows of the directory pop-up, and the finding of a list on disk whatever the case
// of its name there.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/files/fileops.h"
#include "platform/devices.h"

namespace karv {

constexpr std::string_view kPackingPattern = "*.PKL";
constexpr std::string_view kDefaultPackingBase = "PACKLIST";

// The file name of a list from the text typed: an empty text is PACKLIST, everything
// from the first "." on goes, every character of \ :.,<>/';][=)(*& is removed and
// ".PKL" is appended ("march.93" is "march.PKL", "a b:c" is "abc.PKL").
std::string PackingFileName(std::string_view typed);

// Why a typed file name cannot be used, as the message the module shows; empty when it
// can. A name with nothing before ".PKL" is refused; so is a new list's name with
// characters above code 127 (exists: a list of that name is on disk), which have no
// form a shell would show alike.
std::string NameRefusal(std::string_view fileName, bool exists = false);

// The entry of the directory that the typed list name `fileName` (code page 437) is,
// found without regard to case, the entries' names read as code page 437 text
// (FileNameToCp437): the entry of exactly that name when there is one, else the first
// in the pop-up's order; empty when none matches (a new list).
std::string FindOnDisk(std::string_view fileName, const std::vector<std::string>& entries);

// The pop-up's row of an entry (37 characters): the name in 12 (base name in 8, "."
// in column 9, extension in 10 to 12), the size in 9 or "    <DIR>", a blank, the
// month as three letters, a blank, dd-yy, a blank and hh:mm of the modification time
// given. The name is shown in code page 437 (FileNameToCp437).
constexpr int kPickerRowWidth = 37;
std::string PickerRow(const FoundFile& entry, const DateTime& modified);

// The name Enter on a row gives: its first 12 characters, blanks removed, upper-cased.
std::string PickedName(std::string_view row);

}  // namespace karv
