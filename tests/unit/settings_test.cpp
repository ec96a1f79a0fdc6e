// ZMR.CNF and MORETAX.DAT: load, save and reset rules.
#include <gtest/gtest.h>

#include "platform/fake/fake_machine.h"
#include "reconfig/reconfig.h"
#include "reconfig/reset_defaults.h"
#include "reconfig/store.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// Loads, saves and resets the two settings files through a Reconfig on a fake machine, comparing
// the values in memory with the bytes on disk. Most tests write a file image, load it and look at
// the result; those that check a round trip save first and load again, often into a second
// Reconfig so that nothing is left over from the first. Entry n of the settings stands on line n +
// 1, after a title. The tax file is 96 records of 106 bytes, a ten-byte name and twelve rates of
// eight bytes. The closing tests cut both images at every length, in memory only.
class Store : public ::testing::Test {
 protected:
  test::TempDir dir;
  FakeMachine fm;
  // Built from fm.machine, so it must stay declared after fm.
  Reconfig rc{fm.machine};
};

// The first string is the title line, so settings begin with the second.
std::string CnfLines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

TEST_F(Store, FreshSaveWritesDefaultsAndOriginalTaxCode) {
  // Neither file exists yet, so what is saved next comes from the defaults.
  LoadSettings(rc);
  ASSERT_TRUE(SaveSettings(rc));
  const std::string cnf = ReadFileBytes("ZMR.CNF");
  SettingsTable back;
  ReadSettingsText(cnf, back);
  EXPECT_EQ(cnf.substr(0, 12), "KARV++ 2.0\r\n");
  size_t lines = 0;
  for (char c : cnf) lines += c == '\n';
  // One title line and 100 entries.
  EXPECT_EQ(lines, 101u);
  for (size_t i = 0; i < cnf.size(); ++i)  // every line ends CR LF, and no CR stands alone
    if (cnf[i] == '\n' || cnf[i] == '\r') {
      // For LF the pair starts one byte earlier, for CR at the byte itself; both must give the
      // same two characters.
      ASSERT_EQ(cnf.substr(cnf[i] == '\n' ? i - 1 : i, 2), "\r\n") << "at byte " << i;
    }
  EXPECT_EQ(back[1], "Sales Cat 1");
  // The pieces add up to 12 + 20 + 12 + 15 + 20 = 79 characters.
  EXPECT_EQ(back[31], "Sales Rep.: " + std::string(20, '_') + std::string(12, ' ') +
                          "Customer Rep.: " + std::string(20, '_'));
  EXPECT_EQ(back[57], "SHIPPING");
  EXPECT_EQ(back[87], "LPT2: = NONE");
  // Lines 89 to 101 (entries 88 to 100) are empty.
  std::string tail = "LPT2: = NONE\r\n";
  for (int i = 0; i < 13; ++i) tail += "\r\n";
  EXPECT_EQ(cnf.substr(cnf.size() - tail.size()), tail);

  const std::string tax = ReadFileBytes("MORETAX.DAT");
  ASSERT_EQ(tax.size(), 10176u);
  EXPECT_EQ(tax.substr(0, 10), "<Original>");
  // Rates count ten-thousandths, so 100 stands for .01.
  const TaxCodeRecord first = DecodeTaxRecord(tax.data());
  for (int c = 0; c < 10; ++c) EXPECT_EQ(first.rates[size_t(c)], 100) << "category " << c + 1;
  EXPECT_EQ(first.rates[10], 0);
  EXPECT_EQ(first.rates[11], 0);
  EXPECT_EQ(tax.substr(106, 10), std::string(10, '\0'));  // never-used codes keep NUL names
}

