/*
 * Converts tax rates between text and whole ten-thousandths, and tax code tables to and from the
 * fixed-size records of MORETAX.DAT. The image functions go through the record functions, which
 * alone know the layout: a ten-byte name, then twelve rates of eight bytes, low byte first.
 */
#include "common/suite/tax_codes.h"

#include <cstring>
#include <limits>

#include "platform/byte_order.h"

namespace karv {

namespace {
constexpr Fixed4 kMax = std::numeric_limits<Fixed4>::max();
}  // namespace

// Exact decimal arithmetic, so ".06255" is 625.5 and rounds to 626.
Fixed4 Fixed4FromText(std::string_view text) {
  std::string s;
  // Blanks are dropped wherever they stand, so "- .0 5" reads as "-.05".
  for (char c : text)
    if (c != ' ') s += c;
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  __int128 whole = 0;
  bool any = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, any = true)
    if (whole < kMax) whole = whole * 10 + (s[i] - '0');
  int fraction = 0, digits = 0, roundDigit = 0;
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, any = true) {
      // Four digits are kept, the fifth decides the rounding, and the rest are passed over.
      if (digits < 4) {
        fraction = fraction * 10 + (s[i] - '0');
        ++digits;
      } else if (digits == 4) {
        roundDigit = s[i] - '0';
        ++digits;
      }
    }
  }
  // No digit at all, as in "", "-" or ".", gives 0.
  if (!any) return 0;
  // Pads to four places: ".5" leaves fraction at 5 and becomes 5000.
  for (int d = std::min(digits, 4); d < 4; ++d) fraction *= 10;
  // The round-up may carry into the whole part: ".99995" is 9999 + 1 = 10000, which is 1.
  __int128 value = whole * 10000 + fraction + (roundDigit >= 5 ? 1 : 0);
  if (value > kMax) value = kMax;
  return negative ? -static_cast<Fixed4>(value) : static_cast<Fixed4>(value);
}

std::string Fixed4ToText(Fixed4 value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  // Negating as unsigned also works for the lowest 64-bit value, whose positive counterpart does
  // not fit Fixed4.
  const auto magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string out = negative ? "-" : "";
  if (magnitude / 10000) out += std::to_string(magnitude / 10000);
  // Adding 10000 keeps the leading zeros: 625 becomes "10625", then "0625", and the result is
  // ".0625".
  std::string fraction = std::to_string(magnitude % 10000 + 10000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

void EncodeTaxRecord(const TaxCodeRecord& rec, char out[kTaxRecordSize]) {
  std::memcpy(out, rec.name.data(), rec.name.size());
  for (int c = 0; c < kTaxCategories; ++c)
    PutLe(out + 10 + 8 * c, static_cast<uint64_t>(rec.rates[size_t(c)]), 8);
}

TaxCodeRecord DecodeTaxRecord(const char in[kTaxRecordSize]) {
  TaxCodeRecord rec;
  std::memcpy(rec.name.data(), in, rec.name.size());
  for (int c = 0; c < kTaxCategories; ++c)
    rec.rates[size_t(c)] = static_cast<Fixed4>(GetLe64(in + 10 + 8 * c));
  return rec;
}

namespace {
void BlankRecord(TaxCodeRecord& rec) {
  rec.name.fill(' ');
  rec.rates.fill(0);
}
}  // namespace

void ReadTaxCodeImage(std::string_view bytes, TaxCodeTable& table) {
  if (bytes.size() < kTaxRecordSize) {
    for (auto& rec : table) BlankRecord(rec);
    return;
  }
  // Rounds to the nearest record: 158 bytes count as one, 159 as two.
  const size_t records = (bytes.size() + kTaxRecordSize / 2) / kTaxRecordSize;
  table = TaxCodeTable{};
  for (size_t k = 0; k < size_t(kTaxCodes); ++k) {
    if (k >= records) {
      BlankRecord(table[k]);
      continue;
    }
    // The bytes after the end of a part record are taken as zero.
    char record[kTaxRecordSize] = {};
    const size_t offset = k * kTaxRecordSize;
    // A counted record has at least 53 bytes present, so offset never lies beyond the end and
    // substr does not throw.
    bytes.substr(offset, kTaxRecordSize).copy(record, kTaxRecordSize);
    table[k] = DecodeTaxRecord(record);
    for (char& ch : table[k].name)
      if (ch == '\0') ch = ' ';
  }
}

std::string WriteTaxCodeImage(const TaxCodeTable& table, std::string existing) {
  const size_t tableBytes = size_t(kTaxCodes) * kTaxRecordSize;
  // Only a shorter image is resized; a longer one keeps its bytes behind the table.
  if (existing.size() < tableBytes) existing.resize(tableBytes, '\0');
  for (size_t k = 0; k < size_t(kTaxCodes); ++k)
    EncodeTaxRecord(table[k], existing.data() + k * kTaxRecordSize);
  return existing;
}

}  // namespace karv
