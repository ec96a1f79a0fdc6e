// The inventory manager: its menu and the list editor.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "common/records/inventory_rules.h"
#include "common/records/numbers.h"
#include "common/ui/held_files.h"
#include "common/ui/history_notice.h"
#include "invpack/routines.h"
#include "invpack/zmr2.h"
#include "platform/text/failure_reason.h"
#include "platform/text/text.h"

namespace karv {

namespace {

constexpr char kBar = char(179);
constexpr std::string_view kTitle = "INVENTORY MANAGER FOR KARV-PLUS(+)";
// The 49 pages of 15 rows hold the 735 entries exactly, and screen rows 8 to 22 are those 15 rows.
// A change to one figure must be matched in the others and in the 14 that Top() subtracts.
constexpr int kPerPage = 15, kPages = 49, kFirstRow = 8, kLastRow = 22;
constexpr int kAltI = -scan::AltI, kAltD = -scan::AltD;

// --- The list editor -----------------------------------------------------------------

class Editor {
 public:
  explicit Editor(Zmr2& z) : z_(z), con_(z.console()) {}

  // Each step edits one field and returns the step that follows, so the key that ended the field
  // decides where the loop goes. Only Leave ends it, and LeaveRow runs first so that the last row
  // gets the same price check as a row left by moving.
  void Run() {
    DrawScreen();
    e_ = 1;
    DrawPage();
    Step step = Step::Description;
    for (;;) {
      switch (step) {
        case Step::Description: step = EditDescription(true); break;
        case Step::DescriptionField: step = EditDescription(false); break;
        case Step::Wholesale: step = EditWholesale(); break;
        case Step::MarkUp: step = EditMarkUp(); break;
        case Step::Retail: step = WorkOutRetail(); break;
        case Step::Category: step = EditCategory(); break;
        case Step::Leave: LeaveRow(); return;
      }
    }
  }

 private:
  // Description shows the Alt+I / Alt+D hint first; DescriptionField, reached by Up
  // from the wholesale price, edits the description with the key bar left as it is.
  enum class Step { Description, DescriptionField, Wholesale, MarkUp, Retail, Category, Leave };

  // Entry 16 gives page 2, top entry 16 and screen row 8; entry 735 gives page 49, top entry 721
  // and row 22. All three follow from e_ alone, so a value needed after e_ changes must be taken
  // before.
  int Page() const { return (e_ - 1) / kPerPage + 1; }
  int Top() const { return kPerPage * Page() - 14; }
  int Row() const { return e_ - Top() + kFirstRow; }
  InventoryEntry Current() const { return z_.Inventory.Get(e_); }
  void Store(const InventoryEntry& e) { z_.Inventory.Set(e_, e); }

  void DrawScreen() {
    zmr2::ClearScreenBlue(z_);
    DrawBox(z_, 1, 20, 3, 60, attr::CyanFrame, attr::White);
    ShowText(z_, kTitle, 2, 0, attr::White);
    DrawBox(z_, 5, 3, 23, 78, attr::CyanFrame, attr::White);
    con_.Write(6, 5, "      Description                     Wholesale  MkUp     Retail   Cat ",
               attr::BlackOnGrey);
    con_.Write(7, 5, std::string(71, char(223)), attr::Grey);
    con_.Write(
        25, 1,
        std::string(" \x18\x19/PgUp/PgDn ") + kBar + std::string(52, ' ') + kBar + " ESC = EXIT ",
        attr::BlackOnGrey);
  }

  // Every value stays inside its field, whatever the file held.
  void DrawEntry(int n, int row) {
    const InventoryEntry e = z_.Inventory.Get(n);
    // Cut to four characters, the number keeps the description at column 10: "7:  " and "735:" are
    // equally wide.
    const std::string number = (std::to_string(n) + ":   ").substr(0, 4);
    // The dashes go down first and wipe what the row showed before; the values are then written
    // over them. A field that is empty, zero or negative keeps its dashes.
    con_.Write(
        row, 6,
        number + std::string(30, '-') + "  $" + std::string(9, '-') + "  ----%  $---------  --",
        attr::Grey);
    con_.Write(row, 10, TrimRight(e.Description), attr::Yellow);
    if (e.Wholesale > 0)
      con_.Write(row, 43, FormatInField("##,###.##", e.Wholesale / 100.0), attr::Yellow);
    if (e.MarkUp > 0) con_.Write(row, 54, FormatInField("#.##", e.MarkUp), attr::Yellow);
    if (e.Retail > 0)
      con_.Write(row, 62, FormatInField("##,###.##", e.Retail / 100.0), attr::Yellow);
    if (e.Category > 0) con_.Write(row, 73, std::to_string(e.Category).substr(0, 2), attr::Yellow);
  }