// A ZMR.CNF image of `count` entries, all empty but the ones given.
std::string CnfWith(int count, std::initializer_list<std::pair<int, std::string>> values) {
  // One more than count, because index 0 is the title; an entry's number is then its index.
  // Numbers given must not exceed count.
  std::vector<std::string> lines(size_t(count) + 1);
  lines[0] = "some title";
  for (const auto& [n, v] : values) lines[size_t(n)] = v;
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

TEST_F(Store, LoadTrimsAndNormalises) {
  WriteFileBytes("ZMR.CNF", CnfWith(66, {{1, "   NET 60   "}, {2, "x"}, {15, " "}, {66, "yes"}}));
  LoadSettings(rc);
  EXPECT_EQ(rc.Settings[1], "NET 60");
  EXPECT_EQ(rc.Settings[2], "x");
  EXPECT_EQ(rc.Settings[3], "");  // a line present but empty replaces the default
  EXPECT_EQ(rc.Settings[15], " ");
  // Its line was empty, yet it loads as one blank, the same as entry 15, whose line held a blank.
  EXPECT_EQ(rc.Settings[16], " ");
  EXPECT_EQ(rc.Settings[66], "NO");  // the test is exact and case-sensitive
  EXPECT_EQ(rc.Settings[67], "66");  // no line: the default stays
}

TEST_F(Store, LoadKeepsDefaultsForMissingLinesAndIgnoresExtraLines) {
  std::string cnf = "KARV++ 2.0\r\n";
  // Five lines more than the table has entries; v101 to v105 must be dropped without disturbing
  // entry 100.
  for (int n = 1; n <= 105; ++n) cnf += "v" + std::to_string(n) + "\r\n";
  WriteFileBytes("ZMR.CNF", cnf);
  LoadSettings(rc);
  EXPECT_EQ(rc.Settings[100], "v100");
  EXPECT_EQ(rc.Settings[66], "NO");

  // The last line has no line end and still counts as entry 1.
  WriteFileBytes("ZMR.CNF", "KARV++ 2.0\r\nOnly One");
  Reconfig other{fm.machine};
  LoadSettings(other);
  EXPECT_EQ(other.Settings[1], "Only One");
  EXPECT_EQ(other.Settings[2], "Sales Cat 2");
  EXPECT_EQ(other.Settings[66], "NO");
}

TEST_F(Store, SpaceFillersSurviveSaveAndLoad) {
  LoadSettings(rc);
  ASSERT_TRUE(SaveSettings(rc));
  // A second Reconfig proves that the blanks came back from the file, not from memory.
  Reconfig again{fm.machine};
  LoadSettings(again);
  EXPECT_EQ(again.Settings[15], " ");
  EXPECT_EQ(again.Settings[16], " ");
}

TEST_F(Store, EmptyTaxNamesAreSavedWithTheirStandardNames) {
  LoadSettings(rc);
  rc.Settings[60] = "   ";
  rc.Settings[71] = "";
  ASSERT_TRUE(SaveSettings(rc));
  // The names are filled in within the live table too, not just in the saved text, for blanks and
  // for an empty string alike.
  EXPECT_EQ(rc.Settings[60], "OTHER TAX");
  EXPECT_EQ(rc.Settings[71], "STATE TAX");
}

TEST(Fixed4, TextBothWays) {
  struct Case {
    const char* text;
    Fixed4 value;
  } from[] = {{".0625", 625},  {".06255", 626}, {"6.25", 62500},  {"", 0},    {"abc", 0},
              {" . 0 5", 500}, {"1", 10000},    {"-.0625", -625}, {".00", 0}, {"12x", 120000}};
  // A fifth decimal rounds: .06255 is 625.5 ten-thousandths and gives 626. Blanks inside the
  // number are skipped, and text without digits gives 0.
  for (auto c : from) EXPECT_EQ(Fixed4FromText(c.text), c.value) << '"' << c.text << '"';
  struct Back {
    Fixed4 value;
    const char* text;
  } to[] = {{625, ".0625"}, {500, ".05"}, {10000, "1"}, {0, "0"}, {15000, "1.5"}, {-625, "-.0625"}};
  // The way back drops trailing zeros and the zero before the point, so 500 becomes .05, while
  // zero itself stays "0".
  for (auto c : to) EXPECT_EQ(Fixed4ToText(c.value), c.text) << c.value;
  char bytes[kTaxRecordSize] = {};
  TaxCodeRecord rec;
  rec.rates[0] = 625;
  EncodeTaxRecord(rec, bytes);
  // 625 is 0x0271, stored low byte first in eight bytes right behind the ten-byte name. The
  // explicit length keeps the NUL bytes in the comparison.
  EXPECT_EQ(std::string(bytes + 10, 8), std::string("\x71\x02\0\0\0\0\0\0", 8));
}

struct TaxFileCase {
  size_t length;
  int loaded;  // records taken from the file; -1: none and all blank
};

TEST_F(Store, TaxFileLengths) {
  // A last piece counts as a record from half a record, 53 bytes, upwards: 159 is 106 + 53 and
  // gives 2, 158 gives 1. A file shorter than one record gives none, so 105 loads 0. 20000 bytes
  // would round to 189 records, but the table ends at 96.
  const TaxFileCase cases[] = {{10176, 96}, {106, 1}, {105, 0},   {0, 0},
                               {159, 2},    {158, 1}, {20000, 96}};
  for (auto c : cases) {
    std::string file(c.length, '\0');
    for (size_t k = 0; k * 106 < c.length; ++k) {
      std::string name = "CODE" + std::to_string(k + 1);
      // The name is cut where the file ends, because a longer replacement would lengthen the
      // string and change the case.
      file.replace(k * 106, std::min(name.size(), c.length - k * 106),
                   name.substr(0, c.length - k * 106));
      if (k * 106 + 10 < c.length) file[k * 106 + 10] = 1;  // a rate of 1 in category 1
    }
    WriteFileBytes("MORETAX.DAT", file);
    Reconfig r{fm.machine};
    LoadSettings(r);
    for (int k = 0; k < kTaxCodes; ++k) {
      // Names are ten characters without a terminator, so the length must be given.
      const std::string name(r.TaxCodes[size_t(k)].name.data(), 10);
      if (k < c.loaded) {
        EXPECT_EQ(name.substr(0, 4), "CODE") << "length " << c.length << " code " << k + 1;
        // The file padded the names with NUL bytes; loading has to turn them into blanks.
        EXPECT_EQ(name.find('\0'), std::string::npos);
      } else {
        EXPECT_EQ(name, std::string(10, ' ')) << "length " << c.length << " code " << k + 1;
        EXPECT_EQ(r.TaxCodes[size_t(k)].rates[0], 0);
      }
    }
  }
}

TEST_F(Store, TaxSaveKeepsBytesBehindRecord96AndGrowsShortFiles) {
  // Fifty bytes more than the 96 records, so the tail can be told from what a save rewrites.
  std::string file(10176 + 50, 'z');
  WriteFileBytes("MORETAX.DAT", file);
  LoadSettings(rc);
  ASSERT_TRUE(SaveSettings(rc));
  const std::string after = ReadFileBytes("MORETAX.DAT");
  ASSERT_EQ(after.size(), file.size());
  EXPECT_EQ(after.substr(10176), std::string(50, 'z'));

  // A single record; the save must write all 96 and bring the file to 96 * 106 = 10176 bytes.
  WriteFileBytes("MORETAX.DAT", std::string(106, ' '));
  Reconfig r{fm.machine};
  LoadSettings(r);
  ASSERT_TRUE(SaveSettings(r));
  EXPECT_EQ(ReadFileBytes("MORETAX.DAT").size(), 10176u);
}

TEST_F(Store, MissingTaxFileTakesCodeOneFromTheSettings) {
  // Entry 45 supplies the rate and entry 61 the name for code 1 when there is no tax file.
  WriteFileBytes("ZMR.CNF", CnfWith(61, {{45, ".0625"}, {61, "A Very Long Name"}}));
  LoadSettings(rc);
  // The name field holds ten characters, so the rest is cut off.
  EXPECT_EQ(std::string(rc.TaxCodes[0].name.data(), 10), "A Very Lon");
  EXPECT_EQ(rc.TaxCodes[0].rates[0], 625);
  EXPECT_EQ(rc.TaxCodes[0].rates[1], 0);
  // Without a tax file the other codes keep NUL names, whereas codes missing from a short file get
  // blanks.
  EXPECT_EQ(rc.TaxCodes[1].name[0], '\0');
  EXPECT_FALSE(std::filesystem::exists("MORETAX.DAT"));  // made at the next save only
}

TEST_F(Store, ResetDeletesTheFileAndReloadsDefaults) {
  WriteFileBytes("ZMR.CNF", CnfLines({"KARV++ 2.0", "Changed"}));
  LoadSettings(rc);
  ASSERT_EQ(rc.Settings[1], "Changed");

  // The answer is queued before the call, since ResetToDefaults reads it from the scripted
  // console. A refusal must leave both memory and file alone.
  fm.console.Type("n");
  ResetToDefaults(rc);
  EXPECT_EQ(rc.Settings[1], "Changed");
  EXPECT_TRUE(std::filesystem::exists("ZMR.CNF"));

  // Forgets earlier tones so that the list below holds only those of the accepted reset.
  fm.speaker.tones.clear();
  fm.console.Type("{Enter}{Enter}");
  ResetToDefaults(rc);
  EXPECT_EQ(rc.Settings[1], "Sales Cat 1");
  // The defaults are back in memory only; the reset does not write a new file.
  EXPECT_FALSE(std::filesystem::exists("ZMR.CNF"));
  using T = std::vector<std::pair<int, int>>;
  EXPECT_EQ(fm.speaker.tones, (T{{100, 1}, {400, 1}, {600, 1}, {810, 1}}));
}

}  // namespace
}  // namespace karv

