// The packing-list module of ZMR_2: the file-name screen with its directory pop-up,
// the menu, the print dialogue and printout, and the list editor with the inventory
// pop-up.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "common/records/packing_file.h"
#include "invpack/zmr2.h"

namespace karv {

// What the module keeps while it runs: the open list and what lasts from one list to
// the next.
struct PackingModule {
  PackingList List;
  std::string FileName;   // the open list's name on disk
  std::string ShownName;  // its name as typed or picked, after the name rules
  bool First = true;      // ZMR.CNF and the inventory are read when the first list opens
  // The copies and the heading lines of ZMR.CNF (entries 17 and 32 to 37), whole, as
  // their lines hold them.
  std::string DefaultCopies = "1";
  std::array<std::string, 6> HeadingLines;
  bool InventoryAvailable = false;  // INVNTORY.DAT was read into Zmr2::Inventory
  HeldFile File;                    // the open list, locked while it is open
  // Kept from one printout to the next.
  std::string CustomerName;
  std::string Copies = "1";
};

// The module: file name, open, menu, until the user quits or leaves the file-name
// screen with Esc or F10.
void PackingListModule(Zmr2& z);

// Reads ZMR.CNF (its bytes) for the copies and the heading lines; without the file
// (nullptr) the built-in heading lines.
void ReadPackingSettings(PackingModule& m, const std::string* settingsFile);

// The directory pop-up of the entries matching the pattern in the current directory.
struct PickedFile {
  std::string name;    // the row's name as Enter gives it: blanks removed, upper-cased
  std::string onDisk;  // the entry of the row, exactly; empty: nothing was picked
};
// The file of the row picked with Enter; nothing for Esc, any other key, or when
// nothing matches. Enter on a directory beeps.
PickedFile PickFile(Zmr2& z, std::string_view pattern);

// Menu key P: customer, title number and copies, then the printout.
void PackingPrintDialogue(Zmr2& z, PackingModule& m);
// The printout of the open list: copies of it, each from page 1.
void PrintPackingList(Zmr2& z, const PackingModule& m, std::string_view titleId, int copies);

// Menu key E: the list editor from line 1; returns on Esc, F1 or F10.
void PackingEditor(Zmr2& z, PackingModule& m);
// F5 in a description: the inventory in pages of 15. Enter copies the description and
// retail price of the highlighted entry into the line and shows them on the row.
void ShowInventoryPopup(Zmr2& z, PackingList& list, int line, int row);

// Menu key S: the caution, then the sort by description with empty lines last.
void SortPackingList(Zmr2& z, PackingModule& m);

}  // namespace karv
