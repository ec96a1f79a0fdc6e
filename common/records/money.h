// Money of ZMR_2 in exact decimal: amounts are whole hundredths, and a factor held as
// an IEEE single (a quantity, a mark-up) counts as the shortest decimal that reads
// back as that single, so 2.7 times 1.50 is 4.05 and never 4.0499999.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace karv {

// cents x factor, rounded half away from zero to a whole hundredth (0.125 of a cent
// above a half goes up, a negative half goes down). Nothing when the factor is not
// finite (NaN, infinity) or the product does not fit 64 bits.
std::optional<int64_t> TimesSingle(int64_t cents, float factor);
// cents x (1 + markUp), the retail price of a wholesale price, worked out and rounded
// in one step like TimesSingle (so 1.15 at .5 is 1.73, 0.05 at -.7 is 0.02).
std::optional<int64_t> MarkedUp(int64_t cents, float markUp);

// Hundredths as a plain number text with two decimals: 123456 is "1234.56", -5 is
// "-0.05", 0 is "0.00". ValueOf and ToCents read it back unchanged.
std::string CentsText(int64_t cents);

}  // namespace karv
