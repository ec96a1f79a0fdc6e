// The packing list's print dialogue and printout.
#include <algorithm>
#include <string>

#include "common/records/money.h"
#include "common/records/numbers.h"
#include "common/records/packing_rules.h"
#include "invpack/packing.h"
#include "invpack/print_lines.h"
#include "invpack/routines.h"
#include "platform/text/text.h"

namespace karv {

namespace {

constexpr uint8_t kBlinkingOnGrey = 240;
constexpr int kItemsPerPage = 48;
constexpr int kPageLines = 60;  // heading 12, items 48

// Centred on the printed line: (80 - length) / 2, halves to even, at least 1.
int CentredPosition(std::string_view text) {
  return CentreColumn(static_cast<int>(text.size()));
}

// Right-aligned in width characters; a longer text is cut to the width.
std::string RightAligned(std::string s, size_t width) {
  if (s.size() >= width) return s.substr(0, width);
  return std::string(width - s.size(), ' ') + s;
}

// Cutting to the picture's length keeps an oversized amount from running into the next column;
// "###,###.##" allows 10 characters.
std::string Amount(Zmr2& z, int64_t cents, std::string_view picture) {
  return FormatAmount(CentsText(cents), picture, z.FractionSymbol).substr(0, picture.size());
}

// Prints copies of one list. It keeps references to the session and the module, so both must
// outlive it, while the title ID is copied. The last described line is looked up once, at
// construction, and sets the page count for every copy.
class Printout {
 public:
  Printout(Zmr2& z, const PackingModule& m, std::string_view titleId)
      : z_(z), m_(m), titleId_(titleId), last_(m.List.LastDescribed()) {}

  // False when Esc ended the printout.
  bool Copy() {
    // Item numbers run on across pages and restart with each copy. A started page is filled with
    // 48 items even past the last described one: with last_ at 50, page 1 holds 1 to 48 and page 2
    // holds 49 to 96, if the list has that many lines. With last_ at 0 no page is printed.
    int next = 1;
    for (int page = 1; next <= last_; ++page) {
      Heading(page);
      for (int counted = 12; counted < kPageLines; ++counted) {
        Item(next);
        if (EscTyped(z_)) {
          // The unfinished page is ejected so that the next print job starts on a fresh sheet; the
          // false result also cancels the remaining copies.
          zmr2::EjectPage(z_);
          return false;
        }
        // Stops in mid-page at the end of the list, so Item is not asked for a line beyond it.
        if (++next > kPackingLines) break;
      }
      zmr2::EjectPage(z_);
      if (next > kPackingLines) break;
    }
    return true;
  }

 private:
  void Centred(LinePrinter& p, const std::string& text) { p.At(CentredPosition(text)).Text(text); }

  std::string TitleLine() {
    // The total is that of the whole list, not of the page, so each page of a copy repeats it. The
    // picture pads on the left, hence the trim after the currency symbol.
    std::string title =
        "PACKING LIST #" + RemoveChars(titleId_, " ") + "  TOTAL = " + z_.CurrencySymbol + " " +
        TrimLeft(FormatAmount(CentsText(m_.List.TotalSum()), "##,###,###.##", z_.FractionSymbol));
    const std::string customer = TrimRight(m_.CustomerName);
    if (!customer.empty()) title = "Customer: " + customer + " - " + title;
    return title;
  }

  // Must print exactly 12 lines, because Copy starts its line count at 12: six heading lines, a
  // blank, the title, a blank, the column names, the rule and the "   |" line. Adding a line here
  // means changing that count and kPageLines too.
  void Heading(int page) {
    LinePrinter p(z_);
    p.Text(z_.Codes.NormalPitch).Text(z_.TodayText);
    Centred(p, TrimRight(m_.HeadingLines[0]));
    p.At(72).Text("PAGE:" + RightAligned(" " + std::to_string(page), 8)).End();
    for (int i = 1; i < 6; ++i) {
      Centred(p, TrimRight(m_.HeadingLines[i]));
      p.End();
    }
    p.End();
    Centred(p, TitleLine());
    p.End();
    p.End();
    p.At(1).Text("Ref#").At(9).Text("Quant").At(29).Text("Description");
    p.At(56).Text("Price Each").At(75).Text("Total").End();
    p.Text(std::string(79, '_')).End();
    p.Text("   |").End();
  }

