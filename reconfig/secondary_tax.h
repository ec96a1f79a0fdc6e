// The secondary sales taxes: up to 96 tax codes, each a name and a rate for each of the
// 12 sales categories, explained, edited in a grid and printed.
#pragma once
#include <string>

#include "reconfig/reconfig.h"

namespace karv {

// Reads LastKey on entry: F5 skips the explanation screen and starts at the menu.
// Returns with LastKey F1 (Q, Esc or F1 at the menu; Esc in the grid) or F10.
void SecondaryTaxRoutine(Reconfig& rc);

// The secondary tax's name as the titles show it: between double quotes, without
// trailing blanks, cut to the 11 characters of its field.
std::string QuotedSecondaryTaxName(const SettingsTable& settings);

}  // namespace karv
