// ZMR_2, the inventory and packing-list program: its state and its modules.
//
// One Zmr2 object owns what the program's screens share: the hand-over values, the
// settings read from ZMR.CNF, the printer codes and channel, the inventory table,
// LastKey (UiContext) and the work text.
#pragma once
#include <string>

#include "common/files/file_lock.h"
#include "common/records/inventory_file.h"
#include "common/suite/names.h"
#include "common/suite/settings_table.h"
#include "common/ui/printing.h"
#include "common/ui/ui.h"

namespace karv {

struct Zmr2 : UiContext {
  explicit Zmr2(Machine& m) : UiContext(m) {}

  // From RUNWHAT.DAT (or typed at the prompt).
  std::string ModuleName;
  std::string DateFormat = "MM/DD/YY";
  std::string CurrencySymbol = "$";
  std::string FractionSymbol = ".";
  std::string TodayText;

  // ZMR.CNF as read at start-up; read-only here.
  SettingsTable Settings;

  PrinterCodes Codes;      // PageEject and NormalPitch are used here
  PrinterChannel Printer;  // LPT1

  std::string NextProgram = kReconfigProgram;
  InventoryTable Inventory;
  // INVNTORY.DAT as the inventory manager may write it (locked while the module runs).
  HeldFile InventoryFile;

  // The key WaitForKey accepted.
  std::string WorkText;

  // Told on stderr after the terminal is given back, when the program ends without
  // starting the next one.
  std::string ExitMessage;
};

// The whole program: start-up, one module, and the start of the next program.
// Returns the exit status for when no program could be started in its place.
int RunZmr2(Zmr2& z);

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
