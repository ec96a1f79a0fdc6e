// The packing-list editor and its inventory pop-up.
#include <algorithm>
#include <optional>
#include <string>

#include "common/records/money.h"
#include "common/records/numbers.h"
#include "common/records/packing_rules.h"
#include "invpack/packing.h"
#include "invpack/routines.h"
#include "platform/text/text.h"

namespace karv {

namespace {

// 45 pages of 15 lines make the 675 lines of a list, shown on the 15 rows from 8 to 22.
constexpr int kPerPage = 15, kPages = 45, kFirstRow = 8, kLastRow = 22;
constexpr int kAltI = -scan::AltI, kAltD = -scan::AltD;
constexpr uint8_t kGreenFrame = 47;
constexpr const char* kTooLong = "CALCULATED RETAIL VALUE IS TOO LONG FOR FIELD LENGTH:";

// A value from the file is shown in its field only, never over the next one.
std::string Cut(const std::string& s, size_t width) {
  return s.substr(0, width);
}

// The text is cut to the picture's own length, so a figure too large for "###,###.##" loses its
// end and cannot run past 10 columns into the next field.
std::string Amount(Zmr2& z, int64_t cents, std::string_view picture) {
  return Cut(FormatAmount(CentsText(cents), picture, z.FractionSymbol), picture.size());
}

// Runs the list editor as a small state machine: each Edit method handles one field of line l_,
// stores it, and returns the step to go to next. Each takes a new copy of the line from list_, so
// a change made by Insert, Delete or the pop-up is seen by the next step. Quantity and price both
// feed the line total, which StoreTotal works out.
class Editor {
 public:
  Editor(Zmr2& z, PackingModule& m) : z_(z), m_(m), list_(m.List), con_(z.console()) {}

  void Run() {
    DrawScreen();
    l_ = 1;
    ShowListTotal();
    DrawPage();
    Step step = Step::Quantity;
    for (;;) {
      switch (step) {
        case Step::Quantity: step = EditQuantity(); break;
        case Step::Description: step = EditDescription(); break;
        case Step::Price: step = EditPrice(); break;
        case Step::Leave: return;
      }
    }
  }

 private:
  enum class Step { Quantity, Description, Price, Leave };

  int Page() const { return (l_ - 1) / kPerPage + 1; }
  int Top() const { return kPerPage * Page() - 14; }
  int Row() const { return l_ - Top() + kFirstRow; }
  PackingLine Line() const { return list_.Get(l_); }
  void Store(const PackingLine& line) { list_.Set(l_, line); }

  void DrawScreen() {
    zmr2::ClearScreenBlue(z_);
    DrawBox(z_, 1, 20, 3, 60, attr::CyanFrame, attr::White);
    ShowText(z_, "KARV-PLUS(+) - PACKING LIST MODULE", 2, 0, attr::White);
    DrawBox(z_, 5, 3, 23, 80, attr::CyanFrame, attr::White);
    con_.Write(6, 5, std::string(73, ' '), attr::BlackOnGrey);
    con_.Write(7, 5, "Item  Quant            Description                    Price@       Total ",
               attr::BlackOnGrey);
    con_.Write(25, 1,
               std::string(" \x18\x19/PgUp/PgDn ") + char(179) + std::string(52, ' ') + char(179) +
                   " ESC = EXIT ",
               attr::BlackOnGrey);
  }

  // The sum of the 675 line totals, always with "," for thousands and "." before the
  // hundredths.
  void ShowListTotal() {
    con_.Write(6, 5, std::string(73, ' '), attr::BlackOnGrey);
    const std::string sum = FormatUsing("##,###,###.##", list_.TotalSum() / 100.0);
    ShowText(z_, "PACKING LIST TOTAL = " + z_.CurrencySymbol + " " + TrimLeft(sum), 6, 0,
             attr::BlackOnGrey);
  }

  void DrawLine(int n, int row) {
    const PackingLine line = list_.Get(n);
    const std::string& cur = z_.CurrencySymbol;
    const std::string number = (std::to_string(n) + ":    ").substr(0, 5);
    // With a one-character currency symbol the row is 5 + 6 + 36 + 1 + 1 + 10 + 1 + 1 + 11 = 72
    // columns. That puts the price dashes at column 55 and the total dashes at 67, where the
    // amounts are written over them.
    const std::string dashes = number + "----- " + std::string(36, '-') + " " + cur +
                               std::string(10, '-') + " " + cur + "---------- ";
    con_.Write(row, 6, Cut(dashes, 72), attr::Grey);  // never onto the frame
    if (line.Quantity > 0) con_.Write(row, 11, Cut(NumberText(line.Quantity), 5), attr::Yellow);
    con_.Write(row, 17, TrimRight(line.Description), attr::Yellow);
    if (line.Price != 0) con_.Write(row, 55, Amount(z_, line.Price, "###,###.##"), attr::Yellow);
    if (line.Quantity != 0) {
      const std::optional<int64_t> t = LineTotal(line);
      con_.Write(row, 67, t ? Amount(z_, *t, "#######.##") : Cut(TotalText(line, "#######.##"), 10),
                 attr::Yellow);
    }
  }

