// Exact decimal money: hundredths times an IEEE single.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "invpack/money.h"
#include "invpack/numbers.h"

namespace karv {
namespace {

TEST(Zmr2Money, ProductsRoundHalfAwayFromZero) {
  struct Case {
    int64_t cents;
    float factor;
    int64_t expected;
  };
  const Case cases[] = {
      {150, 3.0f, 450},  // 3 x 1.50
      {150, 2.7f, 405},  // 2.7 x 1.50; the single 2.7 is 2.70000005
      {115, 1.5f, 173},  // 1.15 at mark-up .5 plus the wholesale: 1.725 is 1.73
      {5, 0.7f, 4},      // 3.5 hundredths; binary 0.7f x 5 is 3.4999999
      {5, 0.1f, 1},      // exactly half a cent
      {-5, 0.1f, -1},    // a negative half goes down
      {5, -0.1f, -1},
      {-150, -2.7f, 405},
      {1, 0.49f, 0},
      {1234567, 0.5f, 617284},  // 6172.835 is 6172.84
      {99999999, 99999.0f, 9999899900001},
      {150, 0.0f, 0},
      {150, -0.0f, 0},
      {std::numeric_limits<int32_t>::max(), 1e-45f, 0},  // the smallest single
      // 1e18f is 999999984306749440 in binary; its shortest decimal is 1e18.
      {1, 1e18f, 1000000000000000000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TimesSingle(c.cents, c.factor), c.expected) << c.cents << " x " << c.factor;
}

TEST(Zmr2Money, NonFiniteAndTooLargeGiveNothing) {
  EXPECT_EQ(TimesSingle(100, std::nanf("")), std::nullopt);
  EXPECT_EQ(TimesSingle(100, std::numeric_limits<float>::infinity()), std::nullopt);
  EXPECT_EQ(TimesSingle(100, -std::numeric_limits<float>::infinity()), std::nullopt);
  EXPECT_EQ(TimesSingle(std::numeric_limits<int32_t>::max(), 3.4028235e38f), std::nullopt);
  EXPECT_EQ(TimesSingle(std::numeric_limits<int64_t>::max(), 2.0f), std::nullopt);
  EXPECT_EQ(TimesSingle(std::numeric_limits<int64_t>::max(), 1.0f),
            std::numeric_limits<int64_t>::max());
}

// Quantities typed with one decimal and mark-ups with two, against whole-number
// arithmetic on what was typed: a million pairs each, no difference.
TEST(Zmr2Money, TypedFactorsCountAsTyped) {
  std::mt19937_64 rng(14);
  std::uniform_int_distribution<int64_t> cents(-99999999, 99999999);
  std::uniform_int_distribution<int> tenths(0, 99999), hundredths(0, 999);
  auto rounded = [](int64_t num, int64_t den) {  // num / den, halves away from zero
    const int64_t q = num / den, r = num % den;
    if (2 * (r < 0 ? -r : r) >= den) return num < 0 ? q - 1 : q + 1;
    return q;
  };
  int mismatches = 0;
  for (int i = 0; i < 1000000; ++i) {
    const int64_t c = cents(rng);
    const int q = tenths(rng), m = hundredths(rng);
    const float quantity =
        static_cast<float>(ValueOf(std::to_string(q / 10) + "." + std::to_string(q % 10)));
    const float markUp = static_cast<float>(m / 100.0);
    mismatches += TimesSingle(c, quantity) != rounded(c * q, 10);
    mismatches += TimesSingle(c, markUp) != rounded(c * m, 100);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Zmr2Money, CentsTextReadsBackAsTheSameHundredths) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0.00"},
      {5, "0.05"},
      {-5, "-0.05"},
      {123456, "1234.56"},
      {-100, "-1.00"},
      {2147483647, "21474836.47"},
      {std::numeric_limits<int64_t>::min(), "-92233720368547758.08"},
  };
  for (const auto& [cents, text] : cases) {
    EXPECT_EQ(CentsText(cents), text);
    if (cents > -2147483648LL && cents <= 2147483647) {
      EXPECT_EQ(ToCents(CentsText(cents)), cents);
    }
  }
}

}  // namespace
}  // namespace karv
