/*
 * Walks the user through the sales tax screens as a chain of steps: each step method asks
 * something, stores the answer straight into the settings table and returns the step to run next.
 * The path is the number of taxes, the primary name, the secondary name when there are two taxes,
 * then the rates, and with two taxes on into the secondary tax routine. The stored tax count is
 * read afresh wherever the path or the screens depend on it. The last key pressed decides between
 * going on, going back and leaving. Leaving undoes nothing, so answers given before Esc or F10
 * stay in the table.
 */
#include "reconfig/sales_tax.h"

#include <string>
#include <string_view>

#include "platform/text/text.h"
#include "reconfig/secondary_tax.h"

namespace karv {

namespace {

// The primary rates this screen edits run from category 1's to the rate on the secondary
// tax, which follows category 12's.
constexpr int kFirstRate = PrimaryRateEntry(1), kLastCategoryRate = PrimaryRateEntry(kCategories);
// The rate loops run over one unbroken range of entries and take the rate on the secondary tax as
// the thirteenth. Were it stored elsewhere, they would clear or rewrite unrelated settings.
static_assert(kPrimaryOnSecondaryRateEntry == kLastCategoryRate + 1);

// The name and rate columns must match where the dashes of the prompts fall on the screen.
// Changing the length of a prompt means changing its column here as well.
constexpr int kNameWidth = 11, kRateWidth = 7, kRateCol = 58, kQuestionRow = 20;
constexpr int kPrimaryRow = 13, kPrimaryCol = 57, kSecondaryRow = 17, kSecondaryCol = 58;
constexpr int kNameBoxRow = 10;

constexpr const char* kMustBeNamed = "The Sales Tax Fields MUST Be Given A Name For Reference:";
constexpr const char* kMustBeUnique = "Each Of The Two Tax Fields MUST Have A Unique Name:";
constexpr const char* kSecondaryHint = "F5 = Secondary Tax Screen";

// Whether the number a rate text starts with is zero: blanks are skipped, then a sign,
// digits and one decimal point; anything else ends the number. Any non-zero digit
// counts, however small, so ".00001" is kept as typed.
bool RateIsZero(std::string_view text) {
  // Set by a digit or a point too, since a sign counts only at the front: "-0.5" reaches the 5 and
  // is not zero, while "0-5" ends at the minus and is zero.
  bool signSeen = false, pointSeen = false;
  for (char c : text) {
    if (c == ' ') continue;
    if (c >= '1' && c <= '9') return false;
    if (c == '0') {
      signSeen = true;
    } else if ((c == '-' || c == '+') && !signSeen) {
      signSeen = true;
    } else if (c == '.' && !pointSeen) {
      signSeen = pointSeen = true;
    } else {
      break;
    }
  }
  // Empty and all-blank texts end up here as well and count as zero, as does a text that starts
  // with a letter.
  return true;
}

// "Tax Rate Charged On " has 20 characters and this adds 18. That makes 38, as in the 'OTHER TAX'
// line, so the value field starts at 16 + 38 + 4 = 58, which is kRateCol.
std::string CategoryLabel(const SettingsTable& settings, int k) {
  return Fit(TrimRight(settings[CategoryNameEntry(k)]), 18, '.');
}

// The last two end the run; the others come back to the loop with a new step.
enum class Step { TaxCount, PrimaryName, SecondaryName, Rates, SecondaryRoutine, Leave };

// Keeps nothing between steps but the reference to the program's state; whatever a later step
// needs is in the settings table, in LastKey or on the screen.
class SalesTaxScreen {
 public:
  explicit SalesTaxScreen(Reconfig& rc) : rc_(rc) {}

  void Run() {
    Step step = Step::TaxCount;
    for (;;) {
      switch (step) {
        case Step::TaxCount: step = AskTaxCount(); break;
        case Step::PrimaryName: step = EditPrimaryName(); break;
        case Step::SecondaryName: step = EditSecondaryName(); break;
        case Step::Rates: step = EditRates(); break;
        case Step::SecondaryRoutine: SecondaryTaxRoutine(rc_); return;
        case Step::Leave: return;
      }
    }
  }

 private:
  // Gives a reference into the table, so assigning to it is the store itself; there is no later
  // commit.
  std::string& Entry(int n) { return rc_.Settings[n]; }
  // Only the exact text "2" counts as two taxes; an empty or damaged entry is treated like one
  // tax.
  bool TwoTaxes() { return Entry(kTaxCountEntry) == "2"; }