namespace karv {
namespace {

// Every truncated length of a full file loads cleanly: what lies wholly before the cut
// is read as written, and nothing after it is made up.
TEST(TruncatedFiles, SettingsImageAtEveryLength) {
  SettingsTable full;
  // Each entry has its own text, so a value that lands in the wrong place is noticed.
  for (int n = 1; n <= SettingsTable::kEntries; ++n) full[n] = "value " + std::to_string(n);
  const std::string image = WriteSettingsText(full);
  for (size_t len = 0; len <= image.size(); ++len) {
    SettingsTable table;
    // Starts from the defaults for every length, so no entry can pass on a value read in an
    // earlier round.
    PutDefaults(table);
    ReadSettingsText(std::string_view(image).substr(0, len), table);
    size_t lineEnd = image.find('\n') + 1;  // end of the title line
    for (int n = 1; n <= SettingsTable::kEntries; ++n) {
      lineEnd = image.find('\n', lineEnd) + 1;
      // Only entries whose line end lies before the cut are compared. With a 12-byte title and the
      // 9 bytes of "value 1" and its CR LF, entry 1 is checked from length 21 on; a line cut in
      // the middle is left open.
      if (lineEnd <= len) {
        ASSERT_EQ(table[n], full[n]) << "length " << len << " entry " << n;
      }
    }
  }
}

TEST(TruncatedFiles, TaxCodeImageAtEveryLength) {
  TaxCodeTable full{};
  for (int k = 0; k < kTaxCodes; ++k) {
    const std::string name = "Code " + std::to_string(k + 1);
    std::fill(full[size_t(k)].name.begin(), full[size_t(k)].name.end(), ' ');
    std::copy(name.begin(), name.end(), full[size_t(k)].name.begin());
    // Rates from 1 upwards differ between codes and are never zero, so they cannot be mistaken for
    // a blank record.
    full[size_t(k)].rates.fill(k + 1);
  }
  const std::string image = WriteTaxCodeImage(full, "");
  ASSERT_EQ(image.size(), 10176u);
  for (size_t len = 0; len <= image.size(); ++len) {
    TaxCodeTable table{};
    ReadTaxCodeImage(std::string_view(image).substr(0, len), table);
    const size_t whole = len / kTaxRecordSize;
    // Follows the half-record rule of the loader. At length 159 whole is 1 and counted is 2, so
    // code 1 must match, code 2 is only partly there and not compared, and codes from 3 on must be
    // blank. At 105 both are 0.
    const size_t counted = len < kTaxRecordSize ? 0 : (len + kTaxRecordSize / 2) / kTaxRecordSize;
    for (size_t k = 0; k < size_t(kTaxCodes); ++k) {
      if (k < whole) {
        ASSERT_EQ(table[k].name, full[k].name) << "length " << len << " code " << k + 1;
        ASSERT_EQ(table[k].rates, full[k].rates) << "length " << len << " code " << k + 1;
      } else if (k >= counted) {
        // The table began zeroed, so blank names show that the reader fills in the records the
        // image lacks.
        ASSERT_EQ(std::string(table[k].name.data(), 10), std::string(10, ' ')) << "length " << len;
        ASSERT_EQ(table[k].rates, TaxCodeRecord{}.rates) << "length " << len;
      }
    }
  }
}

}  // namespace
}  // namespace karv
