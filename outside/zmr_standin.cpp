#include "outside/zmr_standin.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "common/files/fileops.h"
#include "common/ui/ui.h"

namespace karv::standin {

namespace {

constexpr const char* kTitle = " KARV++ 2.0 - MAIN PROGRAM (STAND-IN) ";

// The suite's defaults of the entries shown here (the other entries are not used).
struct Default {
  int entry;
  const char* value;
};
constexpr Default kDefaults[] = {
    {44, "2"}, {62, "MM/DD/YY"},      {63, "12"},           {64, "$"},
    {65, "."}, {68, "CUSTOMER FILE"}, {69, "INVOICE FILE"},
};

std::string Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

int64_t LittleEndian64(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<int64_t>(v);
}

bool RecordInUse(const unsigned char* rec) {
  const bool named = std::any_of(rec, rec + 10, [](unsigned char c) { return c != ' ' && c; });
  if (named) return true;
  for (int c = 0; c < 12; ++c)
    if (LittleEndian64(rec + 10 + 8 * c) != 0) return true;
  return false;
}

std::string FileBytes(const char* name, bool& found) {
  std::ifstream in(name, std::ios::binary);
  found = static_cast<bool>(in);
  if (!found) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// --- The screen ----------------------------------------------------------------------

struct Choice {
  char key;
  const char* label;   // the letter at its end is written again in white
  const char* target;  // the program started; none for Q
  const char* module;  // first line of the hand-over note; empty: none is written
  const char* shown;   // the name in the loading line
};

// clang-format off
constexpr Choice kChoices[] = {
    {'R', "Reconfigure...... R", kReconfigProgram,  "",              kReconfigProgram},
    {'I', "Inventory........ I", kInventoryProgram, "INVENTORY",     "INVENTORY"},
    {'P', "Pack Lists....... P", kInventoryProgram, "PACKLIST",      "PACKLIST"},
    {'C', "Compress File.... C", kReconfigProgram,  "COMPRESS FILE", "COMPRESS FILE"},
    {'Q', "Quit To DOS...... Q", nullptr,           "",              ""},
};
// clang-format on
constexpr int kChoiceCol = 51;
constexpr int kValueCol = 26;
constexpr int kValueWidth = 22;  // up to the choices

struct Shown {
  const char* label;
  std::string value;
};

std::vector<Shown> WhatWasRead(const SuiteSettings& s, bool taxFound, int inUse) {
  const auto pending = [](bool p) { return std::string(p ? "PENDING" : "NONE"); };
  const std::string currency = s[64] == "?" ? "? (NONE)" : s[64];
  return {
      {"ZMR.CNF............", s.found ? "READ" : "NOT FOUND (DEFAULTS)"},
      {"Sales Taxes........", s[44]},
      {"Date Format........", s[62]},
      {"Clock Format.......", s[63]},
      {"Currency Symbol....", currency},
      {"Fraction Symbol....", s[65]},
      {"Erase Customers....", pending(CustomerErasePending(s))},
      {"Erase Invoices.....", pending(InvoiceErasePending(s))},
      {"Tax Codes In Use...",
       taxFound ? std::to_string(inUse) + " OF " + std::to_string(kTaxCodes) : "NO MORETAX.DAT"},
  };
}

void DrawStandIn(UiContext& ui, const SuiteSettings& s, bool taxFound, int inUse) {
  const std::string line(71, char(196));
  NewScreen(ui);
  DrawBox(ui, 2, 3, 23, 78, attr::CyanFrame, attr::White);
  DrawBox(ui, 1, 16, 3, 64, attr::RedFrame, 121);
  ShowText(ui, kTitle, 2, 0, attr::BlackOnGrey);
  FastPrint(ui, line, 4, 5, attr::Grey);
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

enum class Outcome { Started, AskAgain, Redraw };

// Starts the choice's program, leaving its hand-over note first.
Outcome Start(UiContext& ui, const Choice& c, const SuiteSettings& s) {
  Launcher& launcher = ui.machine.launcher;
  const std::string target = c.target;
  if (!launcher.Exists(target)) {
    BeepShort(ui);
    AskYesNoBox(ui, "MISSING FILE - " + target + ":", 15);
    return Outcome::AskAgain;
  }
  const std::string module = c.module;
  if (!module.empty()) {
    const std::string note = target == kReconfigProgram ? module + "\r\n" : HandOverText(module, s);
    if (ReplaceFileBytes(kHandOverFile, note) != 0) {
      BeepError(ui);
      AskYesNoBox(ui, std::string("CANNOT WRITE ") + kHandOverFile + ":", 15);
      return Outcome::AskAgain;
    }
  }
  DrawBox(ui, 7, 15, 11, 66, attr::RedFrame, attr::White);
  ShowText(ui, std::string(" STANDBY - LOADING \"") + c.shown + "\"", 9, 0, attr::Blinking);
  CursorState& cursor = ui.console().Cursor();
  cursor.row = 25;
  cursor.col = 80;
  cursor.visible = false;
  ui.console().Present();
  const std::string failure = launcher.Start(target);
  if (failure.empty()) return Outcome::Started;
  // A note left behind would be taken up by the next start of that program.
  if (!module.empty()) {
    std::error_code ec;
    std::filesystem::remove(kHandOverFile, ec);
  }
  BeepError(ui);
  AskYesNoBox(ui, "CANNOT START " + target + " - " + failure + ":", 15);
  return Outcome::Redraw;
}

const Choice* FindChoice(char key) {
  for (const auto& c : kChoices)
    if (c.key == key) return &c;
  return nullptr;
}

}  // namespace

SuiteSettings ParseSettings(std::string_view text) {
  SuiteSettings s;
  for (const auto& d : kDefaults) s.entry[d.entry] = d.value;
  int lineNo = 0;
  size_t pos = 0;
  while (pos < text.size() && lineNo <= kEntries) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lineNo >= 1) s.entry[lineNo] = Trimmed(line);
    ++lineNo;
    pos = end + 1;
  }
  return s;
}

SuiteSettings ReadSettings() {
  bool found = false;
  const std::string text = FileBytes(kSettingsFile, found);
  SuiteSettings s = ParseSettings(found ? text : std::string_view());
  s.found = found;
  return s;
}

bool CustomerErasePending(const SuiteSettings& s) {
  return s[68] == "KILL CUSTOMERS";
}
bool InvoiceErasePending(const SuiteSettings& s) {
  return s[69] == "KILL INVOICES";
}

int TaxCodesInUse(std::string_view bytes) {
  if (bytes.size() < kTaxRecordSize) return 0;
  const size_t records =
      std::min<size_t>((bytes.size() + kTaxRecordSize / 2) / kTaxRecordSize, kTaxCodes);
  int inUse = 0;
  for (size_t k = 0; k < records; ++k) {
    unsigned char rec[kTaxRecordSize] = {};
    const size_t at = k * kTaxRecordSize;
    const size_t n = std::min<size_t>(kTaxRecordSize, bytes.size() - at);
    std::copy_n(bytes.data() + at, n, rec);
    if (RecordInUse(rec)) ++inUse;
  }
  return inUse;
}

std::string HandOverText(std::string_view module, const SuiteSettings& s) {
  std::string text(module);
  text += "\r\n";
  for (int n = 62; n <= 65; ++n) text += s[n] + "\r\n";
  return text;
}

int RunStandIn(Machine& machine) {
  UiContext ui(machine);
  std::string allowed;
  for (const auto& c : kChoices) allowed += c.key;
  const SuiteSettings settings = ReadSettings();
  bool taxFound = false;
  const int inUse = TaxCodesInUse(FileBytes(kTaxCodeFile, taxFound));
  for (;;) {
    DrawStandIn(ui, settings, taxFound, inUse);
    for (;;) {
      ShowPrompt(ui);
      GetChoice(ui, allowed);
      if (ui.LastKey == lastkey::Esc || ui.LastKey == lastkey::F10) return 0;
      if (ui.LastKey != 0) {  // F1 and the cursor keys lead nowhere here
        BeepShort(ui);
        continue;
      }
      const Choice* c = FindChoice(ui.Answer[0]);
      if (!c->target) return 0;  // Q
      const Outcome o = Start(ui, *c, settings);
      if (o == Outcome::Started) return 0;
      if (o == Outcome::Redraw) break;
    }
  }
}

}  // namespace karv::standin
