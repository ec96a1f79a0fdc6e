/*
 * Builds the main menu as a compile-time table whose rows carry a number, a label, a screen
 * position and, but for the reserved one, a program to start or a screen to open. One lookup hands
 * out the whole table and another a single row by number. Both point into the same constant array,
 * so their results stay valid for the whole run.
 */
#include "reconfig/main_menu_table.h"

#include "common/suite/hand_over.h"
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

// Columns 6 and 18 are fixed because every launch row stands in the menu's first column. The
// screen stays null, so action has to be read before that pointer is used.
constexpr MenuSelection Launches(int number, const char* label, int row, const char* program,
                                 std::string_view module = {}) {
  return {number, label, row, 6, 18, MenuAction::Launch, program, module};
}
// Leaves program null and module empty, as a row of this kind uses neither; only selection 18
// passes true for f10StartsMain.
constexpr MenuSelection Opens(int number, const char* label, int row, int labelCol, int numberCol,
                              MenuScreen screen, bool f10StartsMain = false) {
  return {number,  label, row,    labelCol,     numberCol, MenuAction::Screen,
          nullptr, {},    screen, f10StartsMain};
}

// Three columns: the programs (labels at column 6), the settings (22) and the functions
// (52), each from row 7.
// clang-format off
constexpr MenuSelection kSelections[] = {
    Launches(1, "Karv ++.... 1", 7,  kMainProgram),
    Launches(2, "Inventory.. 2", 8,  kInventoryProgram, kInventoryModule),
    {3,         "(Reserved). 3", 9,  6, 18, MenuAction::Reserved},
    Launches(4, "Pack Lists. 4", 10, kInventoryProgram, kPackListModule),
    Launches(5, "ZMR-Tools.. 5", 11, kToolsProgram),
    Launches(6, "Convert Old 6", 12, kConvertProgram),
    Opens(7,    "Page Footer Information. 7",  7,  22, 47, PageFooterEditor),
    Opens(8,    "Page Header Information. 8",  8,  22, 47, PageHeaderEditor),
    Opens(9,    "Printed Output Settings. 9",  9,  22, 47, PrinterSetup),
    Opens(10,   "Program Numeric Settings 10", 10, 22, 47, NumericSettings),
    Opens(11,   "Sales Category Names.... 11", 11, 22, 47, CategoryNamesEditor),
    Opens(12,   "Sales Tax Settings...... 12", 12, 22, 47, SalesTaxSettings),
    Opens(13,   "Terms & Conditions...... 13", 13, 22, 47, TermsEditor),
    Opens(14,   "Backup Data Files.. 14",      7,  52, 72, BackupMenu),
    Opens(15,   "Erase Data Files... 15",      8,  52, 72, EraseMenu),
    Opens(16,   "Print ReConfigure.. 16",      9,  52, 72, PrintSettingsList),
    Opens(17,   "Reset To Defaults.. 17",      10, 52, 72, ResetToDefaults),
    Opens(18,   "Time/Date Formats.. 18",      11, 52, 72, TimeDateFormats, /*f10StartsMain=*/true),
};
// clang-format on

constexpr bool NumberedInOrder(std::span<const MenuSelection> selections) {
  for (size_t i = 0; i < selections.size(); ++i)
    if (selections[i].number != static_cast<int>(i) + 1) return false;
  return true;
}

}  // namespace

std::span<const MenuSelection> MainMenuSelections() {
  return kSelections;
}

const MenuSelection* FindSelection(int number) {
  if (number < 1 || number > static_cast<int>(std::size(kSelections))) return nullptr;
  // Number n must stand at index n - 1, so the table can have no gaps or swapped rows: 14 reads
  // index 13, Backup Data Files.
  return &kSelections[number - 1];
}

void RunCompressRequest(Reconfig& rc) {
  CompressMode(rc);
}

}  // namespace karv