  void DrawPage() {
    const int top = Top();
    for (int n = top; n < top + kPerPage; ++n) DrawEntry(n, n - top + kFirstRow);
  }

  void ShowHint(bool on) {
    if (on) {
      con_.Write(25, 25, "INSERT: Alt+I     DELETE: Alt+D", attr::BlackOnGrey);
    } else {
      con_.Write(25, 25, std::string(35, ' '), attr::BlackOnGrey);
    }
  }

  // The entry as it was when its row was entered.
  void EnterRow() {
    // Besides a move to another row, an insert or delete needs this too: e_ stays the same there,
    // but the entry under it is a different one.
    enteredAt_ = e_;
    entered_ = Current();
  }

  // A row is left with prices that agree: when its retail price cannot be worked out
  // from its wholesale price and mark-up (it did not fit), the three are put back as
  // they were when the row was entered.
  void LeaveRow() {
    // With 100.00, .50 and 150.00 on entry, a wholesale price changed to 99999.99 would need a
    // retail price of 149999.99, which does not fit, so the three old values return. Description
    // and category keep their edits.
    if (RetailCents()) return;
    InventoryEntry e = Current();
    e.Wholesale = entered_.Wholesale;
    e.MarkUp = entered_.MarkUp;
    e.Retail = entered_.Retail;
    Store(e);
    DrawEntry(e_, Row());
  }

  Step EditDescription(bool hint) {
    if (enteredAt_ != e_) EnterRow();
    if (hint) ShowHint(true);
    std::string text = z_.Inventory.Description(e_);
    zmr2::EditField(z_, text, kDescriptionWidth, Row(), 10, zmr2::fieldclass::All, attr::Yellow);
    z_.Inventory.SetDescription(e_, text);
    const int key = z_.LastKey;
    if (zmr2::LeavesField(key)) return Step::Leave;
    switch (key) {
      case kAltI:
        BeepShort(z_);
        if (zmr2::ConfirmYesNo(z_, "INSERT LINE: ENTRY 735 WILL BE LOST: OK? (Y/N):", 6)) {
          LeaveRow();
          z_.Inventory.Insert(e_);
          EnterRow();
          DrawPage();
        }
        return Step::Description;
      case kAltD:
        BeepShort(z_);
        if (zmr2::ConfirmYesNo(z_, "DELETE CURRENT LINE ENTRY? (Y/N):", 6)) {
          z_.Inventory.Delete(e_);
          EnterRow();
          DrawPage();
        }
        return Step::Description;
      case lastkey::Up: MoveUp(); return Step::Description;
      case lastkey::Down: MoveDown(); return Step::Description;
      case lastkey::PgUp:
        if (Page() < 2) {
          BeepShort(z_);
        } else {
          LeaveRow();
          e_ -= kPerPage;
          DrawPage();
        }
        return Step::Description;
      case lastkey::PgDn:
        if (Page() < kPages) {
          LeaveRow();
          e_ += kPerPage;
          DrawPage();
        } else {
          BeepShort(z_);
        }
        return Step::Description;
      default: ShowHint(false); return Step::Wholesale;
    }
  }

  void MoveUp() {
    if (e_ == 1) {
      BeepShort(z_);
      return;
    }
    LeaveRow();
    // Row() depends on e_, so the edge of the page is tested before the move. Inside a page
    // nothing is redrawn, as the other rows have not changed.
    const bool topRow = Row() == kFirstRow;
    --e_;
    if (topRow) DrawPage();
  }

  void MoveDown() {
    if (Row() == kLastRow && Page() == kPages) {
      BeepShort(z_);
      return;
    }
    LeaveRow();
    const bool lastRow = Row() == kLastRow;
    ++e_;
    if (lastRow) DrawPage();
  }

  // The value of a typed amount or mark-up: "12,50" is 12.50, as in the packing lists.
  static double TypedValue(std::string text) {
    // A comma is a decimal point and never groups thousands: "1,234" is read as 1.234.
    std::replace(text.begin(), text.end(), ',', '.');
    return ValueOf(text);
  }

