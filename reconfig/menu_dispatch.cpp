#include "reconfig/menu_dispatch.h"

#include "reconfig/erase_menu.h"
#include "reconfig/numeric_settings.h"
#include "reconfig/text_settings.h"
#include "reconfig/time_date.h"

namespace karv {

namespace {
const MenuEntry kScreens[] = {
    {"7", PageFooterEditor},     {"8", PageHeaderEditor}, {"10", NumericSettings},
    {"11", CategoryNamesEditor}, {"13", TermsEditor},     {"15", EraseMenu},
    {"17", ResetToDefaults},     {"18", TimeDateFormats},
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