  void DrawPage() {
    const int top = Top();
    for (int n = top; n < top + kPerPage; ++n) DrawLine(n, n - top + kFirstRow);
  }

  void ShowHint(const std::string& hint) { con_.Write(25, 25, hint, attr::BlackOnGrey); }

  void ShowTotal(int row, int64_t cents) {
    if (cents != 0) {
      con_.Write(row, 67, Amount(z_, cents, "#######.##"), attr::Yellow);
    } else {
      con_.Write(row, 67, "----------", attr::Grey);
    }
  }

  // Stores the line total when it fits the field behind the picture; false when not.
  bool StoreTotal(std::string_view picture) {
    // Callers store the new quantity or price first, since the total is worked out from the line
    // in list_. The dereference below relies on the size check: a text that fits must mean
    // LineTotal has a value. On false the stored Total and the screen stay as they were.
    PackingLine line = Line();
    if (TotalText(line, picture).size() > kTotalWidth) return false;
    const int64_t t = *LineTotal(line);
    ShowTotal(Row(), t);
    line.Total = static_cast<int32_t>(t);
    Store(line);
    ShowListTotal();
    return true;
  }

  // Edits the quantity, then acts on the key that ended the edit. The total is checked before the
  // key is looked at, so while it does not fit the user stays in this field even after Esc or an
  // arrow key.
  Step EditQuantity() {
    ShowHint("INSERT: Alt+I     DELETE: Alt+D");
    const int row = Row();
    PackingLine line = Line();
    std::string text = QuantityText(line.Quantity);
    zmr2::EditField(z_, text, 5, row, 11, zmr2::fieldclass::Numbers, attr::Yellow);
    // Where "," is the fraction symbol, a "," typed in the quantity is its decimal
    // point, as in the price; "2,5" is not 2.
    if (z_.FractionSymbol != ".") std::replace(text.begin(), text.end(), ',', '.');
    text = CutAfterFirstDecimal(text);
    con_.Write(row, 11, "-----", attr::Grey);
    con_.Write(row, 11, text, attr::Yellow);
    line.Quantity = static_cast<float>(ValueOf(text));
    Store(line);
    const int key = z_.LastKey;
    // Up to 999,999.99: a larger total can be reached through the price alone.
    if (!StoreTotal("######.##")) {
      BeepShort(z_);
      zmr2::AskYesNo(z_, kTooLong, 23);
      return Step::Quantity;
    }
    if (zmr2::LeavesField(key)) return Step::Leave;
    switch (key) {
      case kAltI:
        BeepShort(z_);
        if (zmr2::ConfirmYesNo(z_, "INSERT LINE: ENTRY 675 WILL BE LOST: OK? (Y/N):", 6)) {
          list_.Insert(l_);
          ShowListTotal();
          DrawPage();
        }
        return Step::Quantity;
      case kAltD:
        BeepShort(z_);
        if (zmr2::ConfirmYesNo(z_, "DELETE CURRENT LINE ENTRY? (Y/N):", 6)) {
          list_.Delete(l_);
          ShowListTotal();
          DrawPage();
        }
        return Step::Quantity;
      case lastkey::Up: MoveUp(); return Step::Quantity;
      case lastkey::Down: MoveDown(); return Step::Quantity;
      case lastkey::PgUp:
        if (Page() < 2) {
          BeepShort(z_);
        } else {
          l_ -= kPerPage;
          DrawPage();
        }
        return Step::Quantity;
      case lastkey::PgDn:
        if (Page() == kPages) {
          BeepShort(z_);
        } else {
          l_ += kPerPage;
          DrawPage();
        }
        return Step::Quantity;
      default: return Step::Description;
    }
  }

  void MoveUp() {
    const int row = Row();
    l_ = std::max(1, l_ - 1);
    if (l_ == 1) {
      BeepShort(z_);
    } else if (row == kFirstRow) {
      DrawPage();
    }
  }

  void MoveDown() {
    const int row = Row(), page = Page();
    l_ = std::min(kPackingLines, l_ + 1);
    if (row < kLastRow) return;
    if (page < kPages) {
      DrawPage();
    } else {
      BeepShort(z_);
    }
  }

