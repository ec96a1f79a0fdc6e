// Orders to erase customer and/or invoice records. The orders travel to the main
// program in entries 68 and 69; this program never touches DATA.FIL itself.
#pragma once
#include <string_view>

#include "reconfig/reconfig.h"

namespace karv {

constexpr int kCustomerOrderEntry = 68, kInvoiceOrderEntry = 69;
constexpr std::string_view kNoCustomerOrder = "CUSTOMER FILE";
constexpr std::string_view kNoInvoiceOrder = "INVOICE FILE";
constexpr std::string_view kKillCustomers = "KILL CUSTOMERS";
constexpr std::string_view kKillInvoices = "KILL INVOICES";

// Main-menu selection 15. Entering clears any order not yet saved.
void EraseMenu(Reconfig& rc);

}  // namespace karv
