#include "reconfig/erase_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_machine.h"

namespace karv {
namespace {

class EraseMenuTest : public ::testing::Test {
 protected:
  EraseMenuTest() { PutDefaults(rc.Settings); }
  std::string& S(int entry) { return rc.Settings[entry]; }

  FakeMachine fm;
  Reconfig rc{fm.machine};
};

struct Sequence {
  const char* keys;
  const char* customers;  // entry 68 afterwards
  const char* invoices;   // entry 69 afterwards
};

TEST_F(EraseMenuTest, OrdersFollowTheKeys) {
  // Keys: first the warning screen (C/Q), then the choice (A/C/I/Q), then Y/N.
  const Sequence cases[] = {
      {"Q", "CUSTOMER FILE", "INVOICE FILE"},       {"CCYQ", "KILL CUSTOMERS", "INVOICE FILE"},
      {"CIYQ", "CUSTOMER FILE", "KILL INVOICES"},   {"CCYCIYQ", "KILL CUSTOMERS", "KILL INVOICES"},
      {"cayx", "KILL CUSTOMERS", "KILL INVOICES"},  // A returns at once; x is left over
      {"CCN", "CUSTOMER FILE", "INVOICE FILE"},     {"CC{Esc}", "CUSTOMER FILE", "INVOICE FILE"},
      {"CCYCIN", "KILL CUSTOMERS", "INVOICE FILE"},  // N keeps the earlier order
      {"CCYCQ ", "CUSTOMER FILE", "INVOICE FILE"},   // Q on the choice clears it
      {"{Esc}Q ", "CUSTOMER FILE", "INVOICE FILE"},  // an exit key goes on to the choice
      {"C{F10}Y", "CUSTOMER FILE", "INVOICE FILE"},  // so does one at the choice: no order
  };
  for (const Sequence& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeMachine m;
    Reconfig r{m.machine};
    PutDefaults(r.Settings);
    // Orders not yet saved from an earlier visit are cancelled on entry.
    r.Settings[68] = "KILL CUSTOMERS";
    r.Settings[69] = "KILL INVOICES";
    m.console.Type(c.keys);
    EraseMenu(r);
    EXPECT_EQ(m.console.KeysLeft(), std::string(c.keys) == "cayx" ? 1u : 0u);
    EXPECT_EQ(r.Settings[68], c.customers);
    EXPECT_EQ(r.Settings[69], c.invoices);
  }
}

TEST_F(EraseMenuTest, WarningScreen) {
  fm.console.Type("");
  EXPECT_THROW(EraseMenu(rc), KeysExhausted);
  EXPECT_EQ(S(68), "CUSTOMER FILE");
  auto& c = fm.console;
  EXPECT_EQ(c.Text(3, 26, 27), " ERASE EXISTING DATA FILES ");
  EXPECT_EQ(c.At(2, 24).ch, 201);
  EXPECT_EQ(c.Attr(2, 24), 79);
  EXPECT_EQ(c.At(20, 77).ch, 188);
  EXPECT_EQ(c.Text(7, 8, 64), "CAUTION: CARELESS USE OF THIS ROUTINE CAN DELETE IMPORTANT FILES");
  EXPECT_EQ(c.Text(9, 8, 64), "This routine is intended for use ONLY when you wish to clear out");
  EXPECT_EQ(c.Text(16, 8, 64), "Once erased those records can't be recovered. USE WITH CAUTION!!");
  EXPECT_EQ(c.Attr(16, 8), 14);
  EXPECT_EQ(c.Text(18, 28, 25), "Continue Or Quit? (C/Q): ");
  EXPECT_TRUE(c.Cursor().visible);
  EXPECT_EQ(c.Cursor().row, 18);
  EXPECT_EQ(c.Cursor().col, 53);
}

TEST_F(EraseMenuTest, ChoiceAndAreYouSure) {
  fm.console.Type("C");
  EXPECT_THROW(EraseMenu(rc), KeysExhausted);
  auto& c = fm.console;
  EXPECT_EQ(c.At(6, 15).ch, 201);
  EXPECT_EQ(c.Text(8, 26, 29), "ERASE: ALL DATA RECORDS      ");
  EXPECT_EQ(c.Text(14, 26, 29), "QUIT -- DON'T DELETE ANYTHING");
  EXPECT_EQ(c.Attr(14, 26), 14);
  EXPECT_EQ(c.Text(16, 25, 30), "Delete Which File? (A/C/I/Q): ");
  EXPECT_EQ(c.Row(9).find("CAUTION"), std::string::npos);

  FakeMachine m;
  Reconfig r{m.machine};
  PutDefaults(r.Settings);
  m.console.Type("CI");
  EXPECT_THROW(EraseMenu(r), KeysExhausted);
  EXPECT_EQ(m.console.Text(16, 55, 1), "I");  // the choice is echoed
  EXPECT_EQ(m.console.Text(18, 26, 28), " Once Erased - Gone Forever ");
  EXPECT_EQ(m.console.Attr(18, 26), 207);
  EXPECT_EQ(m.console.Text(20, 18, 43), "DELETE INVOICE FILE - Are You Sure? (Y/N): ");
}

TEST_F(EraseMenuTest, QuitOnTheChoiceWaitsForAKey) {
  fm.console.Type("CQ");
  EXPECT_THROW(EraseMenu(rc), KeysExhausted);
  EXPECT_EQ(fm.console.Text(20, 20, 39), "NO DELETIONS - KEEP ALL EXISTING FILES:");
  EXPECT_EQ(fm.console.Cursor().col, 59);
}

}  // namespace
}  // namespace karv