  // Edits a number field until what was typed is in range, or until it is left as it
  // was shown, which keeps the stored value whatever it is (the limits are for what the
  // user types). Returns the typed value, or nothing for the unchanged field.
  template <typename Accepts>
  std::optional<double> EditNumber(const std::string& shown, int length, int col, int classes,
                                   Accepts accepts) {
    std::string text = shown;
    for (;;) {
      zmr2::EditField(z_, text, length, Row(), col, classes, attr::Yellow);
      if (text == shown) return std::nullopt;
      const double value = TypedValue(text);
      if (accepts(value)) return value;
      BeepShort(z_);
    }
  }

  Step EditWholesale() {
    InventoryEntry e = Current();
    const std::string shown =
        e.Wholesale == 0 ? "" : FormatInField("#####.##", e.Wholesale / 100.0);
    con_.Write(Row(), 43, " ", attr::White);
    const std::optional<double> typed =
        EditNumber(shown, 8, 44, zmr2::fieldclass::Numbers, WholesaleAccepted);
    if (typed) e.Wholesale = StoredWholesale(*typed);
    con_.Write(Row(), 43, FormatInField("##,###.##", e.Wholesale / 100.0), attr::Yellow);
    Store(e);
    const int key = z_.LastKey;
    if (key == lastkey::Up) {
      RefreshRetail();
      return Step::DescriptionField;
    }
    if (zmr2::LeavesField(key)) {
      RefreshRetail();
      return Step::Leave;
    }
    return Step::MarkUp;
  }

  Step EditMarkUp() {
    InventoryEntry e = Current();
    const std::string shown = e.MarkUp == 0 ? "" : NumberText(e.MarkUp).substr(0, 4);
    const std::optional<double> typed =
        EditNumber(shown, 4, 54, zmr2::fieldclass::Numbers, MarkUpAccepted);
    if (typed) e.MarkUp = StoredMarkUp(*typed);
    con_.Write(Row(), 54, FormatInField("#.##", e.MarkUp), attr::Yellow);
    Store(e);
    const int key = z_.LastKey;
    if (key == lastkey::Up) return Step::Wholesale;
    if (zmr2::LeavesField(key)) {
      RefreshRetail();
      return Step::Leave;
    }
    return Step::Retail;
  }

  std::optional<int64_t> RetailCents() const {
    const InventoryEntry e = Current();
    // The qualifier is needed because the member of the same name hides the free function.
    return karv::RetailCents(e.Wholesale, e.MarkUp);
  }

  void StoreRetail(int64_t cents) {
    con_.Write(Row(), 62, FormatUsing("##,###.##", cents / 100.0), attr::Yellow);
    InventoryEntry e = Current();
    // The amount must come from RetailCents, which gives at most 9,999,999 hundredths, so the
    // narrower type holds it and the picture has room for it.
    e.Retail = static_cast<int32_t>(cents);
    Store(e);
  }

  // Leaving the price fields early keeps the retail price in step with them.
  void RefreshRetail() {
    // When there is no result, the old retail price stays for the moment and LeaveRow puts the row
    // right.
    if (const std::optional<int64_t> r = RetailCents()) StoreRetail(*r);
  }

  Step WorkOutRetail() {
    const std::optional<int64_t> r = RetailCents();
    if (!r) {
      BeepShort(z_);
      zmr2::AskYesNo(z_, "CALCULATED RETAIL VALUE IS TOO LONG FOR FIELD LENGTH:", 23);
      return Step::MarkUp;
    }
    StoreRetail(*r);
    return Step::Category;
  }

  Step EditCategory() {
    const int row = Row();
    InventoryEntry e = Current();
    const std::string shown = e.Category == 0 ? "" : std::to_string(e.Category).substr(0, 2);
    const std::optional<double> typed = EditNumber(shown, 2, 73, zmr2::fieldclass::Digits,
                                                   [](double v) { return v <= kCategoryLimit; });
    if (typed) e.Category = static_cast<int16_t>(std::lround(*typed));
    Store(e);
    const int key = z_.LastKey;
    if (key == lastkey::Up) return Step::MarkUp;
    if (zmr2::LeavesField(key)) return Step::Leave;
    if (e_ == kInventoryEntries) {
      BeepShort(z_);
      return Step::Description;
    }
    ++e_;
    if (row == kLastRow) DrawPage();
    return Step::Description;
  }

