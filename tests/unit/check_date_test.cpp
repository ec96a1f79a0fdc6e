// Date checks: month lengths, leap years and the two-digit year window.
#include <gtest/gtest.h>

#include "common/ui/masked.h"

namespace karv {
namespace {

TEST(CheckDate, TableOfDates) {
  struct Case {
    int month, day, year;
    int result, widened;
  } cases[] = {
      // clang-format off
      {1, 31, 95, 0, 1995},   {1, 32, 95, -1, 1995},  {1, 0, 95, -1, 1995},
      {2, 28, 95, 0, 1995},   {2, 29, 95, -1, 1995},  {2, 29, 96, 0, 1996},
      {2, 29, 0, 0, 2000},    {2, 29, 99, -1, 1999},  {2, 30, 0, -1, 2000},
      {2, 29, 1900, -1, 1900}, {2, 29, 2400, 0, 2400}, {2, 29, 2100, -1, 2100},
      {3, 31, 95, 0, 1995},   {4, 30, 95, 0, 1995},   {4, 31, 95, -1, 1995},
      {6, 31, 95, -1, 1995},  {9, 31, 95, -1, 1995},  {11, 31, 95, -1, 1995},
      {12, 31, 95, 0, 1995},  {0, 10, 95, -1, 1995},  {13, 10, 95, -1, 1995},
      // The window: 50-99 in the 1900s, 0-49 in the 2000s.
      {12, 31, 49, 0, 2049},  {1, 1, 50, 0, 1950},    {6, 15, 0, 0, 2000},
      {6, 15, 99, 0, 1999},
      // Four-digit years stand; outside 1900-9999 they are refused.
      {6, 15, 1899, -1, 1899}, {6, 15, 1900, 0, 1900}, {6, 15, 9999, 0, 9999},
      {6, 15, 10000, -1, 10000}, {6, 15, 100, -1, 100}, {6, 15, -1, -1, -1},
      // clang-format on
  };
  for (const auto& c : cases) {
    int year = c.year;
    EXPECT_EQ(CheckDate(c.month, c.day, year), c.result)
        << c.month << "/" << c.day << "/" << c.year;
    EXPECT_EQ(year, c.widened) << c.month << "/" << c.day << "/" << c.year;
  }
}

}  // namespace
}  // namespace karv
