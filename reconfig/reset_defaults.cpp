#include "reconfig/reset_defaults.h"

#include <filesystem>
#include <system_error>

#include "reconfig/store.h"

namespace karv {

void ResetToDefaults(Reconfig& rc) {
  BeepShort(rc);
  if (!ConfirmYesNoBox(rc,
                       "Resets EVERYTHING To The Original Default Settings. Continue? (Y/N):", 9))
    return;
  std::error_code ec;
  std::filesystem::remove(kSettingsFile, ec);  // a missing file is no error
  BeepDone(rc);
  AskYesNoBox(rc, "ALL SETTINGS HAVE BEEN RESET TO THE ORIGINAL DEFAULT SETTING:", 12);
  LoadSettings(rc);
}

}  // namespace karv
