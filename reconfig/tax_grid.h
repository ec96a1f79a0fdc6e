// The grid of the 96 secondary tax codes: six codes a page as columns (number, name,
// a rate for each sales category), 16 pages, one column edited at a time.
#pragma once
#include "reconfig/reconfig.h"

namespace karv {

enum class GridEnd {
  BackToMenu,    // F1
  LeaveRoutine,  // Esc (LastKey becomes F1) or F10
};

// Starts on page 1 at code 1 each time. Edits go into TaxCodes at once; edits of code
// 1 also go into settings entries 61 and 45 to 56, as typed.
GridEnd TaxGrid(Reconfig& rc);

}  // namespace karv
