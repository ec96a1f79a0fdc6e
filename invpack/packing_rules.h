// What the packing-list editor takes into a line: the limit of the price and the line
// total it works out. The editor and every other way into a *.PKL file (the CSV
// import) follow these, so that both write the same bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "invpack/packing_file.h"

namespace karv {

constexpr double kPriceLimit = 999999.99;
// A line total fits its field when its text in the field's picture is at most this long.
constexpr size_t kTotalWidth = 10;

bool PriceAccepted(double value);  // at most 999999.99 and shown by "######.##"
// The price each in hundredths as the editor stores it: the value shown in "######.##".
int32_t StoredPrice(double value);

// Quantity x price each in exact decimal, rounded half away from zero; nothing when
// the quantity is no number or the product is beyond 64 bits.
std::optional<int64_t> LineTotal(const PackingLine& line);
// The line total in the picture: longer than kTotalWidth when it does not fit.
std::string TotalText(const PackingLine& line, std::string_view picture);

}  // namespace karv
