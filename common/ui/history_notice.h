// The one notice of a version that a save could not keep (history.h): the save itself
// was made, so the program goes on after the box.
#pragma once
#include "common/ui/ui.h"

namespace karv {

// When a version could not be kept and the user has not been told: a beep and a box at
// the row, closed by Y, N or Enter. Does nothing otherwise.
void TellHistoryProblem(UiContext& ui, int row);

}  // namespace karv
