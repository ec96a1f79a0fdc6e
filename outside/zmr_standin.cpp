/*
 * Shows the suite's settings on a menu screen and starts the program that goes with the letter
 * typed. RunStandIn reads the settings and tax codes once, then loops over drawing and asking. The
 * kChoices table drives the drawing, the allowed letters and the lookup, so a new choice is a new
 * row there. Start leaves the hand-over note, if the choice has one, before it launches, and its
 * Outcome tells the loop whether to end, ask again or draw the screen afresh.
 */
#include "outside/zmr_standin.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "common/files/fileops.h"
#include "common/files/whole_file.h"
#include "common/suite/hand_over.h"
#include "common/suite/tax_codes.h"
#include "common/ui/ui.h"

namespace karv::standin {

namespace {

const std::string kTitle = " " + std::string(ProgramTitle) + " - MAIN PROGRAM (STAND-IN) ";

// --- The screen ----------------------------------------------------------------------

struct Choice {
  char key;
  const char* label;        // the letter at its end is written again in white
  const char* target;       // the program started; none for Q
  std::string_view module;  // first line of the hand-over note; empty: none is written
  std::string_view shown;   // the name in the loading line
};

// clang-format off
constexpr Choice kChoices[] = {
    {'R', "Reconfigure...... R", kReconfigProgram,  "",               kReconfigProgram},
    {'I', "Inventory........ I", kInventoryProgram, kInventoryModule, kInventoryModule},
    {'P', "Pack Lists....... P", kInventoryProgram, kPackListModule,  kPackListModule},
    {'C', "Compress File.... C", kReconfigProgram,  kCompressRequest, kCompressRequest},
    {'Q', "Quit To DOS...... Q", nullptr,           "",               ""},
};
// clang-format on
constexpr int kChoiceCol = 51;
constexpr int kValueCol = 26;
// Values fill columns 26 to 47, which leaves three blank columns before the choices at 51.
constexpr int kValueWidth = 22;  // up to the choices

// The label points at a literal, while the value owns its text because several values are built on
// the spot.
struct Shown {
  const char* label;
  std::string value;
};

std::vector<Shown> WhatWasRead(const SuiteSettings& s, bool taxFound, int inUse) {
  const auto pending = [](bool p) { return std::string(p ? "PENDING" : "NONE"); };
  // A lone "?" in this entry stands for no currency symbol, so the word is added to keep it from
  // being read as the symbol itself.
  const std::string currency =
      s[kCurrencySymbolEntry] == "?" ? "? (NONE)" : s[kCurrencySymbolEntry];
  return {
      {"ZMR.CNF............", s.found ? "READ" : "NOT FOUND (DEFAULTS)"},
      {"Sales Taxes........", s[kTaxCountEntry]},
      {"Date Format........", s[kDateFormatEntry]},
      {"Clock Format.......", s[kClockFormatEntry]},
      {"Currency Symbol....", currency},
      {"Fraction Symbol....", s[kFractionSymbolEntry]},
      {"Erase Customers....", pending(CustomerErasePending(s))},
      {"Erase Invoices.....", pending(InvoiceErasePending(s))},
      {"Tax Codes In Use...",
       taxFound ? std::to_string(inUse) + " OF " + std::to_string(kTaxCodes) : "NO MORETAX.DAT"},
  };
}

// The nine values take rows 7 to 15, directly above the rule on row 16. That rule is drawn later,
// so a tenth value would be overwritten unless the lower rows move down.
void DrawStandIn(UiContext& ui, const SuiteSettings& s, bool taxFound, int inUse) {
  const std::string line(71, char(196));
  NewScreen(ui);
  DrawBox(ui, 2, 3, 23, 78, attr::CyanFrame, attr::White);
  DrawBox(ui, 1, 16, 3, 64, attr::RedFrame, 121);
  ShowText(ui, kTitle, 2, 0, attr::BlackOnGrey);
  FastPrint(ui, line, 4, 5, attr::Grey);
  // The parts are 26 + 20 + 7 + 18 = 71 characters, as wide as the rules. CHOICES begins at column
  // 5 + 46 = 51, which is kChoiceCol, so the blanks must follow if that column changes.
  FastPrint(ui,
            "   STARTED - SETTINGS READ" + std::string(20, ' ') + "CHOICES" + std::string(18, ' '),
            5, 5, attr::BlackOnGrey);
  FastPrint(ui, line, 6, 5, attr::Grey);
  int row = 7;
  for (const auto& item : WhatWasRead(s, taxFound, inUse)) {
    FastPrint(ui, item.label, row, 6, attr::Yellow);
    FastPrint(ui, item.value.substr(0, kValueWidth), row, kValueCol, attr::White);
    ++row;
  }
  row = 7;
  for (const auto& c : kChoices) {
    const std::string label = c.label;
    FastPrint(ui, label, row, kChoiceCol, attr::Yellow);
    FastPrint(ui, std::string(1, c.key), row, kChoiceCol + int(label.size()) - 1, attr::White);
    ++row;
  }
  FastPrint(ui, line, 16, 5, attr::Grey);
  FastPrint(ui, std::string(71, ' '), 17, 5, attr::BlackOnGrey);
  ShowText(ui, "(Press 'F-10' Or 'Esc' Key To Quit To DOS)", 17, 0, attr::BlackOnGrey);
  FastPrint(ui, line, 18, 5, attr::Grey);
  DrawBox(ui, 19, 18, 21, 64, attr::RedFrame, attr::White);
  StatusBar(ui);
}

void ShowPrompt(UiContext& ui) {
  ShowText(ui, "Enter The 'LETTER' Of Your Choice: ", 20, 0, attr::White, 1);
}

// Started ends this program, AskAgain repeats the prompt on the screen as it stands, and Redraw
// first draws the whole screen again.
enum class Outcome { Started, AskAgain, Redraw };

// Starts the choice's program, leaving its hand-over note first.
Outcome Start(UiContext& ui, const Choice& c, const SuiteSettings& s) {
  Launcher& launcher = ui.machine.launcher;
  // Needs a target that is not null; RunStandIn has returned for Q before it gets here.
  const std::string target = c.target;
  // Tested before the note is written, so a missing program leaves no note behind.
  if (!launcher.Exists(target)) {
    BeepShort(ui);
    AskYesNoBox(ui, "MISSING FILE - " + target + ":", 15);
    return Outcome::AskAgain;
  }
  const std::string_view module = c.module;
  if (!module.empty()) {
    // The reconfigure program reads a request alone; ZMR_2 also takes the settings.
    const HandOverNote note =
        target == kReconfigProgram ? HandOverFor(module) : HandOverFor(module, s.table);
    // Any result but 0 is a failed write, and the launch is given up because the program would
    // start without its request.
    if (ReplaceFileBytes(kHandOverFile, WriteHandOverText(note)) != 0) {
      BeepError(ui);
      AskYesNoBox(ui, std::string("CANNOT WRITE ") + kHandOverFile + ":", 15);
      return Outcome::AskAgain;
    }
  }
  DrawBox(ui, 7, 15, 11, 66, attr::RedFrame, attr::White);
  ShowText(ui, " STANDBY - LOADING \"" + std::string(c.shown) + "\"", 9, 0, attr::Blinking);
  CursorState& cursor = ui.console().Cursor();
  cursor.row = 25;
  cursor.col = 80;
  cursor.visible = false;
  ui.console().Present();
  const std::string failure = launcher.Start(target);
  if (failure.empty()) return Outcome::Started;
  // A note left behind would be taken up by the next start of that program.
  if (!module.empty()) {
    // With an error code the removal does not throw when the note cannot be deleted, so the launch
    // failure is still reported.
    std::error_code ec;
    std::filesystem::remove(kHandOverFile, ec);
  }
  BeepError(ui);
  AskYesNoBox(ui, "CANNOT START " + target + " - " + failure + ":", 15);
  // The standby box lies over the values and choices by now, so asking again without drawing would
  // leave it there.
  return Outcome::Redraw;
}

// Returns null for a letter outside the table. RunStandIn uses the result unchecked, which holds
// as long as its allowed letters come from this same table.
const Choice* FindChoice(char key) {
  for (const auto& c : kChoices)
    if (c.key == key) return &c;
  return nullptr;
}

}  // namespace

SuiteSettings ParseSettings(std::string_view text) {
  SuiteSettings s;
  // The defaults go in first so that the text read next can replace them; the other order would
  // wipe out what was read.
  PutDefaults(s.table);
  ReadSettingsText(text, s.table);
  return s;
}

SuiteSettings ReadSettings() {
  const std::optional<std::string> text = ReadWholeFile(OnDiskName(kSettingsFile));
  SuiteSettings s = ParseSettings(text.value_or(""));
  // Set after parsing, because ParseSettings returns a new object. It lets the screen tell
  // defaults from a file that was read, even an empty one.
  s.found = text.has_value();
  return s;
}

bool CustomerErasePending(const SuiteSettings& s) {
  return s[kCustomerOrderEntry] == kKillCustomers;
}
bool InvoiceErasePending(const SuiteSettings& s) {
  return s[kInvoiceOrderEntry] == kKillInvoices;
}

// A code counts as in use when its name has a character other than a blank or one of its rates is
// not zero. A nameless code with a single rate is therefore counted.
int TaxCodesInUse(std::string_view bytes) {
  TaxCodeTable table{};
  ReadTaxCodeImage(bytes, table);  // NULs in names are read as blanks
  return static_cast<int>(std::count_if(table.begin(), table.end(), [](const TaxCodeRecord& r) {
    return std::any_of(r.name.begin(), r.name.end(), [](char c) { return c != ' '; }) ||
           std::any_of(r.rates.begin(), r.rates.end(), [](Fixed4 v) { return v != 0; });
  }));
}

int RunStandIn(Machine& machine) {
  UiContext ui(machine);
  std::string allowed;
  for (const auto& c : kChoices) allowed += c.key;
  // Both files are read once, so a redraw after a failed launch shows the same values. Without the
  // tax file the count is still worked out, but the screen shows NO MORETAX.DAT in its place.
  const SuiteSettings settings = ReadSettings();
  const std::optional<std::string> taxCodes = ReadWholeFile(OnDiskName(kTaxCodeFile));
  const bool taxFound = taxCodes.has_value();
  const int inUse = TaxCodesInUse(taxCodes.value_or(""));
  for (;;) {
    DrawStandIn(ui, settings, taxFound, inUse);
    // This inner loop asks again without drawing; leaving it by break goes back to DrawStandIn.
    for (;;) {
      ShowPrompt(ui);
      GetChoice(ui, allowed);
      if (ui.LastKey == lastkey::Esc || ui.LastKey == lastkey::F10) return 0;
      if (ui.LastKey != lastkey::Accepted) {  // F1 and the cursor keys lead nowhere here
        BeepShort(ui);
        continue;
      }
      const Choice* c = FindChoice(ui.Answer[0]);
      // Must come before Start, which makes a string from the target, and Q has none.
      if (!c->target) return 0;  // Q
      const Outcome o = Start(ui, *c, settings);
      if (o == Outcome::Started) return 0;
      if (o == Outcome::Redraw) break;
    }
  }
}

}  // namespace karv::standin