  void DrawTaxCountScreen() {
    NewScreen(rc_);
    StatusBar(rc_);
    DrawBox(rc_, 2, 25, 4, 57, attr::CyanFrame, attr::White);
    DrawBox(rc_, 6, 4, 22, 77, attr::CyanFrame, attr::White);
    ShowText(rc_, "[Esc=Exit]", 22, 8, attr::CyanFrame);
    ShowText(rc_, "SALES TAX CHARGES", 3, 0, attr::Yellow);
    ShowCentredLines(rc_,
                     {"Sales Tax Laws vary a great deal from place to place. This routine",
                      "will help you adapt 'ZMR' to your own special Sales Tax Laws. All ",
                      "you need to know is your Sales Tax Percentage Rate For Each Sales ",
                      "Category, and which items are Taxable or Tax Exempt.              "},
                     8, attr::Yellow);
    ShowCentredLines(rc_,
                     {"This program is also designed to be configured for use where there",
                      "is either 'NO' Sales Tax, 'ONE' Sales Tax, or 'TWO' Sales Taxes.  "},
                     13, attr::Yellow);
    ShowCentredLines(
        rc_,
        {"0 - Set Program For 'NO' Sales Tax   ", "1 - Set Program For 'ONE' Sales Tax  ",
         "2 - Set Program For 'TWO' Sales Taxes"},
        16, attr::White);
    ShowText(rc_, "How Many Sales Taxes For Your Area? (0/1/2): ", kQuestionRow, 0, attr::White, 1);
    if (TwoTaxes()) ShowText(rc_, kSecondaryHint, 25, 0, attr::BlackOnGrey);
  }

  // With no secondary tax, code 1's rates (.01 for categories 1 to 10, .00 for 11 and
  // 12) and the secondary name go back to their defaults before any name is asked.
  void ResetCodeOne() {
    for (int c = 1; c <= kCategories; ++c) Entry(CodeOneRateEntry(c)) = c <= 10 ? ".01" : ".00";
    // Also replaces a name the user gave earlier. On the way to the names screen it is upper-cased
    // like every name.
    Entry(kSecondaryTaxNameEntry) = "<Original>";
  }

  Step AskTaxCount() {
    DrawTaxCountScreen();
    FlushKeyboard(rc_);
    for (;;) {
      GetChoice(rc_, "012");
      const int key = rc_.LastKey;
      if (key == 0) break;
      // Leaves before the count is stored. LastKey stays F5, which makes the secondary routine
      // skip its explanation and open at the menu.
      if (key == lastkey::F5) return Step::SecondaryRoutine;
      if (LeavesScreen(key)) return Step::Leave;
      BeepShort(rc_);
    }
    // Stored before the names are asked, so Esc on a later screen does not bring the old count
    // back.
    Entry(kTaxCountEntry) = rc_.Answer;
    if (rc_.Answer == "0") {
      ResetCodeOne();
      // All thirteen rates go to zero, including the one on the secondary tax.
      for (int e = kFirstRate; e <= kPrimaryOnSecondaryRateEntry; ++e) Entry(e) = ".00";
      Entry(kPrimaryTaxNameEntry).clear();  // the next save names it STATE TAX
      BeepDone(rc_);
      ShowText(rc_, "SALES TAX HAS BEEN RECONFIGURED - SET TO 'NO' SALES TAX:", kQuestionRow, 0,
               attr::White, 1);
      ReadKey(rc_);
      return Step::Leave;
    }
    if (rc_.Answer == "1") {
      ResetCodeOne();
      ShowText(rc_, std::string(30, ' '), 25, 0, attr::BlackOnGrey);  // the F5 hint goes
    }
    // The names screen is drawn here and not in the name steps, so moving between the two names or
    // repeating a refused one keeps the screen. A step that returns to the names from elsewhere
    // would have to draw it first.
    DrawNamesScreen();
    return Step::PrimaryName;
  }

