#include "reconfig/reset_defaults.h"

#include "common/files/fileops.h"
#include "common/files/history.h"
#include "reconfig/store.h"

namespace karv {

void ResetToDefaults(Reconfig& rc) {
  BeepShort(rc);
  // N, Esc, F1 and F10 leave with nothing changed; other keys are no answer.
  if (!ConfirmYesNoBoxOrLeave(
          rc, "Resets EVERYTHING To The Original Default Settings. Continue? (Y/N):", 9))
    return;
  // A missing file is no error. A file left alone (unreadable, or another copy's) stays:
  // the defaults then live in memory only.
  if (rc.SettingsFile.writable()) DeleteKeepingVersion(OnDiskName(kSettingsFile), &rc.History);
  BeepDone(rc);
  AskYesNoBox(rc, "ALL SETTINGS HAVE BEEN RESET TO THE ORIGINAL DEFAULT SETTING:", 12);
  LoadSettings(rc);
}

}  // namespace karv
