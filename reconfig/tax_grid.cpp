#include "reconfig/tax_grid.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/text/text.h"
#include "reconfig/secondary_tax.h"

namespace karv {

namespace {

constexpr char kBar = char(179), kLine = char(196), kCross = char(197), kDouble = char(205);

constexpr int kCodesPerPage = 6, kPages = 16;
constexpr int kCodeRow = 7, kNameRow = 8, kHelpRow = 22;
constexpr int kFirstColumn = 14, kColumnStep = 11;  // the name cell of a page's first code
constexpr int kNameWidth = 10, kRateWidth = 5;

constexpr std::string_view kGridHelp =
    "[ L/R Arrows=Column Choice   PgUp/PgDn=Pages   Enter=Edit ]";
constexpr std::string_view kClearHint = "F5 = Clear Current Column";

// The cells of one code's column.
std::string NameCell(const TaxCodeRecord& code) {
  return Fit(TrimBlanks(std::string_view(code.name.data(), code.name.size())) + "----------",
             kNameWidth);
}

std::string RateCell(Fixed4 rate) {
  if (rate == 0) return ".0000";
  if (rate > 9999) return "?????";  // above .9999
  return Fit(Fixed4ToText(rate), kRateWidth);
}

// Six empty columns, each behind its bar.
std::string EmptyColumns() {
  std::string out;
  for (int j = 0; j < kCodesPerPage; ++j) out += kBar + std::string(10, ' ');
  return out;
}

// A column's name and twelve rates as the user types them: the name, then the rates of
// categories 1 to 12.
using ColumnTexts = std::array<std::string, 1 + kTaxCategories>;

class Grid {
 public:
  explicit Grid(Reconfig& rc) : rc_(rc) {}

  GridEnd Run() {
    DrawScreen();
    DrawTaxPage();
    for (;;) {
      ShowText(rc_, kClearHint, 25, 0, attr::BlackOnGrey);
      CursorState& cursor = rc_.console().Cursor();
      cursor.row = kNameRow;
      cursor.col = cursorColumn_;
      cursor.visible = true;
      GetChoice(rc_, "\r");
      switch (rc_.LastKey) {
        case lastkey::Esc: rc_.LastKey = lastkey::F1; return GridEnd::LeaveRoutine;
        case lastkey::F1: return GridEnd::BackToMenu;
        case lastkey::F10: return GridEnd::LeaveRoutine;
        case lastkey::Up: BeepShort(rc_); break;
        case lastkey::PgUp: GoToPage(currentPage_ - 1); break;
        case lastkey::PgDn: GoToPage(currentPage_ + 1); break;
        case lastkey::F5: ClearCurrentColumn(); break;
        case lastkey::Left: MoveLeft(); break;
        case lastkey::Right: MoveRight(); break;
        case 0: EditTaxColumn(); break;  // Enter
      }
    }
  }

 private:
  void DrawScreen() {
    NewScreen(rc_);
    StatusBar(rc_);
    DrawBox(rc_, 2, 16, 4, 64, attr::CyanFrame, attr::White);
    DrawBox(rc_, 6, 1, 22, 81, attr::CyanFrame, attr::White);
    ShowText(rc_, kGridHelp, kHelpRow, 0, attr::CyanFrame);
    ShowText(rc_, kClearHint, 25, 0, attr::BlackOnGrey);
    ShowText(rc_, "SECONDARY SALES TAX RATES - " + QuotedSecondaryTaxName(rc_.Settings), 3, 0,
             attr::Yellow);
    ShowText(rc_, " TAX CODES " + EmptyColumns(), kCodeRow, 2, attr::White);
    ShowText(rc_, " TAX NAMES " + EmptyColumns(), kNameRow, 2, attr::White);
    std::string rule(11, kLine);
    for (int j = 0; j < kCodesPerPage; ++j) rule += kCross + std::string(10, kLine);
    ShowText(rc_, rule, 9, 2, attr::White);
    for (int k = 1; k <= kTaxCategories; ++k)
      ShowText(rc_, Fit(rc_.Settings[CategoryNameEntry(k)] + "-----------", 11) + EmptyColumns(),
               9 + k, 2, attr::White);
  }

  void DrawTaxPage() {
    ShowText(rc_, std::string(15, kDouble), 6, 0, attr::CyanFrame);
    ShowText(rc_, "[ Page " + std::to_string(currentPage_) + " ]", 6, 0, attr::CyanFrame);
    StatusBar(rc_);
    const int first = (currentCode_ - 1) / kCodesPerPage * kCodesPerPage + 1;
    for (int j = 0; j < kCodesPerPage; ++j) {
      const int number = first + j, x = 18 + kColumnStep * j;
      const TaxCodeRecord& code = rc_.TaxCodes[size_t(number - 1)];
      ShowText(rc_, TwoDigits(number), kCodeRow, x, attr::White);
      ShowText(rc_, std::string(1, kBar), kNameRow, x - 5, attr::White);
      ShowText(rc_, NameCell(code), kNameRow, x - 4, attr::Grey);
      for (int c = 1; c <= kTaxCategories; ++c)
        ShowText(rc_, RateCell(code.rates[size_t(c - 1)]), 9 + c, x - 2, attr::Grey);
    }
  }

