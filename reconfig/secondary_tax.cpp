/*
 * Runs the menu of the secondary tax codes: it explains them, then offers the grid, the printed
 * list and the way out until the user leaves. LastKey carries meaning in both directions: on entry
 * F5 skips the explanation, and on return it tells the caller how the user left. The settings
 * table supplies the tax's name for the titles, and the tax code table is made fit to show each
 * time the menu is drawn.
 */
#include "reconfig/secondary_tax.h"

#include <string_view>

#include "platform/text/text.h"
#include "reconfig/tax_grid.h"
#include "reconfig/tax_printout.h"

namespace karv {

namespace {

constexpr uint8_t kTitleFill = 121;  // light blue on grey

// The key read at the end only closes the text; the menu asks for its own key before LastKey is
// looked at again.
void ShowExplanation(Reconfig& rc) {
  NewScreen(rc);
  DrawBox(rc, 2, 3, 25, 78, attr::CyanFrame, attr::White);
  DrawBox(rc, 1, 16, 3, 65, attr::RedFrame, kTitleFill);
  ShowText(rc, " SECONDARY SALES TAXES - " + QuotedSecondaryTaxName(rc.Settings), 2, 0,
           attr::BlackOnGrey);
  ShowCentredLines(rc,
                   {" This 'ZMR' routine is intended for the use of firms who operate",
                    " within the boundries of ONE State, but who also do business in ",
                    " more than one County within that same State. In such instances,",
                    " it is NOT unusual to be required to Collect and Track Sales Tax",
                    " for the State, and also for other Sales Tax Authorities in many",
                    " of the local Counties or Cities in which sales were made.      "},
                   4, attr::Grey);
  ShowCentredLines(rc,
                   {" This routine will allow you to track up to 96 different sets of",
                    " Secondary Sales Tax Rates for multiple taxing areas within your",
                    " State. ZMR is still limited to a maximum of TWO Sales Taxes per",
                    " Invoice. But with this feature, ZMR can now cover entire States",
                    " instead of just one or two taxing areas within your state.     "},
                   11, attr::Grey);
  ShowCentredLines(rc,
                   {" Each set of Secondary Tax Rates are given a Name & Code Number.",
                    " On the 'Customer Data Entry Screen' a 'Tax Code Field' has been",
                    " added where appropriate sets of tax rates are selected for each",
                    " individual customer. The DEFAULT Tax Code is '1' to continue to",
                    " provide compatability with older versions of ZMR. In situations",
                    " where an Invoice is Tax Exempt, 'Just Say NO' when asked about ",
                    " taxation on the Invoice Screen.                                "},
                   17, attr::Grey);
  ShowText(rc, " Press Any Key To Continue... ", 24, 0, attr::Yellow, 1);
  ReadKey(rc);
}

// Changes the tax code table as well as the screen: the names are taken by reference, so their
// NULs become blanks in memory before the grid or the printout reads them.
void DrawMenu(Reconfig& rc) {
  // Codes that never came from a file still hold NUL names.
  for (TaxCodeRecord& code : rc.TaxCodes)
    for (char& ch : code.name)
      if (ch == '\0') ch = ' ';
  NewScreen(rc);
  DrawBox(rc, 2, 16, 4, 65, attr::RedFrame, kTitleFill);
  ShowText(rc, " SECONDARY SALES TAXES - " + QuotedSecondaryTaxName(rc.Settings), 3, 0,
           attr::BlackOnGrey);
  DrawBox(rc, 8, 3, 19, 78, attr::CyanFrame, attr::White);
  ShowText(rc, "[Esc=Exit]", 19, 8, attr::CyanFrame);
  ShowText(rc, "EDIT ------ Create/Edit/Delete Sets Of Sales Tax Rates", 10, 14, attr::Yellow);
  ShowText(rc, "PRINT ----- Print A List Of Secondary Sales Tax Rates", 12, 14, attr::Yellow);
  ShowText(rc, "QUIT ------ Exit From This 'SALES TAX' Routine", 14, 14, attr::Yellow);
  ShowText(rc, "Enter Your Selection: (E/P/Q): ", 17, 0, attr::White, 1);
}

}  // namespace

std::string QuotedSecondaryTaxName(const SettingsTable& settings) {
  return "\"" + TrimRight(settings[kSecondaryTaxNameEntry]).substr(0, 11) + "\"";
}

void SecondaryTaxRoutine(Reconfig& rc) {
  // A reference, so the stand-by name below goes into the settings themselves and not just into
  // the titles.
  std::string& name = rc.Settings[kSecondaryTaxNameEntry];
  if (TrimRight(name).empty()) name = "OTHER TAX";
  // Must be tested before anything here reads a key, since that would replace the caller's F5.
  if (rc.LastKey != lastkey::F5) ShowExplanation(rc);
  for (;;) {
    DrawMenu(rc);
    GetChoice(rc, "EPQ");
    switch (rc.LastKey) {
      case 0: break;
      // Esc is handed on as F1, as Q is below, so a caller has only F1 and F10 to tell apart.
      case lastkey::Esc: rc.LastKey = lastkey::F1; return;
      case lastkey::F1:
      case lastkey::F10: return;
      default: continue;  // the other exit keys draw the menu again
    }
    if (rc.Answer == "Q") {
      rc.LastKey = lastkey::F1;
      return;
    }
    if (rc.Answer == "P") {
      PrintTaxTable(rc);
      rc.LastKey = lastkey::Accepted;  // F1 or F10 at the printer prompt only come back here
      continue;
    }
    // Any other end of the grid draws the menu again. When the grid ends the routine, LastKey goes
    // back to the caller as the grid left it.
    if (TaxGrid(rc) == GridEnd::LeaveRoutine) return;
  }
}

}  // namespace karv
