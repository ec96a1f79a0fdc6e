// The in-place record sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "invpack/sort_records.h"

namespace karv {
namespace {

// Records of 4 bytes: a 3-byte key and a tag that tells the records apart.
std::vector<uint8_t> Table(const std::vector<std::string>& keys) {
  std::vector<uint8_t> t;
  // The tag is one byte, so it starts again at 0 with record 256. In a larger table, records with
  // equal keys can be told apart within a run of 256.
  for (size_t i = 0; i < keys.size(); ++i) {
    for (char c : keys[i]) t.push_back(static_cast<uint8_t>(c));
    t.push_back(static_cast<uint8_t>(i));
  }
  return t;
}

std::vector<std::string> Keys(const std::vector<uint8_t>& t) {
  std::vector<std::string> k;
  // Steps from record to record and leaves out the fourth byte, so that the order of equal keys
  // plays no part.
  for (size_t i = 0; i < t.size(); i += 4) k.emplace_back(t.begin() + i, t.begin() + i + 3);
  return k;
}

std::vector<uint32_t> Records(const std::vector<uint8_t>& t) {
  std::vector<uint32_t> r;
  // The first byte goes highest, so numbers compare in the same order as the records' bytes.
  for (size_t i = 0; i < t.size(); i += 4)
    r.push_back(uint32_t(t[i]) << 24 | uint32_t(t[i + 1]) << 16 | uint32_t(t[i + 2]) << 8 |
                t[i + 3]);
  return r;
}

TEST(Zmr2Sort, AllEqualKeysStayInPlace) {
  std::vector<uint8_t> t = Table(std::vector<std::string>(9, "abc"));
  const auto before = t;
  // The arguments are the record size, the first and last key byte counted from 1, and the number
  // of records. With equal keys the tags 0 to 8 must not move either.
  SortRecords(t.data(), 4, 1, 3, 9);
  EXPECT_EQ(t, before);
}

TEST(Zmr2Sort, SortedReversedAndSmallTables) {
  const std::vector<std::vector<std::string>> inputs = {
      {"aaa", "bbb", "ccc", "ddd", "eee"},
      {"eee", "ddd", "ccc", "bbb", "aaa"},
      {"bbb", "aaa"},
      {"aaa"},
      {"ccc", "aaa", "ccc", "aaa", "bbb", "bbb", "aaa"},
  };
  for (const auto& in : inputs) {
    std::vector<uint8_t> t = Table(in);
    SortRecords(t.data(), 4, 1, 3, static_cast<int>(in.size()));
    auto expected = in;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Keys(t), expected) << "input starting " << in.front();
  }
}

TEST(Zmr2Sort, KeysCompareAsUnsignedBytesAndWholeRecordsMove) {
  // key bytes 2-3 of 4-byte records; byte 1 and byte 4 ride along
  std::vector<uint8_t> t = {'x', 0xE9, 'a', 1, 'y', 'Z', 'z', 2, 'z', 'a', 'b', 3};
  // Compared as signed characters, 0xE9 would be negative and come before "Z". Had byte 1 counted,
  // the "x" record would have stayed in front.
  SortRecords(t.data(), 4, 2, 3, 3);
  EXPECT_EQ(t, (std::vector<uint8_t>{'y', 'Z', 'z', 2, 'z', 'a', 'b', 3, 'x', 0xE9, 'a', 1}));
}

TEST(Zmr2Sort, RandomTablesMatchAPlainSort) {
  // A fixed seed with plain remainders instead of a distribution gives the same tables with every
  // standard library.
  std::mt19937 rng(735);
  for (int round = 0; round < 200; ++round) {
    // The first round has 735 records; the later ones have 0 to 299, so empty tables can occur.
    const int count = round == 0 ? 735 : static_cast<int>(rng() % 300);
    // Two letters give just 8 different keys, so large tables are full of duplicates.
    const int alphabet = round % 3 == 0 ? 2 : 26;  // many equal keys, or few
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) {
      std::string k;
      for (int b = 0; b < 3; ++b) k += static_cast<char>('a' + rng() % alphabet);
      keys.push_back(k);
    }
    std::vector<uint8_t> t = Table(keys);
    // Taken before the sort, which overwrites the table in place.
    std::vector<uint32_t> records_before = Records(t);
    SortRecords(t.data(), 4, 1, 3, count);
    std::sort(keys.begin(), keys.end());
    ASSERT_EQ(Keys(t), keys) << "round " << round;
    // whole records moved: the same records, tags included, are still there
    std::vector<uint32_t> records_after = Records(t);
    // Both sides are sorted because the order among equal keys is left open; a lost or doubled
    // record still shows.
    std::sort(records_before.begin(), records_before.end());
    std::sort(records_after.begin(), records_after.end());
    ASSERT_EQ(records_after, records_before) << "round " << round;
  }
}

}  // namespace
}  // namespace karv