  Step EditDescription() {
    ShowHint("    F5 = SHOW INVENTORY LIST    ");
    const int row = Row();
    PackingLine line = Line();
    std::string text = TrimRight(line.Description);
    zmr2::EditField(z_, text, kPackingDescriptionWidth, row, 17, zmr2::fieldclass::All,
                    attr::Yellow);
    // The screen shows dashes behind the text while the list holds blanks: the description is
    // padded to its full width before it is stored.
    con_.Write(row, 17, std::string(kPackingDescriptionWidth, '-'), attr::Grey);
    con_.Write(row, 17, text, attr::Yellow);
    text.resize(kPackingDescriptionWidth, ' ');
    line.Description = text;
    Store(line);
    const int key = z_.LastKey;
    if (key == lastkey::Up) return Step::Quantity;
    if (key == lastkey::F5) {
      if (m_.InventoryAvailable) {
        // The pop-up may have changed the price, so the quantity step comes next: its StoreTotal
        // works the total out again from the new price.
        ShowInventoryPopup(z_, list_, l_, row);
        return Step::Quantity;
      }
      BeepShort(z_);
      zmr2::AskYesNo(z_, " Inventory File 'INVNTORY.DAT' Not Available: ", 10);
      return Step::Description;
    }
    if (zmr2::LeavesField(key)) return Step::Leave;
    return Step::Price;
  }

  // Edits the price until PriceAccepted takes it, then stores it and works out the total. Up and
  // the leaving keys go on even when the total does not fit; after any other key the user is told
  // and returns to the price, which has been stored by then.
  Step EditPrice() {
    ShowHint(std::string(33, ' '));
    const int row = Row();
    PackingLine line = Line();
    std::string text = line.Price == 0 ? "" : CentsText(line.Price);
    double value = 0;
    for (;;) {
      value = ValueOf(text);
      // Each pass formats the number afresh, so a refused entry comes back as the figure it was
      // read as, and a zero gives an empty field.
      text = value == 0 ? "" : TrimLeft(FormatAmount(text, "######.##", z_.FractionSymbol));
      con_.Write(row, 55, "----------", attr::Yellow);
      zmr2::EditField(z_, text, 9, row, 55, zmr2::fieldclass::Numbers, attr::Yellow);
      std::replace(text.begin(), text.end(), ',', '.');
      value = ValueOf(text);
      // A value the picture cannot show (a large debit) would be stored as another.
      if (PriceAccepted(value)) break;
      BeepShort(z_);
    }
    if (value != 0) {
      con_.Write(row, 55, FormatAmount(text, "###,###.##", z_.FractionSymbol), attr::Yellow);
    } else {
      con_.Write(row, 55, "----------", attr::Grey);
    }
    // The price kept is the figure shown: the number the text starts with, to the
    // hundredth, not what else was typed behind it ("12..5", "5$").
    line.Price = StoredPrice(value);
    Store(line);
    const int key = z_.LastKey;
    // Leaving early keeps the line total in step with the price when it fits.
    if (key == lastkey::Up) {
      StoreTotal("#######.##");
      return Step::Description;
    }
    if (zmr2::LeavesField(key)) {
      StoreTotal("#######.##");
      return Step::Leave;
    }
    // Up to 9,999,999.99.
    if (!StoreTotal("#######.##")) {
      BeepShort(z_);
      zmr2::AskYesNo(z_, kTooLong, 23);
      return Step::Price;
    }
    if (l_ == kPackingLines) {
      BeepShort(z_);
    } else {
      ++l_;
      if (row == kLastRow) DrawPage();
    }
    return Step::Quantity;
  }

  Zmr2& z_;
  PackingModule& m_;
  PackingList& list_;
  Console& con_;
  int l_ = 1;
};

// --- The inventory pop-up -----------------------------------------------------------------

class InventoryPopup {
 public:
  explicit InventoryPopup(Zmr2& z) : z_(z), con_(z.console()) {}

  // The entry picked with Enter, or 0 when the pop-up was left.
  int Run() {
    DrawFrame();
    DrawPage();
    for (;;) {
      zmr2::WaitForKey(z_, "\r");
      switch (z_.LastKey) {
        case 0: return e_;
        case lastkey::Esc:
        case lastkey::F1:
        case lastkey::F10: return 0;
        case lastkey::Down: Down(); break;
        case lastkey::Up: Up(); break;
        case lastkey::PgDn: PageDown(); break;
        case lastkey::PgUp: PageUp(); break;
        default: break;  // F5
      }
    }
  }

 private:
  static constexpr int kEntriesPerPage = 15, kLastPage = 49;