  Zmr2& z_;
  Console& con_;
  int e_ = 1;
  int enteredAt_ = 0;  // the entry whose row entered_ was taken on
  // Only its three price fields are ever put back.
  InventoryEntry entered_;
};

// --- The menu ------------------------------------------------------------------------

void DrawTitle(Zmr2& z) {
  zmr2::ClearScreenBlue(z);
  DrawBox(z, 2, 20, 4, 60, attr::CyanFrame, attr::White);
  ShowText(z, kTitle, 3, 0, attr::White);
}

void DrawMenu(Zmr2& z) {
  DrawTitle(z);
  DrawBox(z, 6, 8, 18, 72, attr::CyanFrame, attr::White);
  ShowText(z, "EDIT  - Create Or Change The Inventory List", 8, 0, attr::Yellow);
  ShowText(z, "PRINT - Print A Copy Of The Inventory List ", 10, 0, attr::Yellow);
  ShowText(z, "SORT  - The Inventory List By Descriptions ", 12, 0, attr::Yellow);
  ShowText(z, "QUIT  - Exit This Inventory Program        ", 14, 0, attr::Yellow);
  z.console().Write(
      25, 1, std::string(" ESC = QUIT ") + kBar + std::string(54, ' ') + kBar + " F10 = QUIT ",
      attr::BlackOnGrey);
  ShowText(z, "Enter The First 'LETTER' Of Your Selection: (E/P/S/Q):", 16, 0, attr::White, 1);
}

void PrintMenuItem(Zmr2& z) {
  BeepShort(z);
  zmr2::AskYesNo(z, "Hit 'ENTER' When Your Printer Is Ready... ", 22);
  if (LeavesScreen(z.LastKey)) return;
  ShowText(z, " PRINTING INVENTORY LIST ", 21, 0, 240);
  ShowText(z, "(Press 'ESC' To Quit Printing)", 23, 0, attr::GreyOnBlue);
  z.console().Cursor().visible = false;
  PrintInventory(z);
  ShowText(z, std::string(30, ' '), 22, 0, attr::GreyOnBlue);
}

// False when the save failed and the user is back at the menu with the table kept.
bool Quit(Zmr2& z) {
  BeepShort(z);
  // Y and Enter save; N and Esc leave without saving; other keys are no answer.
  const bool save = zmr2::ConfirmYesNo(z, " SAVE ENTRIES TO THE INVENTORY FILE? (Y/N): ", 22);
  if (save && !z.InventoryFile.writable()) {
    // The user was told when the module started; the old file stays as it is.
    BeepError(z);
    zmr2::AskYesNo(z, UnsavedFileText(kInventoryFile, z.InventoryFile.problem), 22);
    // Another copy holds the file: the user chose at the start to go on without saving.
    // A file that could not be read is kept as it is, and so are the entries typed.
    if (!z.InventoryFile.inUse) return false;
  } else if (save) {
    DrawBox(z, 21, 25, 23, 54, attr::RedFrame, attr::White);
    ShowText(z, "SAVING INVENTORY DATA: ", 22, 0, attr::Blinking, 1);
    if (const int st = SaveInventory(z.Inventory, kInventoryFile, &z.History); st != 0) {
      BeepError(z);
      zmr2::AskYesNo(z, SaveFailureText(kInventoryFile, st), 22);
      return false;
    }
    TellHistoryProblem(z, 22);
  }
  zmr2::ShowStandby(z, 22, 14, 66, 32, "LOADING RECONFIGURE MODULE");
  return true;
}

}  // namespace

// A new Editor starts at entry 1 each time, while the table in z keeps earlier edits.
void InventoryEditor(Zmr2& z) {
  Editor(z).Run();
}

void InventoryManager(Zmr2& z) {
  z.Inventory = InventoryTable();
  DrawTitle(z);
  DrawBox(z, 10, 25, 12, 54, attr::RedFrame, attr::White);
  ShowText(z, "LOADING INVENTORY DATA: ", 11, 0, attr::Blinking, 1);
  TakeOrWait(z, z.InventoryFile, kInventoryFile, kInventoryProgram);
  std::string problem;
  LoadInventory(z.Inventory, kInventoryFile, &problem);
  if (!problem.empty() && z.InventoryFile.writable()) {
    z.InventoryFile.problem = problem;
    BeepError(z);
    zmr2::AskYesNo(z, FileProblemText(kInventoryFile, problem), 22);
  }
  for (;;) {
    DrawMenu(z);
    switch (zmr2::MenuSelection(z, "EPQS")) {
      case 'E': InventoryEditor(z); break;
      case 'P': PrintMenuItem(z); break;
      case 'S': SortInventory(z); break;
      case 'Q':
        if (Quit(z)) {
          z.InventoryFile.lock.Release();
          return;
        }
        break;
      default: break;
    }
  }
}

}  // namespace karv
