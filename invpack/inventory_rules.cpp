/*
 * Checks typed prices and mark-ups against a limit and a display picture, and turns values into
 * the form stored or shown.
 */
#include "invpack/inventory_rules.h"

#include "invpack/numbers.h"

namespace karv {

bool WholesaleAccepted(double value) {
  return value <= kWholesaleLimit && FitsPicture("#####.##", value);
}

bool MarkUpAccepted(double value) {
  return value <= kMarkUpLimit && FitsPicture("#.##", value);
}

float StoredMarkUp(double value) {
  return static_cast<float>(ValueOf(FormatUsing("#.##", value)));
}

// A wholesale of 1000 cents with mark-up 0.5 gives 15.00.
std::string RetailText(int32_t wholesale, float markUp) {
  const double price = wholesale / 100.0;
  return FormatUsing("#####.##", static_cast<double>(markUp) * price + price);
}

}  // namespace karv
