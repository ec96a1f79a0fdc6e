/*
 * Ties the text of each listed main-menu selection to the function that runs its screen, through a
 * constant table handed out as a span, and passes a compress request on to CompressMode.
 */
#include "reconfig/menu_dispatch.h"

#include "reconfig/backup.h"
#include "reconfig/erase_menu.h"
#include "reconfig/numeric_settings.h"
#include "reconfig/printer_setup.h"
#include "reconfig/reset_defaults.h"
#include "reconfig/sales_tax.h"
#include "reconfig/settings_list.h"
#include "reconfig/text_settings.h"
#include "reconfig/time_date.h"

namespace karv {

namespace {
const MenuEntry kScreens[] = {
    {"7", PageFooterEditor},   {"8", PageHeaderEditor},     {"9", PrinterSetup},
    {"10", NumericSettings},   {"11", CategoryNamesEditor}, {"12", SalesTaxSettings},
    {"13", TermsEditor},       {"14", BackupMenu},          {"15", EraseMenu},
    {"16", PrintSettingsList}, {"17", ResetToDefaults},     {"18", TimeDateFormats},
};
}  // namespace

// The span points at static storage, so it stays valid for the whole run.
std::span<const MenuEntry> MenuScreens() {
  return kScreens;
}

void RunCompressRequest(Reconfig& rc) {
  CompressMode(rc);
}

}  // namespace karv
