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

// Notes written by other DOS-era programs: line 1 ended by ^Z, by CR alone, or padded
// with blanks names the same module or request.
TEST(HandOver, LineOneIsRecognisedWhateverEndsIt) {
  const std::pair<const char*, std::string_view> cases[] = {
      {"INVENTORY\x1a", kInventoryModule},
      {"INVENTORY\rDD/MM/YY\r24\r$\r.\r", kInventoryModule},
      {"INVENTORY   \r\n", kInventoryModule},
      {"inventory \x1a\r\n", kInventoryModule},
      {"PACKLIST\x1a\r\nMM/DD/YY\r\n", kPackListModule},
      {"packlist\t\r\n", "PACKLIST\t"},  // only blanks are trimmed
      {"COMPRESS FILE \r", kCompressRequest},
      {"Compress File\x1a\x1a", kCompressRequest},
      {"  INVENTORY\r\n", "  INVENTORY"},  // leading blanks stay
      {"\x1aINVENTORY\r\n", ""},
  };
  for (const auto& [bytes, request] : cases)
    EXPECT_EQ(RequestOf(ReadHandOverText(bytes).Module), request) << bytes;
}

}  // namespace
}  // namespace karv
