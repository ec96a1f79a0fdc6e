// Exact decimal money: hundredths times an IEEE single.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "common/records/money.h"
#include "common/records/numbers.h"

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

TEST(Zmr2Money, MarkUpsRaiseInOneRounding) {
  struct Case {
    int64_t cents;
    float markUp;
    int64_t expected;
  };
  const Case cases[] = {
      {115, 0.5f, 173},            // 1.725
      {5, 0.7f, 9},                // 0.085
      {1000, 0.5f, 1500},          // 15.00
      {1, 0.5f, 2},                // 0.015: a half goes up
      {-115, 0.5f, -173},          // a negative half goes down
      {5, -0.7f, 2},               // 0.05 x 0.3 = 0.015, not 0.05 + round(-0.035) = 0.01
      {-5, -0.7f, -2},             // -0.015
      {3, -0.5f, 2},               // 0.015
      {3, -1.5f, -2},              // -0.015: the sign changes with the mark-up below -1
      {250, 0.0f, 250},            // no mark-up: the wholesale price
      {9999999, 0.01f, 10099999},  // 100999.9899
      {std::numeric_limits<int32_t>::max(), 9.99f, 23600845281},  // ...280.53
  };
  for (const Case& c : cases)
    EXPECT_EQ(MarkedUp(c.cents, c.markUp), c.expected) << c.cents << " at " << c.markUp;
  EXPECT_EQ(MarkedUp(100, std::nanf("")), std::nullopt);
  EXPECT_EQ(MarkedUp(100, 1e30f), std::nullopt);
  EXPECT_EQ(MarkedUp(std::numeric_limits<int64_t>::max(), -1.0f), 0);
}

// The exact model: the shortest decimal m x 10^-k that reads back as the single, found
// by printf (a precision that reads back makes every larger one read back too), then cents x (whole
// x 10^k + m) / 10^k in 128 bits, rounded half away from zero.
std::optional<int64_t> ModelProduct(int64_t cents, float factor, int whole) {
  char buf[64];
  auto write = [&](int digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(factor));
    return std::strtof(buf, nullptr) == factor;
  };
  int low = 1, high = 9;  // 9 digits always read back
  while (low < high) {
    const int mid = (low + high) / 2;
    if (write(mid)) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  write(low);
  const char* e = std::strchr(buf, 'e');
  __int128 m = 0;
  int decimals = 0;
  bool afterPoint = false;
  for (const char* p = buf; p < e; ++p) {
    if (*p == '.') {
      afterPoint = true;
    } else if (*p != '-') {
      m = m * 10 + (*p - '0');
      decimals += afterPoint;
    }
  }
  if (buf[0] == '-') m = -m;
  int k = decimals - std::atoi(e + 1);
  for (; k < 0; ++k) m *= 10;
  __int128 scale = 1;
  for (int i = 0; i < k; ++i) scale *= 10;
  const __int128 n = __int128(cents) * (whole * scale + m);
  __int128 q = n / scale;
  const __int128 r = n % scale;
  if (2 * (r < 0 ? -r : r) >= scale) q += n < 0 ? -1 : 1;
  if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
    return std::nullopt;
  return static_cast<int64_t>(q);
}

// A million (amount, mark-up) pairs against the model: amounts over the whole 32-bit
// range of the files, mark-ups from every bit pattern of a single between about 1e-6
// and 1000 of either sign, and mark-ups typed with two decimals.
TEST(Zmr2Money, AMillionPairsAgreeWithTheExactModel) {
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<int64_t> cents(std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max());
  std::uniform_int_distribution<uint32_t> sign(0, 1), exponent(127 - 20, 127 + 9),
      mantissa(0, (1u << 23) - 1);
  std::uniform_int_distribution<int> typed(-999, 999);
  int markUpMismatches = 0, productMismatches = 0;
  for (int i = 0; i < 1000000; ++i) {
    const int64_t c = cents(rng);
    float m;
    if (i % 2 == 0) {
      const uint32_t bits = sign(rng) << 31 | exponent(rng) << 23 | mantissa(rng);
      std::memcpy(&m, &bits, sizeof m);
    } else {
      m = static_cast<float>(ValueOf(CentsText(typed(rng))));
    }
    markUpMismatches += MarkedUp(c, m) != ModelProduct(c, m, 1);
    productMismatches += TimesSingle(c, m) != ModelProduct(c, m, 0);
  }
  EXPECT_EQ(markUpMismatches, 0);
  EXPECT_EQ(productMismatches, 0);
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