  void DrawNamesScreen() {
    DrawBox(rc_, 6, 3, 22, 78, attr::CyanFrame, attr::White);
    ShowText(rc_, "[Esc=Exit]", 22, 8, attr::CyanFrame);
    ShowText(rc_, " SALES TAX NAMES ", 3, 0, attr::Yellow);
    ShowCentredLines(rc_,
                     {" In The Space Below, Please Enter The Name Of Your Sales Tax(es) As ",
                      " You Would Like Them To Appear On Your Invoices, Display Screens And",
                      " Anywhere Else The Tax(es) Are Referred To In This Program.         "},
                     8, attr::Yellow);
    // The dashes of each question are the field its name is typed on.
    ShowText(rc_, "ENTER THE NAME FOR YOUR 'PRIMARY' SALES TAX: -----------", kPrimaryRow, 0,
             attr::White);
    ShowText(rc_, "(Examples: Sales Tax, Nationl Tax, State Tax, Fed Tax, Etc.)", 14, 0,
             attr::Grey);
    ShowText(rc_, "ENTER THE NAME FOR YOUR 'SECONDARY' SALES TAX: -----------", kSecondaryRow, 0,
             attr::White);
    ShowText(rc_, "(Examples: SalesTax II, County Tax, City Tax, Local Tax, Etc.)", 18, 0,
             attr::Grey);
    // Both names are brought to one form before either is edited, because the name steps compare
    // them as plain text: "State Tax" and "STATE TAX" would otherwise pass as different.
    Entry(kSecondaryTaxNameEntry) = UpperTrimRight(Entry(kSecondaryTaxNameEntry));
    Entry(kPrimaryTaxNameEntry) = UpperTrimRight(Entry(kPrimaryTaxNameEntry));
    ShowName(kPrimaryTaxNameEntry, kPrimaryRow, kPrimaryCol);
    ShowName(kSecondaryTaxNameEntry, kSecondaryRow, kSecondaryCol);
  }

  // A name longer than its field (a hand-edited ZMR.CNF) is shown cut, as the field
  // will cut it.
  void ShowName(int entry, int row, int col) {
    ShowText(rc_, std::string_view(Entry(entry)).substr(0, kNameWidth), row, col, attr::Yellow);
  }

  void EditName(int entry, int row, int col) {
    // The field edits a copy, and the result is stored whatever key ended it. The key stays in
    // LastKey for the calling step to judge.
    std::string value = Entry(entry);
    InputField(rc_, value, kNameWidth, row, col, charclass::All, false, attr::Yellow);
    Entry(entry) = UpperTrimRight(value);
    ShowName(entry, row, col);
  }

  // The box is only a notice, as its answer is not looked at. It reads a key of its own, so the
  // callers copy LastKey before they come here.
  void RefuseName(const char* why) {
    BeepShort(rc_);
    AskYesNoBox(rc_, why, kNameBoxRow);
  }

  Step AfterPrimaryName() { return TwoTaxes() ? Step::SecondaryName : Step::Rates; }

  // The name is tested before the key, so an empty name is asked again even after Esc or F10. A
  // duplicate is let through to the next step; with two taxes that step compares the pair again
  // and repeats until they differ.
  Step EditPrimaryName() {
    EditName(kPrimaryTaxNameEntry, kPrimaryRow, kPrimaryCol);
    const int key = rc_.LastKey;
    if (Entry(kPrimaryTaxNameEntry).empty()) {
      RefuseName(kMustBeNamed);
      return Step::PrimaryName;
    }
    if (Entry(kPrimaryTaxNameEntry) == Entry(kSecondaryTaxNameEntry)) {
      RefuseName(kMustBeUnique);
      return AfterPrimaryName();  // the key that ended the field is not looked at
    }
    if (key == lastkey::Esc || key == lastkey::F1) return Step::TaxCount;
    if (key == lastkey::F10) return Step::Leave;
    return AfterPrimaryName();
  }

  // Here both refusals repeat the step, and Up or PgUp goes back to the primary name only once
  // this name is filled in and unique.
  Step EditSecondaryName() {
    EditName(kSecondaryTaxNameEntry, kSecondaryRow, kSecondaryCol);
    const int key = rc_.LastKey;
    if (Entry(kSecondaryTaxNameEntry) == Entry(kPrimaryTaxNameEntry)) {
      RefuseName(kMustBeUnique);
      return Step::SecondaryName;
    }
    if (Entry(kSecondaryTaxNameEntry).empty()) {
      RefuseName(kMustBeNamed);
      return Step::SecondaryName;
    }
    if (key == lastkey::Up || key == lastkey::PgUp) return Step::PrimaryName;
    if (key == lastkey::Esc || key == lastkey::F1) return Step::TaxCount;
    if (key == lastkey::F10) return Step::Leave;
    return Step::Rates;
  }

