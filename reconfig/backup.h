// Backups of DATA.FIL: the local DATA.BAK made on the main program's "COMPRESS FILE"
// request, and the BACKUP DATA FILES screen (main-menu selection 14) that restores
// DATA.FIL from it or makes and reads back insurance backups on drives A to F.
#pragma once
#include <string>

#include "common/suite/names.h"
#include "reconfig/reconfig.h"

namespace karv {

constexpr const char* kBackupTemp = "DATA.TMP";
// A new insurance backup that its drive could not take stays in the current folder
// under this name, to be copied onto a drive as DATA.BAK.
constexpr const char* kKeptBackup = "DATA.NEW";

// Main-menu selection 14. Returns after Esc (LastKey -27), F1 or F10 (Answer holds the
// key: characters 0 and 59, or 0 and 68), or after the local restore.
void BackupMenu(Reconfig& rc);

// DATA.FIL compressed into DATA.BAK, with the size report; returns after a key. The
// old DATA.BAK is replaced only by a complete new one.
void CompressMode(Reconfig& rc);

// The report's numbers: a space before a number that is not negative.
std::string SignedNumber(long long n);

}  // namespace karv