  void Item(int k) {
    const PackingLine line = m_.List.Get(k);
    LinePrinter p(z_);
    // The number is padded to three characters so the bar stays in one column: 7 gives "7  |" and
    // 48 gives "48 |".
    p.Text((std::to_string(k) + "  ").substr(0, 3) + "|  ");
    // A zero quantity leaves the column blank. Otherwise 6 characters stand before this text and
    // it adds 10, so the description follows directly at 17.
    if (line.Quantity != 0) p.Text("  " + RightAligned(QuantityText(line.Quantity), 5) + "   ");
    std::string desc = TrimRight(line.Description);
    if (!desc.empty()) {
      // Dots lead the eye across to the price; a line without a description gets none.
      desc.resize(kPackingDescriptionWidth, '.');
      p.At(17).Text(desc);
    }
    if (line.Price != 0) {
      p.At(55).Text(z_.CurrencySymbol + Amount(z_, line.Price, "###,###.##"));
      // Last on the line, the total is printed whole even when it outgrows its picture
      // (a total above 999,999.99 reached through the price).
      p.At(69).Text(z_.CurrencySymbol +
                    FormatAmount(CentsText(line.Total), "###,###.##", z_.FractionSymbol));
    }
    p.End();
  }

  Zmr2& z_;
  const PackingModule& m_;
  const std::string titleId_;
  const int last_;
};

}  // namespace

// At least one copy is printed, even for a count of 0 or less. The print job is closed after an
// Esc as well.
void PrintPackingList(Zmr2& z, const PackingModule& m, std::string_view titleId, int copies) {
  zmr2::SetupPrinter(z);
  Printout printout(z, m, titleId);
  for (int copy = 1; copy <= std::max(copies, 1); ++copy)
    if (!printout.Copy()) break;
  zmr2::EndPrintJob(z);
}

// Asks for customer, title ID and copies, then waits for Enter; leaving at any step returns
// without printing. Customer and copies are edited in the module itself and so are offered again
// next time, while the title ID starts at "1" on each call.
void PackingPrintDialogue(Zmr2& z, PackingModule& m) {
  zmr2::ClearScreenBlue(z);
  DrawBox(z, 1, 27, 3, 53, attr::CyanFrame, attr::White);
  ShowText(z, "PRINT A PACKING LIST", 2, 0, attr::White);
  BeepShort(z);
  DrawBox(z, 5, 8, 20, 71, attr::CyanFrame, attr::White);
  ShowCentredLines(z,
                   {"Printed Lists Will Be Produced On As Many Full Pages As",
                    "Necessary, With 50 Listed Items Per Page. The LAST Item",
                    "Number With An Entry In The 'Description' Field Will Be",
                    "What Determines How Many Pages Of Printing Are Needed. "},
                   9, attr::Yellow);
  ShowText(z, "(Press 'ESC' To Quit)", 14, 0, attr::Grey);
  BeepShort(z);

  ShowText(z, "Enter CUSTOMER NAME Or ID#", 17, 0, attr::White, 1);
  zmr2::EditField(z, m.CustomerName, 30, 18, 25, zmr2::fieldclass::All, attr::Yellow);
  if (zmr2::LeavesField(z.LastKey)) return;
  // 35 blanks cover both the 26-character prompt and the 30-character field before the name is
  // shown again.
  ShowText(z, std::string(35, ' '), 17, 0, attr::White);
  ShowText(z, std::string(35, ' '), 18, 0, attr::White);
  ShowText(z, TrimRight(m.CustomerName), 18, 0, attr::Yellow);
  BeepShort(z);

  ShowText(z, "Enter Title ID # Of This Packing List..: --", 7, 0, attr::White, 1);
  std::string titleId = "1";
  zmr2::EditField(z, titleId, 2, 7, 59, zmr2::fieldclass::Digits, attr::Yellow);
  if (zmr2::LeavesField(z.LastKey)) return;
  // An ID of "0" or "00" counts as no answer and becomes "1"; the copies below are treated alike.
  if (ValueOf(titleId) == 0) titleId = "1";

  BeepShort(z);
  ShowText(z, "Enter The Number Of Copies To Be Printed: -", 7, 0, attr::White, 1);
  zmr2::EditField(z, m.Copies, 1, 7, 60, zmr2::fieldclass::Digits, attr::Yellow);
  if (zmr2::LeavesField(z.LastKey)) return;
  if (ValueOf(m.Copies) == 0) m.Copies = "1";

  ShowText(z, "Press 'ENTER' When Your Printer Is Ready... ", 7, 0, attr::White, 1);
  zmr2::WaitForKey(z, "\r");
  if (zmr2::LeavesField(z.LastKey)) return;
  ShowText(z, " PRINTING PACKING LIST ", 16, 0, kBlinkingOnGrey);
  z.console().Cursor().visible = false;
  PrintPackingList(z, m, titleId, static_cast<int>(ValueOf(m.Copies)));
}

}  // namespace karv
