/*
 * Checks and converts prices and works out line totals, keeping money in whole hundredths so that
 * stored amounts match the text shown.
 */
#include "invpack/packing_rules.h"

#include "invpack/money.h"
#include "invpack/numbers.h"

namespace karv {

bool PriceAccepted(double value) {
  return value <= kPriceLimit && FitsPicture("######.##", value);
}

int32_t StoredPrice(double value) {
  // Going through the text stores just what is displayed: 12.5 shows as "12.50" and becomes 1250.
  return ToCents(FormatUsing("######.##", value));
}

std::optional<int64_t> LineTotal(const PackingLine& line) {
  return TimesSingle(line.Price, line.Quantity);
}

std::string TotalText(const PackingLine& line, std::string_view picture) {
  if (const std::optional<int64_t> t = LineTotal(line)) return FormatUsing(picture, *t / 100.0);
  return FormatUsing(picture, double(line.Quantity) * line.Price / 100);  // "%INF", "%NAN"
}

}  // namespace karv