  int Page() const { return (e_ - 1) / kEntriesPerPage + 1; }
  int Top() const { return kEntriesPerPage * Page() - 14; }
  // Entries fill rows 8 to 22, between the frame's rows 7 and 23: entry 16 tops page 2 and lands
  // on 7 + 16 - 16 + 1 = 8.
  int RowOf(int n) const { return 7 + n - Top() + 1; }

  void DrawFrame() {
    DrawBox(z_, 7, 12, 23, 71, kGreenFrame, attr::White);
    const char l = char(181), r = char(198), line = char(205);
    con_.Write(7, 16, std::string(40, line) + l + "Price" + r + line + l + "Cat" + r, kGreenFrame);
    con_.Write(23, 15,
               std::string(1, l) + "Inventory List" + r + std::string(20, line) + l +
                   "Up/Dn/Enter/Esc" + r,
               kGreenFrame);
  }

  std::string ShownDescription(int n) const {
    // Filled with dashes to the full width, so the highlight bar has the same length on every row.
    std::string desc = StripBlanks(z_.Inventory.Description(n));
    desc.resize(kDescriptionWidth, '-');
    return desc;
  }

  void DrawEntry(int n, bool current) {
    const InventoryEntry e = z_.Inventory.Get(n);
    const int row = RowOf(n);
    con_.Write(row, 14, std::string(55, ' '), attr::White);
    con_.Write(row, 14, (std::to_string(n) + ":   ").substr(0, 4), attr::Grey);
    const bool empty = StripBlanks(e.Description).empty();
    con_.Write(row, 20, ShownDescription(n),
               current ? attr::BlackOnGrey : (empty ? attr::Grey : attr::Yellow));
    if (e.Retail != 0) {
      con_.Write(row, 52,
                 Cut(FormatAmount(CentsText(e.Retail), "###,###.##", z_.FractionSymbol), 12),
                 attr::Yellow);
    } else {
      con_.Write(row, 52, std::string(12, '-'), attr::Grey);
    }
    if (e.Category != 0) {
      con_.Write(row, 66, Cut(std::to_string(e.Category), 2), attr::Yellow);
    } else {
      con_.Write(row, 66, "--", attr::Grey);
    }
  }

  void DrawPage() {
    for (int n = Top(); n < Top() + kEntriesPerPage; ++n) DrawEntry(n, n == e_);
  }

  void MoveTo(int n) {
    // Page depends on e_, so the old page is noted before e_ changes. Within a page only two rows
    // are drawn again: the old one to lose its highlight, the new one to get it.
    const int oldPage = Page(), old = e_;
    e_ = n;
    if (Page() != oldPage) return DrawPage();
    DrawEntry(old, false);
    DrawEntry(e_, true);
  }

  void Down() {
    if (e_ == kInventoryEntries) return BeepShort(z_);
    MoveTo(e_ + 1);
  }
  void Up() {
    if (e_ == 1) return BeepShort(z_);
    MoveTo(e_ - 1);
  }
  void PageDown() {
    if (Page() == kLastPage) return BeepShort(z_);
    // Goes to the first entry of the next page, while PageUp goes to the last of the one before:
    // from entry 20, with top 16, to 31 or to 15.
    MoveTo(Top() + kEntriesPerPage);
  }
  void PageUp() {
    if (Page() == 1) return BeepShort(z_);
    MoveTo(Top() - 1);
  }

  Zmr2& z_;
  Console& con_;
  int e_ = 1;
};

}  // namespace

void PackingEditor(Zmr2& z, PackingModule& m) {
  Editor(z, m).Run();
}

// Enter on an empty entry counts as a pick too: it blanks the description and takes that entry's
// retail price. The line total is left alone here; the editor's quantity step works it out
// afterwards.
void ShowInventoryPopup(Zmr2& z, PackingList& list, int line, int row) {
  const SavedRect saved = SaveScreenRect(z, 7, 12, 23, 71);
  const int picked = InventoryPopup(z).Run();
  // Restored before the row is written, because rows 8 to 22 lie under the pop-up and a later
  // restore would bring the old text back.
  RestoreScreenRect(z, saved);
  if (picked == 0) return;
  const InventoryEntry e = z.Inventory.Get(picked);
  PackingLine l = list.Get(line);
  l.Description = TrimRight(e.Description);
  l.Description.resize(kPackingDescriptionWidth, ' ');
  l.Price = e.Retail;
  list.Set(line, l);
  std::string shown = TrimRight(e.Description);
  shown.resize(kPackingDescriptionWidth, '-');
  z.console().Write(row, 17, shown, attr::Yellow);
  z.console().Write(row, 55,
                    Cut(FormatAmount(CentsText(l.Price), "###,###.##", z.FractionSymbol), 10),
                    attr::Yellow);
  CursorState& c = z.console().Cursor();
  c.row = row;
  c.col = 11;
}

}  // namespace karv
