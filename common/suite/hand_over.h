// RUNWHAT.DAT, the hand-over note one program of the suite leaves for the next: line 1
// names the module to run (or the main program's request, such as "COMPRESS FILE");
// the note that starts ZMR_2 goes on with entries 62 to 65 of ZMR.CNF.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/suite/names.h"
#include "common/suite/settings_table.h"

namespace karv {

// What line 1 may say: ZMR_2's two modules, and the main program's request that the
// reconfigure program compress DATA.FIL into DATA.BAK.
constexpr std::string_view kInventoryModule = "INVENTORY";
constexpr std::string_view kPackListModule = "PACKLIST";
constexpr std::string_view kCompressRequest = "COMPRESS FILE";

// How much of RUNWHAT.DAT is read: far more than the five lines of any note the suite
// writes, and never a whole file of any size.
constexpr size_t kHandOverReadLimit = 64 * 1024;

struct HandOverNote {
  std::string Module;  // line 1, as written; empty for an empty note
  // Lines 2 to 5, as written; nothing where the note ends before the line.
  std::optional<std::string> DateFormat, ClockFormat, CurrencySymbol, FractionSymbol;
};

// Line 1 as every program compares it: upper-cased, without trailing blanks. Another
// DOS-era program may pad the line with blanks, end it with a lone CR or close the file
// with ^Z right after it; "INVENTORY" is recognised all the same.
std::string RequestOf(std::string_view line);

// A note of line 1 alone, such as the main program's request.
HandOverNote HandOverFor(std::string_view module);
// The note that starts ZMR_2 with a module: the module and entries 62 to 65.
HandOverNote HandOverFor(std::string_view module, const SettingsTable& settings);

// The note from its bytes (lines as DOS text lines, nothing trimmed; lines after the
// fifth are not read).
HandOverNote ReadHandOverText(std::string_view bytes);
// The note's lines, each ended by CR LF; the lines after the first that is missing are
// left out.
std::string WriteHandOverText(const HandOverNote& note);

}  // namespace karv
