// What the packing-list editor takes into a line: the limit of the price and the line
// total it works out. The editor and every other way into a *.PKL file (the CSV
// import) follow these, so that both write the same bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/records/packing_file.h"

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

// The quantity as the editor and the printout show it: written without blanks, cut
// after its first decimal digit; empty for 0.
std::string QuantityText(float quantity);
// A typed quantity cut after its first decimal digit ("2.75" is "2.7").
std::string CutAfterFirstDecimal(std::string_view text);

}  // namespace karv
