// MORETAX.DAT: 96 secondary tax codes of 106 bytes each.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/suite/names.h"

namespace karv {

constexpr int kTaxCodes = 96;
constexpr int kTaxCategories = 12;
constexpr int kTaxRecordSize = 106;

// A rate held as value x 10000 (".0625" is 625).
using Fixed4 = int64_t;
Fixed4 Fixed4FromText(std::string_view text);
std::string Fixed4ToText(Fixed4 value);

struct TaxCodeRecord {
  std::array<char, 10> name{};                 // CP437, blank-padded; NUL counts as blank
  std::array<Fixed4, kTaxCategories> rates{};  // category 1 to 12
};

// Codes 1 to 96 (index 0 is code 1).
using TaxCodeTable = std::array<TaxCodeRecord, kTaxCodes>;

void EncodeTaxRecord(const TaxCodeRecord& rec, char out[kTaxRecordSize]);
TaxCodeRecord DecodeTaxRecord(const char in[kTaxRecordSize]);

// The table from a MORETAX.DAT image: nothing usable (105 bytes or fewer) blanks all 96
// codes; otherwise the records present are read (NUL in names as blanks) and the rest
// blanked. A trailing part record counts when it is at least half a record.
void ReadTaxCodeImage(std::string_view bytes, TaxCodeTable& table);
// The image to write over `existing`: records 1 to 96 as they stand in memory, and
// whatever the old file held behind record 96.
std::string WriteTaxCodeImage(const TaxCodeTable& table, std::string existing);

}  // namespace karv
