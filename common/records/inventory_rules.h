// What the inventory editor takes into an entry: the limits of its number fields and
// the retail price it works out. The editor and every other way into INVNTORY.DAT
// (the CSV import) follow these, so that both write the same bytes.
#pragma once
#include <cstdint>
#include <optional>

namespace karv {

// Largest wholesale price: 99999.99 as the single-precision number it is held in.
constexpr double kWholesaleLimit = 99999.9921875;
constexpr double kMarkUpLimit = 9.99;
constexpr int kCategoryLimit = 10;

bool WholesaleAccepted(double value);  // at most 99999.99 and shown by "#####.##"
bool MarkUpAccepted(double value);     // at most 9.99 and shown by "#.##"

// The wholesale price in hundredths as the editor stores it: the value shown in
// "#####.##" (12.345 is 1235).
int32_t StoredWholesale(double value);
// The mark-up factor as the editor stores it: the value shown in "#.##".
float StoredMarkUp(double value);

// The retail price in hundredths, wholesale × (1 + mark-up) in exact decimal, when it
// fits the field's "#####.##" (-9999.99 to 99999.99); nothing when it does not.
std::optional<int64_t> RetailCents(int32_t wholesale, float markUp);

}  // namespace karv
