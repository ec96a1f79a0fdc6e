// The inventory manager: its menu and the list editor.
#include <cmath>
#include <string>

#include "common/text/text.h"
#include "common/ui/held_files.h"
#include "invpack/numbers.h"
#include "invpack/routines.h"
#include "invpack/zmr2.h"

namespace karv {

namespace {

constexpr char kBar = char(179);
constexpr std::string_view kTitle = "INVENTORY MANAGER FOR KARV-PLUS(+)";
constexpr int kPerPage = 15, kPages = 49, kFirstRow = 8, kLastRow = 22;
constexpr int kAltI = -scan::AltI, kAltD = -scan::AltD;

// Largest wholesale price: 99999.99 as the single-precision number it is held in.
constexpr double kWholesaleLimit = 99999.9921875;
constexpr double kMarkUpLimit = 9.99;
constexpr int kCategoryLimit = 10;

// --- The list editor -----------------------------------------------------------------

class Editor {
 public:
  explicit Editor(Zmr2& z) : z_(z), con_(z.console()) {}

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
        case Step::Leave: return;
      }
    }
  }

 private:
  // Description shows the Alt+I / Alt+D hint first; DescriptionField, reached by Up
  // from the wholesale price, edits the description with the key bar left as it is.
  enum class Step { Description, DescriptionField, Wholesale, MarkUp, Retail, Category, Leave };

  int Page() const { return (e_ - 1) / kPerPage + 1; }
  int Top() const { return kPerPage * Page() - 14; }
  int Row() const { return e_ - Top() + kFirstRow; }

  void DrawScreen() {
    ClearScreenBlue(z_);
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

  void DrawEntry(int n, int row) {
    const InventoryEntry e = z_.Inventory.Get(n);
    const std::string number = (std::to_string(n) + ":   ").substr(0, 4);
    con_.Write(
        row, 6,
        number + std::string(30, '-') + "  $" + std::string(9, '-') + "  ----%  $---------  --",
        attr::Grey);
    con_.Write(row, 10, TrimRight(e.Description), attr::Yellow);
    if (e.Wholesale > 0)
      con_.Write(row, 43, FormatUsing("##,###.##", e.Wholesale / 100.0), attr::Yellow);
    if (e.MarkUp > 0) con_.Write(row, 54, FormatUsing("#.##", e.MarkUp), attr::Yellow);
    if (e.Retail > 0) con_.Write(row, 62, FormatUsing("##,###.##", e.Retail / 100.0), attr::Yellow);
    if (e.Category > 0) con_.Write(row, 73, std::to_string(e.Category), attr::Yellow);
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

  Step EditDescription(bool hint) {
    if (hint) ShowHint(true);
    std::string text = z_.Inventory.Description(e_);
    EditField(z_, text, kDescriptionWidth, Row(), 10, fieldclass::All, attr::Yellow);
    z_.Inventory.SetDescription(e_, text);
    const int key = z_.LastKey;
    if (LeavesField(key)) return Step::Leave;
    switch (key) {
      case kAltI:
        BeepShort(z_);
        AskYesNo(z_, "INSERT LINE: ENTRY 735 WILL BE LOST: OK? (Y/N):", 6);
        if (z_.WorkText != "N") {
          z_.Inventory.Insert(e_);
          DrawPage();
        }
        return Step::Description;
      case kAltD:
        BeepShort(z_);
        AskYesNo(z_, "DELETE CURRENT LINE ENTRY? (Y/N):", 6);
        if (z_.WorkText != "N") {
          z_.Inventory.Delete(e_);
          DrawPage();
        }
        return Step::Description;
      case lastkey::Up: MoveUp(); return Step::Description;
      case lastkey::Down: MoveDown(); return Step::Description;
      case lastkey::PgUp:
        if (Page() < 2) {
          BeepShort(z_);
        } else {
          e_ -= kPerPage;
          DrawPage();
        }
        return Step::Description;
      case lastkey::PgDn:
        if (Page() < kPages) {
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
    } else if (Row() > kFirstRow) {
      --e_;
    } else {
      --e_;
      DrawPage();
    }
  }

  void MoveDown() {
    if (Row() < kLastRow) {
      ++e_;
    } else if (Page() < kPages) {
      ++e_;
      DrawPage();
    } else {
      BeepShort(z_);
    }
  }

  // A value typed into a number field that its picture cannot show (a large debit,
  // say) would be stored as 0; such a value is refused like one out of range.
  static bool Fits(std::string_view picture, double value) {
    return FormatUsing(picture, value).size() <= picture.size();
  }

  Step EditWholesale() {
    const int row = Row();
    InventoryEntry e = z_.Inventory.Get(e_);
    std::string text = e.Wholesale == 0 ? "" : FormatUsing("#####.##", e.Wholesale / 100.0);
    double value = 0;
    for (;;) {
      if (text.size() > 8) text.resize(8);
      con_.Write(row, 43, " ", attr::White);
      EditField(z_, text, 8, row, 44, fieldclass::Numbers, attr::Yellow);
      value = ValueOf(text);
      if (value <= kWholesaleLimit && Fits("#####.##", value)) break;
      BeepShort(z_);
    }
    text = FormatUsing("#####.##", value);
    con_.Write(row, 43, FormatUsing("##,###.##", ValueOf(text)), attr::Yellow);
    e.Wholesale = ToCents(text);
    z_.Inventory.Set(e_, e);
    const int key = z_.LastKey;
    if (key == lastkey::Up) {
      RefreshRetail();
      return Step::DescriptionField;
    }
    if (LeavesField(key)) {
      RefreshRetail();
      return Step::Leave;
    }
    return Step::MarkUp;
  }

  Step EditMarkUp() {
    const int row = Row();
    InventoryEntry e = z_.Inventory.Get(e_);
    std::string text = e.MarkUp == 0 ? "" : NumberText(e.MarkUp);
    double value = 0;
    for (;;) {
      if (text.size() > 4) text.resize(4);
      EditField(z_, text, 4, row, 54, fieldclass::Numbers, attr::Yellow);
      value = ValueOf(text);
      if (value <= kMarkUpLimit && Fits("#.##", value)) break;
      BeepShort(z_);
    }
    text = FormatUsing("#.##", value);
    con_.Write(row, 54, text, attr::Yellow);
    e.MarkUp = static_cast<float>(ValueOf(text));
    z_.Inventory.Set(e_, e);
    const int key = z_.LastKey;
    if (key == lastkey::Up) return Step::Wholesale;
    if (LeavesField(key)) {
      RefreshRetail();
      return Step::Leave;
    }
    return Step::Retail;
  }

  // The retail price of the current entry in "#####.##", from its wholesale price and
  // mark-up; longer than 9 characters when it does not fit.
  std::string RetailText() const {
    const InventoryEntry e = z_.Inventory.Get(e_);
    const double wholesale = e.Wholesale / 100.0;
    return FormatUsing("#####.##", static_cast<double>(e.MarkUp) * wholesale + wholesale);
  }

  void StoreRetail(const std::string& text) {
    con_.Write(Row(), 62, FormatUsing("##,###.##", ValueOf(text)), attr::Yellow);
    InventoryEntry e = z_.Inventory.Get(e_);
    e.Retail = ToCents(text);
    z_.Inventory.Set(e_, e);
  }

  // Leaving the price fields early keeps the retail price in step with them.
  void RefreshRetail() {
    const std::string text = RetailText();
    if (text.size() <= 9) StoreRetail(text);
  }

  Step WorkOutRetail() {
    const std::string text = RetailText();
    if (text.size() > 9) {
      BeepShort(z_);
      AskYesNo(z_, "CALCULATED RETAIL VALUE IS TOO LONG FOR FIELD LENGTH:", 23);
      return Step::MarkUp;
    }
    StoreRetail(text);
    return Step::Category;
  }

  Step EditCategory() {
    const int row = Row();
    InventoryEntry e = z_.Inventory.Get(e_);
    std::string text = e.Category == 0 ? "" : std::to_string(e.Category);
    double value = 0;
    for (;;) {
      if (text.size() > 2) text.resize(2);
      EditField(z_, text, 2, row, 73, fieldclass::Digits, attr::Yellow);
      value = ValueOf(text);
      if (value <= kCategoryLimit) break;
      BeepShort(z_);
    }
    e.Category = static_cast<int16_t>(std::lround(value));
    z_.Inventory.Set(e_, e);
    const int key = z_.LastKey;
    if (key == lastkey::Up) return Step::MarkUp;
    if (LeavesField(key)) return Step::Leave;
    if (e_ == kInventoryEntries) {
      BeepShort(z_);
      return Step::Description;
    }
    const bool lastRow = row == kLastRow;
    ++e_;
    if (lastRow) DrawPage();
    return Step::Description;
  }

  Zmr2& z_;
  Console& con_;
  int e_ = 1;
};

// --- The menu ------------------------------------------------------------------------

void DrawTitle(Zmr2& z) {
  ClearScreenBlue(z);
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
  AskYesNo(z, "Hit 'ENTER' When Your Printer Is Ready... ", 22);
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
  AskYesNo(z, " SAVE ENTRIES TO THE INVENTORY FILE? (Y/N): ", 22);
  if (z.WorkText == "Y" && !z.InventoryFile.writable()) {
    // The user was told when the module started; the old file stays as it is.
    BeepError(z);
    AskYesNo(z, FileProblemText(kInventoryFile, z.InventoryFile.problem), 22);
  } else if (z.WorkText == "Y") {
    DrawBox(z, 21, 25, 23, 54, attr::RedFrame, attr::White);
    ShowText(z, "SAVING INVENTORY DATA: ", 22, 0, attr::Blinking, 1);
    if (SaveInventory(z.Inventory) != 0) {
      BeepError(z);
      AskYesNo(z, "INVNTORY.DAT NOT SAVED - DISK ERROR: OLD FILE KEPT:", 22);
      return false;
    }
  }
  ShowStandby(z, 22, 14, 66, 32, "LOADING RECONFIGURE MODULE");
  return true;
}

}  // namespace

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
    AskYesNo(z, FileProblemText(kInventoryFile, problem), 22);
  }
  for (;;) {
    DrawMenu(z);
    switch (MenuSelection(z, "EPQS")) {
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
