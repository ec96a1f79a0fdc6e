// The date formats entry 62 of ZMR.CNF may hold, and dates written in them.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/devices.h"

namespace karv {

constexpr std::array<std::string_view, 3> kDateFormats = {"MM/DD/YY", "DD/MM/YY", "YY/MM/DD"};

// The date with two-digit day, month and year in the order of the format (exactly one of
// kDateFormats); empty for any other format.
std::string DateText(const DateTime& date, std::string_view format);

}  // namespace karv
