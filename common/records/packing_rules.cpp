/*
 * Decides which prices a packing line takes, stores them in hundredths, and writes line totals and
 * quantities as text.
 */
#include "common/records/packing_rules.h"

#include "common/records/money.h"
#include "common/records/numbers.h"

namespace karv {

bool PriceAccepted(double value) {
  // A NaN fails the comparison, so it is refused before the picture is tried.
  return value <= kPriceLimit && FitsPicture("######.##", value);
}

int32_t StoredPrice(double value) {
  return ToCents(FormatUsing("######.##", value));
}

std::optional<int64_t> LineTotal(const PackingLine& line) {
  return TimesSingle(line.Price, line.Quantity);
}

std::string TotalText(const PackingLine& line, std::string_view picture) {
  if (const std::optional<int64_t> t = LineTotal(line)) return FormatUsing(picture, *t / 100.0);
  return FormatUsing(picture, double(line.Quantity) * line.Price / 100);  // "%INF", "%NAN"
}

std::string CutAfterFirstDecimal(std::string_view text) {
  const size_t dot = text.find('.');
  // Keeps dot + 2 characters: "12.345" has its dot at 2 and gives "12.3", while "12." and "12.3"
  // come back whole.
  if (dot == std::string_view::npos || dot + 2 >= text.size()) return std::string(text);
  return std::string(text.substr(0, dot + 2));
}

std::string QuantityText(float quantity) {
  return quantity == 0 ? "" : CutAfterFirstDecimal(NumberText(quantity));
}

}  // namespace karv