  int LastRateEntry() { return TwoTaxes() ? kPrimaryOnSecondaryRateEntry : kLastCategoryRate; }
  // The category labels are drawn on row k + 5, which is the same row: category 1 on 6, category
  // 12 on 17. The two formulas must change together.
  static int RateRow(int entry) { return 6 + entry - kFirstRate; }  // rows 6 to 18

  void DrawRatesScreen() {
    NewScreen(rc_);
    StatusBar(rc_);
    if (TwoTaxes()) ShowText(rc_, kSecondaryHint, 25, 0, attr::BlackOnGrey);
    DrawBox(rc_, 1, 21, 3, 58, attr::CyanFrame, attr::White);
    ShowText(rc_, " RESET PRIMARY SALESTAX PARAMETERS ", 2, 0, attr::White);
    DrawBox(rc_, 5, 12, 19, 68, attr::CyanFrame, attr::White);
    // The dashes cover the value field, columns 58 to 64.
    for (int k = 1; k <= 12; ++k)
      ShowText(rc_, "Tax Rate Charged On " + CategoryLabel(rc_.Settings, k) + ":   -------", k + 5,
               16, attr::Grey);
    if (TwoTaxes())
      ShowText(rc_, "Tax Rate Charged Upon 'OTHER TAX'.....:   -------",
               RateRow(kPrimaryOnSecondaryRateEntry), 16, attr::Grey);
    // Drawing also tidies the stored rates, the thirteenth included when it is not shown. Leading
    // blanks go before the cut to 7 characters, and the zero test comes last: "  .0825" becomes
    // ".0825", while "0.00" and an empty entry become ".0".
    for (int e = kFirstRate; e <= kPrimaryOnSecondaryRateEntry; ++e) {
      std::string& rate = Entry(e);
      const size_t begin = rate.find_first_not_of(' ');
      rate = begin == std::string::npos ? std::string() : rate.substr(begin, kRateWidth);
      if (RateIsZero(rate)) rate = ".0";
    }
    for (int e = kFirstRate; e <= LastRateEntry(); ++e)
      ShowText(rc_, TrimRight(Entry(e)), RateRow(e), kRateCol, attr::White);
    ShowText(rc_, "Enter Sales Tax Percentage Rate For Each Sales Category", 21, 0,
             attr::GreyOnBlue);
    ShowText(rc_, "(.05=5 Percent  .0625=6.25 Percent  .10=10 Percent  .00=No Tax)", 23, 0,
             attr::GreyOnBlue);
  }

  Step EditRates() {
    DrawRatesScreen();
    // LastKey still comes from the step before. After a refused duplicate primary name it can be
    // the key that closed the box, which that step did not look at.
    if (LeavesScreen(rc_.LastKey)) return Step::Leave;
    int e = kFirstRate;
    while (e <= LastRateEntry()) {
      std::string& rate = Entry(e);
      rate = UpperTrimRight(rate);
      std::string value = rate;
      InputField(rc_, value, kRateWidth, RateRow(e), kRateCol,
                 charclass::Digits | charclass::Punctuation, false, attr::Yellow);
      // Stored before the key is looked at, so a rate typed just before F5, Up or Esc is kept. A
      // zero stays as typed until the screen is next drawn.
      rate = UpperTrimRight(value);
      ShowText(rc_, rate, RateRow(e), kRateCol, attr::Yellow);
      const int key = rc_.LastKey;
      if (key == lastkey::F5) return Step::SecondaryRoutine;
      if (key == lastkey::Up || key == lastkey::PgUp) {
        if (e == kFirstRate)
          BeepShort(rc_);
        else
          --e;
        continue;
      }
      if (LeavesScreen(key)) return Step::Leave;
      ++e;  // Enter, Down, PgDn and every other key
    }
    // F5 has returned earlier, so the secondary routine entered from here starts with its
    // explanation.
    return TwoTaxes() ? Step::SecondaryRoutine : Step::Leave;
  }

  Reconfig& rc_;
};

}  // namespace

void SalesTaxSettings(Reconfig& rc) {
  SalesTaxScreen(rc).Run();
}

}  // namespace karv
