// A packing-list line for tests, its description blank-filled to 36.
#pragma once
#include <string>

#include "common/records/packing_file.h"

namespace karv::test {

inline PackingLine PackLine(const std::string& desc, float quantity = 0, int32_t price = 0,
                            int32_t total = 0) {
  PackingLine l;
  l.Quantity = quantity;
  l.Description = desc;
  l.Description.resize(kPackingDescriptionWidth, ' ');
  l.Price = price;
  l.Total = total;
  return l;
}

}  // namespace karv::test
