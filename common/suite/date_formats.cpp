/*
 * Writes a date by matching the format text against kDateFormats; the branches go by index, so
 * reordering that table would swap day, month and year.
 */
#include "common/suite/date_formats.h"

#include "platform/text/text.h"

namespace karv {

std::string DateText(const DateTime& date, std::string_view format) {
  const std::string m = TwoDigits(date.month), d = TwoDigits(date.day), y = TwoDigits(date.year);
  if (format == kDateFormats[0]) return m + "/" + d + "/" + y;
  if (format == kDateFormats[1]) return d + "/" + m + "/" + y;
  if (format == kDateFormats[2]) return y + "/" + m + "/" + d;
  return "";
}

}  // namespace karv
