#include "reconfig/menu_dispatch.h"

namespace karv {

namespace {
const MenuEntry kScreens[] = {
    {"17", ResetToDefaults},
};
}  // namespace

std::span<const MenuEntry> MenuScreens() {
  return kScreens;
}

void RunCompressRequest(Reconfig& rc) {
  // The compressor is not part of this build yet: the request is used up.
  BeepError(rc);
  AskYesNoBox(rc, "COMPRESS FILE REQUEST - BACKUP NOT AVAILABLE IN THIS VERSION:", 12);
}

}  // namespace karv
