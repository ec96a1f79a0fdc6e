// The names of the suite's files and programs, as DOS knows them, and its title.
#pragma once
#include <string_view>

namespace karv {

constexpr std::string_view ProgramTitle = "KARV++ 2.0";

// Files of the current directory.
constexpr const char* kSettingsFile = "ZMR.CNF";
constexpr const char* kTaxCodeFile = "MORETAX.DAT";
constexpr const char* kHandOverFile = "RUNWHAT.DAT";
constexpr const char* kInventoryFile = "INVNTORY.DAT";
constexpr const char* kDataFile = "DATA.FIL";
constexpr const char* kBackupFile = "DATA.BAK";
constexpr const char* kCheckFile = "DATA.CHK";  // the checksums of DATA.BAK, beside it
// The DATA.FIL that the last restore replaced, beside the file DATA.FIL is.
constexpr const char* kReplacedDataFile = "DATA.OLD";

// Programs of the suite, started by these names.
constexpr const char* kMainProgram = "ZMR.EXE";
constexpr const char* kReconfigProgram = "CNFZMR20.EXE";
constexpr const char* kInventoryProgram = "ZMR_2.EXE";
constexpr const char* kToolsProgram = "TOOLS.EXE";
constexpr const char* kConvertProgram = "CONVERT.EXE";

}  // namespace karv
