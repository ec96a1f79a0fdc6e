// The 96 secondary tax codes on two compressed pages on LPT1 (key P at the secondary-tax
// menu). On F1 or F10 at its prompt (Esc counts as F1) the key text is left in Answer.
#pragma once
#include <string>

#include "reconfig/reconfig.h"

namespace karv {

void PrintTaxTable(Reconfig& rc);

// The 129-character line of tax code `code` (1 to 96).
std::string TaxCodeLine(const TaxCodeRecord& rec, int code);

}  // namespace karv
