// ZMR_2, the inventory and packing-list program: its state and its modules.
//
// One Zmr2 object owns what the program's screens share: the hand-over values, the
// settings read from ZMR.CNF, the printer codes and channel, the inventory table,
// LastKey (UiContext) and the work text.
#pragma once
#include <array>
#include <string>

#include "common/ui/ui.h"
#include "invpack/inventory_file.h"

namespace karv {

constexpr const char* kHandOverFile = "RUNWHAT.DAT";
constexpr const char* kConfigFile = "ZMR.CNF";
constexpr const char* kReconfigProgram = "CNFZMR20.EXE";
constexpr const char* kMainProgram = "ZMR.EXE";
constexpr int kConfigEntries = 100;

struct PrinterCodes {
  std::string PageEject, NormalPitch;
};

struct Zmr2 : UiContext {
  explicit Zmr2(Machine& m) : UiContext(m) {}

  // From RUNWHAT.DAT (or typed at the prompt).
  std::string ModuleName;
  std::string DateFormat = "MM/DD/YY";
  std::string CurrencySymbol = "$";
  std::string FractionSymbol = ".";
  std::string TodayText;

  // ZMR.CNF entries 1 to 100 (line n + 1 holds entry n), read-only here.
  std::array<std::string, kConfigEntries> Settings;
  std::string& Setting(int entry) { return Settings[entry - 1]; }

  PrinterCodes Codes;
  bool PrintChannelOpen = false;
  bool PrinterJobPending = false;  // bytes sent to LPT1 since the last end of job
  bool PrinterFailed = false;      // the device refused bytes of the current job

  std::string NextProgram = kReconfigProgram;
  InventoryTable Inventory;

  // The key WaitForKey accepted, or the result of FormatAmount.
  std::string WorkText;

  // Told on stderr after the terminal is given back, when the program ends without
  // starting the next one.
  std::string ExitMessage;
};

// The whole program: start-up, one module, and the start of the next program.
// Returns the exit status for when no program could be started in its place.
int RunZmr2(Zmr2& z);

// The module steps of start-up, for tests.
void ReadSettingsFile(Zmr2& z, std::string_view bytes);
std::string MakeTodayText(std::string_view dateFormat, const DateTime& now);

// The inventory manager: load, menu, editor, printout, sort, and quit with the save
// question. Returns when the user has quit it.
void InventoryManager(Zmr2& z);
// The list editor, from entry 1; returns to the menu on Esc, F1 or F10.
void InventoryEditor(Zmr2& z);
// The printout of entries 1 to the last described one to LPT1.
void PrintInventory(Zmr2& z);
// Menu key S: sorts by description, empty entries last.
void SortInventory(Zmr2& z);

}  // namespace karv
