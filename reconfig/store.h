// The settings and the tax-code table on disk: ZMR.CNF and MORETAX.DAT of the current
// directory, loaded into and saved from the program's tables.
//
// A file that exists but cannot be read (or is no regular file, or is far larger than
// any the suite writes) is never taken for a missing one: its problem is kept in
// rc.SettingsFile or rc.TaxCodeFile, its table keeps the defaults, and no save writes
// over it. The same holds for a file another copy of the program holds.
#pragma once

#include "reconfig/reconfig.h"

namespace karv {

// Fills Settings and TaxCodes from ZMR.CNF and MORETAX.DAT (or their defaults).
void LoadSettings(Reconfig& rc);
void LoadTaxCodes(Reconfig& rc);

struct SaveOutcome {
  int status = 0;              // 0, or the status of the first file that failed
  const char* file = nullptr;  // that file's name
  bool taxCodesSaved = false, settingsSaved = false;  // replaced by this save
  explicit operator bool() const { return status == 0; }
};

// Writes MORETAX.DAT and ZMR.CNF as one step as far as the file system allows: both new
// files are written and flushed before either is renamed over the old one, so a failure
// before the renames leaves both old files. Files with a problem are left as they are.
SaveOutcome SaveSettings(Reconfig& rc);

}  // namespace karv
