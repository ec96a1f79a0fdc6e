// The four free-text screens: page footer lines, page header lines, sales category
// names, terms and conditions. Each edits its lines of the settings table in memory;
// LastKey holds the key that ended the last field when it returns.
#pragma once
#include "reconfig/reconfig.h"

namespace karv {

// Main-menu selection 7: entries 38-43, as typed, 66 wide.
void PageFooterEditor(Reconfig& rc);
// Main-menu selection 8: entries 32-37, as typed, 78 wide.
void PageHeaderEditor(Reconfig& rc);
// Main-menu selection 11: entries 1-11 and 57, padded to 11 once the screen is finished.
// Leaving with F1 or F10 also sets Answer to that key's two-character text.
void CategoryNamesEditor(Reconfig& rc);
// Main-menu selection 13: entries 18-27, upper-cased and padded to 25 once the screen
// is finished. Leaving with F1 or F10 also sets Answer to that key's text.
void TermsEditor(Reconfig& rc);

}  // namespace karv
