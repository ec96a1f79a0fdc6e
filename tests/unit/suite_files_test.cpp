// The suite's shared files read and written over bytes: ZMR.CNF's line ends and the
// RUNWHAT.DAT hand-over note.
#include <gtest/gtest.h>

#include <string>

#include "common/suite/hand_over.h"
#include "common/suite/settings_table.h"

namespace karv {
namespace {

std::string Joined(std::initializer_list<const char*> lines, const char* end) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + end;
  return out;
}

TEST(SettingsText, EveryDosLineEndReadsTheSame) {
  const auto lines = {"TITLE", "  first ", "", "third"};
  for (const char* end : {"\r\n", "\n", "\r"}) {
    SettingsTable t;
    t[4] = "kept";
    ReadSettingsText(Joined(lines, end) +
                         "\x1a"
                         "fourth" +
                         end,
                     t);
    EXPECT_EQ(t[1], "first") << testing::PrintToString(end);
    EXPECT_EQ(t[2], "") << testing::PrintToString(end);
    EXPECT_EQ(t[3], "third") << testing::PrintToString(end);
    EXPECT_EQ(t[4], "kept") << "after ^Z, " << testing::PrintToString(end);
  }
}

TEST(HandOver, WrittenAsTheSuiteWritesIt) {
  SettingsTable s;
  s[61] = "not sent";
  s[62] = "YY/MM/DD";
  s[63] = "24";
  s[64] = "\x9c";
  s[65] = ",";
  EXPECT_EQ(WriteHandOverText(HandOverFor(kPackListModule, s)),
            "PACKLIST\r\nYY/MM/DD\r\n24\r\n\x9c\r\n,\r\n");
  EXPECT_EQ(WriteHandOverText(HandOverFor(kCompressRequest)), "COMPRESS FILE\r\n");
}

TEST(HandOver, ReadAsWrittenAndShortNotesLeaveTheRestMissing) {
  HandOverNote n = ReadHandOverText("  inventory \rDD/MM/YY\r\n12\n$\r\n.\r\nextra\r\n");
  EXPECT_EQ(n.Module, "  inventory ");  // nothing trimmed: each reader has its own rule
  EXPECT_EQ(n.DateFormat, "DD/MM/YY");
  EXPECT_EQ(n.ClockFormat, "12");
  EXPECT_EQ(n.CurrencySymbol, "$");
  EXPECT_EQ(n.FractionSymbol, ".");

  n = ReadHandOverText("INVENTORY\r\nMM/DD/YY\r\n");
  EXPECT_EQ(n.DateFormat, "MM/DD/YY");
  EXPECT_EQ(n.ClockFormat, std::nullopt);
  EXPECT_EQ(n.FractionSymbol, std::nullopt);
  EXPECT_EQ(WriteHandOverText(n), "INVENTORY\r\nMM/DD/YY\r\n");

  n = ReadHandOverText("");
  EXPECT_EQ(n.Module, "");
  EXPECT_EQ(n.DateFormat, std::nullopt);
}

}  // namespace
}  // namespace karv
