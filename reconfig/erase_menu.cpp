#include "reconfig/erase_menu.h"

#include <string>

namespace karv {

namespace {

void ClearOrders(Reconfig& rc) {
  rc.Settings[kCustomerOrderEntry] = kNoCustomerOrder;
  rc.Settings[kInvoiceOrderEntry] = kNoInvoiceOrder;
}

// Both screens start alike: a blank screen and the title box.
void StartScreen(Reconfig& rc) {
  NewScreen(rc);
  DrawBox(rc, 2, 24, 4, 55, attr::RedFrame, attr::White);
  ShowText(rc, " ERASE EXISTING DATA FILES ", 3, 0, attr::White);
}

// The caution screen; true when the user goes on (C, or any exit key).
bool Warn(Reconfig& rc) {
  StartScreen(rc);
  DrawBox(rc, 6, 4, 20, 78, attr::RedFrame, attr::White);
  ShowText(rc, "CAUTION: CARELESS USE OF THIS ROUTINE CAN DELETE IMPORTANT FILES", 7, 0,
           attr::White);
  ShowCentredLines(rc,
                   {
                       "This routine is intended for use ONLY when you wish to clear out",
                       "ALL existing records in either the Customer or Invoice (or both)",
                       "files. You might use this routine to eliminate the 'Sample' data",
                       "files we included with ZMR, or you might use this routine at the",
                       "end of a year (or any period of time) to delete the old records,",
                       "(after you have Backup Copies made). When these routines are run",
                       "the selected type of records will be removed from the data file.",
                       "Once erased those records can't be recovered. USE WITH CAUTION!!",
                   },
                   9, attr::Yellow);
  ShowText(rc, "Continue Or Quit? (C/Q): ", 18, 0, attr::White, 1);
  GetChoice(rc, "CQ");
  return rc.Answer != "Q";
}

// The choice screen: A, C, I, Q, or the raw text of an exit key.
std::string AskWhich(Reconfig& rc) {
  StartScreen(rc);
  DrawBox(rc, 6, 15, 22, 65, attr::RedFrame, attr::White);
  ShowText(rc, "ERASE: ALL DATA RECORDS      ", 8, 0, attr::Yellow);
  ShowText(rc, "ERASE: CUSTOMER DATA RECORDS ", 10, 0, attr::Yellow);
  ShowText(rc, "ERASE: INVOICE DATA RECORDS  ", 12, 0, attr::Yellow);
  ShowText(rc, "QUIT -- DON'T DELETE ANYTHING", 14, 0, attr::Yellow);
  ShowText(rc, "Delete Which File? (A/C/I/Q): ", 16, 0, attr::White, 1);
  GetChoice(rc, "ACIQ");
  return rc.Answer;
}

std::string RecordsName(const std::string& choice) {
  if (choice == "A") return "ALL RECORDS";
  if (choice == "C") return std::string(kNoCustomerOrder);
  if (choice == "I") return std::string(kNoInvoiceOrder);
  return "";  // an exit key ended the choice
}

}  // namespace

void EraseMenu(Reconfig& rc) {
  ClearOrders(rc);  // an order not yet saved is cancelled by coming back here
  for (;;) {
    if (!Warn(rc)) return;
    const std::string choice = AskWhich(rc);
    if (choice == "Q") {
      ClearOrders(rc);
      ShowText(rc, "NO DELETIONS - KEEP ALL EXISTING FILES:", 20, 0, attr::White, 1);
      ReadKey(rc);
      return;
    }
    ShowText(rc, " Once Erased - Gone Forever ", 18, 0, attr::BlinkingOnRed);
    ShowText(rc, "DELETE " + RecordsName(choice) + " - Are You Sure? (Y/N): ", 20, 0, attr::White,
             1);
    if (!GetYesNoOrLeave(rc, "YN")) return;  // N, Esc, F1 and F10: no new order
    ShowText(rc, std::string(40, ' '), 20, 0, attr::White);
    if (choice == "A") {
      rc.Settings[kCustomerOrderEntry] = kKillCustomers;
      rc.Settings[kInvoiceOrderEntry] = kKillInvoices;
      return;
    }
    if (choice == "C")
      rc.Settings[kCustomerOrderEntry] = kKillCustomers;
    else if (choice == "I")
      rc.Settings[kInvoiceOrderEntry] = kKillInvoices;
    else
      return;
  }
}

}  // namespace karv
