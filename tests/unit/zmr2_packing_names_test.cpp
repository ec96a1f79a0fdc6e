// Names of packing-list files: the rules, the finding on disk, the pop-up's rows.
#include <gtest/gtest.h>

#include "invpack/packing_names.h"

namespace karv {
namespace {

// Follows a list's name from what is typed, through the refusal of unusable names and the search
// among the directory entries, to the rows of the pop-up and back. No disk is needed, since the
// entries are passed in as plain names. A name picked from a row comes back in capitals, and
// FindOnDisk is what matches such a name to the spelling on disk.
TEST(Zmr2PackingNames, TypedNamesBecomeFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"march.93", "march.PKL"},
      {"a b:c", "abc.PKL"},
      {"", "PACKLIST.PKL"},
      {"MARCH", "MARCH.PKL"},
      {"x\\/y*", "xy.PKL"},
      {"(1)&[2]", "12.PKL"},
      {"...", ".PKL"},
      {".hidden", ".PKL"},
      {"ORDER.PKL", "ORDER.PKL"},
      {"!#$%-_~", "!#$%-_~.PKL"},
  };
  // The text is cut at its first point and loses blanks and separators, but keeps its case. Empty
  // input gets the default name, while "..." leaves a bare ".PKL", which NameRefusal turns down.
  for (const auto& [typed, name] : cases) EXPECT_EQ(PackingFileName(typed), name) << typed;
}

TEST(Zmr2PackingNames, NamesWithNothingLeftOrHighCharactersAreRefused) {
  EXPECT_NE(NameRefusal(".PKL"), "");
  EXPECT_NE(NameRefusal("\x81"
                        "ber.PKL"),
            "");                            // CP437 u-umlaut
  EXPECT_NE(NameRefusal("A\xdb.PKL"), "");  // a block graphic
  EXPECT_EQ(NameRefusal("A.PKL"), "");
  EXPECT_EQ(NameRefusal("!#$%-_~.PKL"), "");
  // Above code 127 for a list that is there: it is opened, not made.
  EXPECT_EQ(NameRefusal("\x8e\x99.PKL", true), "");
  EXPECT_NE(NameRefusal(".PKL", true), "");
}

TEST(Zmr2PackingNames, ListsAreFoundWhateverTheCaseOnDisk) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    const char* found;
  };
  const Case cases[] = {
      {"MARCH.PKL", {"april.pkl", "march.pkl"}, "march.pkl"},
      {"march.PKL", {"March.Pkl"}, "March.Pkl"},
      {"MARCH.PKL", {"MARCH.PKL", "march.pkl"}, "MARCH.PKL"},               // the exact name wins
      {"March.PKL", {"march.pkl", "March.Pkl", "MARCH.pkl"}, "MARCH.pkl"},  // else the first
      {"NEW.PKL", {"NEWER.PKL", "NE.PKL"}, ""},                             // a new list
      {"MARCH.PKL", {}, ""},
      // Names on disk read as code page 437: bytes DOS wrote, or UTF-8.
      {"\x8e\x99.PKL", {"\x8e\x99.pkl"}, "\x8e\x99.pkl"},
      {"CAF\x82.PKL", {"CAF\x90.PKL", "caf\xc3\xa9.pkl"}, "caf\xc3\xa9.pkl"},
      {"CAF?.PKL", {"caf\xc3\xa9.pkl"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FindOnDisk(c.name, c.entries), c.found) << c.name;
}

TEST(Zmr2PackingNames, PickerRows) {
  DateTime t{1994, 3, 5, 9, 7, 0, 0};
  FoundFile file{"march.pkl", 480, {}, false};
  EXPECT_EQ(PickerRow(file, t), "march   .pkl      480 Mar 05-94 09:07");
  EXPECT_EQ(PickerRow(file, t).size(), size_t(kPickerRowWidth));
  t.year = 2025;
  t.month = 13;  // no such month
  EXPECT_EQ(PickerRow(FoundFile{"OLD.PKL", 0, {}, true}, t),
            "OLD     .PKL    <DIR> ??? 05-25 09:07");
  // Long names and names in UTF-8 keep to their 12 columns.
  file = {"averylongname.pkl", 1234567890123, {}, false};
  EXPECT_EQ(PickerRow(file, t).substr(0, 21), "averylon.pkl999999999");
  // Names in code page 437: UTF-8 by character, a name that is no UTF-8 as its bytes.
  const std::pair<const char*, const char*> names[] = {
      {"f\xc3\xbc.pkl", "f\x81      .pkl"},
      {"\x8e\x99.PKL", "\x8e\x99      .PKL"},
      {"\xe2\x82\xacuro.pkl", "?uro    .pkl"},  // the euro sign: no code
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.pkl",
       "\x82\x82\x82\x82\x82\x82\x82\x82.pkl"},
  };
  for (const auto& [name, field] : names) {
    file = {name, 1, {}, false};
    EXPECT_EQ(PickerRow(file, t).substr(0, 12), field) << name;
    EXPECT_EQ(PickerRow(file, t).size(), size_t(kPickerRowWidth)) << name;
  }

  EXPECT_EQ(PickedName("march   .pkl      480 Mar 05-94 09:07"), "MARCH.PKL");
}

}  // namespace
}  // namespace karv