  // Past the first or the last page: a beep, and the same page again.
  void GoToPage(int page) {
    if (page < 1 || page > kPages) {
      BeepShort(rc_);
      page = page < 1 ? 1 : kPages;
    }
    currentPage_ = page;
    currentCode_ = kCodesPerPage * (page - 1) + 1;
    cursorColumn_ = kFirstColumn;
    DrawTaxPage();
  }

  // From the first code of a page, the previous page opens at its first code.
  void MoveLeft() {
    if (currentCode_ == 1) {
      BeepShort(rc_);
    } else if ((currentCode_ - 1) % kCodesPerPage == 0) {
      GoToPage(currentPage_ - 1);
    } else {
      --currentCode_;
      cursorColumn_ -= kColumnStep;
    }
  }

  void MoveRight() {
    if (currentCode_ == kTaxCodes) {
      BeepShort(rc_);
    } else if (currentCode_ % kCodesPerPage == 0) {
      GoToPage(currentPage_ + 1);
    } else {
      ++currentCode_;
      cursorColumn_ += kColumnStep;
    }
  }

  TaxCodeRecord& CurrentRecord() { return rc_.TaxCodes[size_t(currentCode_ - 1)]; }

  // Only the table changes: code 1's copy in the settings stays as it was.
  void ClearCurrentColumn() {
    BeepShort(rc_);
    if (!ConfirmYesNoBox(rc_,
                         "CONFIRM: ReSet All Values In Column '" + std::to_string(currentCode_) +
                             "' To Zero? (Y/N):",
                         3))
      return;
    CurrentRecord().name.fill(' ');
    CurrentRecord().rates.fill(0);
    DrawTaxPage();
  }

  ColumnTexts TextsOf(const TaxCodeRecord& code) {
    ColumnTexts texts;
    texts[0] = TrimRight(std::string_view(code.name.data(), code.name.size()));
    for (int c = 1; c <= kTaxCategories; ++c) {
      const std::string rate = Fixed4ToText(code.rates[size_t(c - 1)]);
      texts[size_t(c)] = rate == "0" ? "." : rate;
    }
    return texts;
  }

  // Fields 0 (the name) to 12 (the rate of category 12). Esc stores at once; Up goes
  // back a field (in the name: a beep); every other key goes on, and past the last
  // rate the column is stored.
  void EditTaxColumn() {
    ShowText(rc_, std::string(77, kDouble), kHelpRow, 2, attr::CyanFrame);
    ShowText(rc_, std::string(80, ' '), 25, 1, attr::BlackOnGrey);
    const std::string edge(13, kDouble);
    ShowText(rc_, edge + "[ ESC=Exit   Up/Dn/L/R ARROWS   Bksp   Del   Enter ]" + edge, 25, 1,
             attr::BlackOnGrey);
    ColumnTexts texts = TextsOf(CurrentRecord());
    int field = 0;
    for (;;) {
      if (field == 0)
        EditName(texts[0]);
      else
        InputField(rc_, texts[size_t(field)], kRateWidth, 9 + field, cursorColumn_ + 2,
                   charclass::Digits | charclass::Punctuation, false, attr::Yellow);
      const int key = rc_.LastKey;
      if (key == lastkey::Esc) break;
      if (key == lastkey::Up) {
        if (field == 0)
          BeepShort(rc_);
        else
          --field;
        continue;
      }
      if (field == kTaxCategories) break;
      ++field;
    }
    StoreColumn(texts);
  }

  void EditName(std::string& name) {
    InputField(rc_, name, kNameWidth, kNameRow, cursorColumn_, charclass::All, false, attr::Yellow);
    name = TrimRight(name);
    ShowText(rc_, "----------", kNameRow, cursorColumn_, attr::Grey);
    ShowText(rc_, name, kNameRow, cursorColumn_, attr::Yellow);
  }

  // A code whose rates add up to zero is not in use: its name goes. Code 1 is also
  // kept in the settings, as typed ("." for a rate left at zero).
  void StoreColumn(ColumnTexts& texts) {
    ShowText(rc_, std::string(70, kDouble), kHelpRow, 0, attr::CyanFrame);
    TaxCodeRecord& code = CurrentRecord();
    __int128 sum = 0;
    for (int c = 1; c <= kTaxCategories; ++c) {
      code.rates[size_t(c - 1)] = Fixed4FromText(texts[size_t(c)]);
      sum += code.rates[size_t(c - 1)];
    }
    if (sum == 0) texts[0].clear();
    const std::string name = Fit(texts[0], kNameWidth);
    std::copy(name.begin(), name.end(), code.name.begin());
    if (currentCode_ == 1) {
      rc_.Settings[kCodeOneNameEntry] = texts[0];
      for (int c = 1; c <= kTaxCategories; ++c)
        rc_.Settings[CodeOneRateEntry(c)] = texts[size_t(c)];
    }
    DrawTaxPage();
    ShowText(rc_, kGridHelp, kHelpRow, 0, attr::CyanFrame);
  }

  Reconfig& rc_;
  int currentPage_ = 1, currentCode_ = 1, cursorColumn_ = kFirstColumn;
};

}  // namespace

GridEnd TaxGrid(Reconfig& rc) {
  return Grid(rc).Run();
}

}  // namespace karv
