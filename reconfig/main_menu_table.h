// The main menu's 18 selections, in one table that the drawing, the check of a typed
// number and the dispatch all read.
#pragma once
#include <span>
#include <string_view>

#include "reconfig/reconfig.h"

namespace karv {

using MenuScreen = void (*)(Reconfig&);

enum class MenuAction {
  Launch,    // saves everything and starts program (ZMR_2 with module)
  Screen,    // opens screen, then the menu is drawn again
  Reserved,  // sounds BeepShort and redraws the menu
};

struct MenuSelection {
  int number;  // typed at the prompt, shown beside the label
  const char* label;
  int row, labelCol, numberCol;
  MenuAction action;
  const char* program = nullptr;  // Launch
  std::string_view module = {};   // Launch of ZMR_2: the module the hand-over names
  MenuScreen screen = nullptr;    // Screen
  bool f10StartsMain = false;     // Screen: F10 inside it saves and starts ZMR.EXE
};

// Selections 1 to 18, in order.
std::span<const MenuSelection> MainMenuSelections();
// The selection with this number; nothing for a number the menu does not have.
const MenuSelection* FindSelection(int number);

// The "COMPRESS FILE" request left in RUNWHAT.DAT.
void RunCompressRequest(Reconfig& rc);

}  // namespace karv
