/*
 * Checks and rounds prices and mark-ups through the pictures that display them, so that what is
 * stored is what is shown.
 */
#include "common/records/inventory_rules.h"

#include "common/records/money.h"
#include "common/records/numbers.h"

namespace karv {

bool WholesaleAccepted(double value) {
  return value <= kWholesaleLimit && FitsPicture("#####.##", value);
}

bool MarkUpAccepted(double value) {
  return value <= kMarkUpLimit && FitsPicture("#.##", value);
}

int32_t StoredWholesale(double value) {
  return ToCents(FormatUsing("#####.##", value));
}

float StoredMarkUp(double value) {
  return static_cast<float>(ValueOf(FormatUsing("#.##", value)));
}

std::optional<int64_t> RetailCents(int32_t wholesale, float markUp) {
  const std::optional<int64_t> r = MarkedUp(wholesale, markUp);
  // The double serves only the width test; the exact hundredths are what is returned.
  if (!r || !FitsPicture("#####.##", *r / 100.0)) return std::nullopt;
  return r;
}

}  // namespace karv
