#include "reconfig/text_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "tests/support/key_scripts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tones.h"

namespace karv {
namespace {

using test::kShortTone;

class TextSettingsTest : public ::testing::Test {
 protected:
  TextSettingsTest() { PutDefaults(rc.Settings); }

  // Runs the screen over the whole script; every scripted key must be used.
  void Run(void (*screen)(Reconfig&), const std::string& script) {
    // Keys are queued before the screen starts, since it reads them from the fake console without
    // waiting for more.
    fm.console.Type(script);
    screen(rc);
    // Keys left over mean that the screen ended earlier than the script assumes; the dump shows
    // where.
    EXPECT_EQ(fm.console.KeysLeft(), 0u) << fm.console.Dump();
  }
  // Runs the screen until the script runs out in the middle of a field.
  void RunUntilDry(void (*screen)(Reconfig&), const std::string& script) {
    fm.console.Type(script);
    // The exception is the expected end here: it leaves the open field on the screen as the user
    // would see it.
    EXPECT_THROW(screen(rc), KeysExhausted);
  }
  std::string& S(int entry) { return rc.Settings[entry]; }

  // Declared before rc, which is built from fm.machine and needs it complete.
  FakeMachine fm;
  Reconfig rc{fm.machine};
};

using test::Replace;

// What the four screens share: which entries they edit, line by line.
struct Editor {
  const char* name;
  void (*screen)(Reconfig&);
  std::vector<int> entries;  // line 1 first
  // In the header editor PgUp goes back a line; in the others it goes on to the next.
  bool pageUpIsUp;
  bool answersLeavingKey;  // Answer also carries F1 / F10
};

const std::vector<Editor> kEditors = {
    {"footer", PageFooterEditor, {38, 39, 40, 41, 42, 43}, false, false},
    {"header", PageHeaderEditor, {32, 33, 34, 35, 36, 37}, true, false},
    {"categories", CategoryNamesEditor, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 57}, false, true},
    {"terms", TermsEditor, {18, 19, 20, 21, 22, 23, 24, 25, 26, 27}, false, true},
};

TEST_F(TextSettingsTest, UpOnFirstLineBeepsAndEditsItAgain) {
  for (const Editor& e : kEditors) {
    SCOPED_TRACE(e.name);
    FakeMachine m;
    Reconfig r{m.machine};
    PutDefaults(r.Settings);
    const std::string second = r.Settings[e.entries[1]];
    m.console.Type("{Up}" + Replace("Zed") + "{F1}");
    e.screen(r);
    EXPECT_EQ(m.console.KeysLeft(), 0u);
    EXPECT_EQ(r.Settings[e.entries[0]], "Zed");
    EXPECT_EQ(r.Settings[e.entries[1]], second);
    EXPECT_EQ(m.speaker.tones, (std::vector<std::pair<int, int>>{kShortTone}));
    EXPECT_EQ(r.LastKey, lastkey::F1);
    EXPECT_EQ(r.Answer, e.answersLeavingKey ? std::string("\0;", 2) : "");
  }
}

TEST_F(TextSettingsTest, EscAndDownGoOnUpAndPageUpGoBack) {
  for (const Editor& e : kEditors) {
    SCOPED_TRACE(e.name);
    FakeMachine m;
    Reconfig r{m.machine};
    PutDefaults(r.Settings);
    const std::string first = r.Settings[e.entries[0]];
    // Esc and Down move on to line 3; the back key then returns to line 2.
    m.console.Type("{Esc}{Down}" + std::string(e.pageUpIsUp ? "{PgUp}" : "{Up}") + Replace("two") +
                   "{F10}");
    e.screen(r);
    EXPECT_EQ(m.console.KeysLeft(), 0u);
    EXPECT_EQ(r.Settings[e.entries[0]], first);
    EXPECT_EQ(r.Settings[e.entries[1]], "two");
    EXPECT_EQ(r.LastKey, lastkey::F10);
    EXPECT_EQ(r.Answer, e.answersLeavingKey ? std::string("\0D", 2) : "");
  }
}

TEST_F(TextSettingsTest, PageUpGoesOnWhereItIsNotUp) {
  // Footer line 1, PgUp: on to line 2.
  Run(PageFooterEditor, "{PgUp}" + Replace("second") + "{F1}");
  EXPECT_EQ(S(39), "second");
  EXPECT_TRUE(fm.speaker.tones.empty());
}

TEST_F(TextSettingsTest, CategoriesLayout) {
  // With an empty script the screen is drawn and stops in its first field.
  RunUntilDry(CategoryNamesEditor, "");
  auto& c = fm.console;
  EXPECT_EQ(c.Text(3, 25, 29), " RENAME ALL SALES CATEGORIES ");
  EXPECT_EQ(c.At(2, 24).ch, 201);
  EXPECT_EQ(c.At(6, 11).ch, 201);
  EXPECT_EQ(c.At(21, 68).ch, 188);
  // The label and its two blanks take 39 columns, so the value starts at 15 + 39 = 54.
  EXPECT_EQ(c.Text(8, 15, 50), "Enter New Name For Sales Category #1:  Sales Cat 1");
  EXPECT_EQ(c.Attr(8, 15), 7);
  // Two-digit numbers push the label one column right; the value still starts at 54.
  EXPECT_EQ(c.Text(19, 15, 51), "Enter New Name For Sales Category #12: SHIPPING----");
  EXPECT_EQ(c.Attr(9, 54), 15);
  // The first field is open: its text in yellow, the cursor after it.
  EXPECT_EQ(c.Attr(8, 54), 14);
  EXPECT_EQ(c.Cursor().row, 8);
  // "Sales Cat 1" fills eleven columns from 54, so the cursor stands at 65.
  EXPECT_EQ(c.Cursor().col, 65);
  EXPECT_EQ(c.Text(25, 1, 20), " F1 = Previous Menu ");
}

TEST_F(TextSettingsTest, CategoriesLongNamesAreCutToTheField) {
  S(3) = "ABCDEFGHIJKLMNOP";
  S(57) = "FREIGHT AND POSTAGE";
  RunUntilDry(CategoryNamesEditor, "");
  // The cut is made in the settings when the screen opens, before a key is read, and not just in
  // what is shown.
  EXPECT_EQ(S(3), "ABCDEFGHIJK");
  EXPECT_EQ(S(57), "FREIGHT AND");
  EXPECT_EQ(fm.console.Text(10, 54, 12), "ABCDEFGHIJK ");
}

TEST_F(TextSettingsTest, CategoriesPaddedByAnEarlierVisitShowOnlyTwelvesPadding) {
  S(4) = "Parts      ";
  S(57) = "SHIPPING   ";
  RunUntilDry(CategoryNamesEditor, "");
  auto& c = fm.console;
  EXPECT_EQ(c.Text(11, 54, 11), "Parts------");
  // Twelve's cell is one wider than the others, and its stored blanks count as text: three blanks,
  // then a single dash. In category 4 the blanks give way to dashes.
  EXPECT_EQ(c.Text(19, 54, 12), "SHIPPING   -");
  EXPECT_EQ(c.Attr(19, 62), 15);
}

TEST_F(TextSettingsTest, CategoriesLeftWithF10KeepEditsUnpadded) {
  Run(CategoryNamesEditor, Replace("A") + "{Enter}" + Replace("B") + "{Enter}" + Replace("C") +
                               "{Enter}" + Replace("D") + "{Enter}{F10}");
  EXPECT_EQ(S(1), "A");
  EXPECT_EQ(S(4), "D");
  EXPECT_EQ(S(5), "Sales Cat 5");
  // Padding belongs to finishing the last line. Leaving with F10 skips it, for edited and
  // untouched names alike.
  EXPECT_EQ(S(9), "Misc.");
  EXPECT_EQ(S(57), "SHIPPING");
  EXPECT_EQ(rc.LastKey, lastkey::F10);
}

TEST_F(TextSettingsTest, CategoriesFinishedArePaddedAndTwelveIsEntry57) {
  std::string script = Replace("Tools  ") + "{Enter}";  // trailing spaces typed
  for (int k = 2; k <= 11; ++k) script += "{Enter}";
  // Category 12, back to 11, then both edited.
  script += "{Up}" + Replace("Labour") + "{Enter}" + Replace("Freight") + "{Enter}";
  Run(CategoryNamesEditor, script);
  // The names are filled to eleven characters whatever blanks were typed: "Tools" and its two
  // blanks get four more.
  EXPECT_EQ(S(1), "Tools      ");
  EXPECT_EQ(S(9), "Misc.      ");
  EXPECT_EQ(S(11), "Labour     ");
  EXPECT_EQ(S(12), "3");  // the starting customer number is not a category
  EXPECT_EQ(S(57), "Freight    ");
  EXPECT_EQ(rc.LastKey, lastkey::Enter);
}

TEST_F(TextSettingsTest, TermsUpperCasedAndPaddedOnlyWhenFinished) {
  // The escape ends before the l, which is not a hex digit, so \x84 is one character.
  const std::string typed = Replace("net 60 \x84lt") + "{Enter}";  // CP437 a-umlaut stays
  Run(TermsEditor, typed + "{Enter}{F1}");
  EXPECT_EQ(S(18), "net 60 \x84lt");
  EXPECT_EQ(S(19), "PAID - CHECK");

  FakeMachine m;
  Reconfig r{m.machine};
  PutDefaults(r.Settings);
  std::string script = typed;
  for (int i = 2; i <= 10; ++i) script += "{Enter}";
  m.console.Type(script);
  TermsEditor(r);
  EXPECT_EQ(m.console.KeysLeft(), 0u);
  // Ten characters and fifteen blanks make 25. ASCII letters are raised to capitals, the CP437
  // letter is not.
  EXPECT_EQ(r.Settings[18], "NET 60 \x84LT" + std::string(15, ' '));
  EXPECT_EQ(r.Settings[27], "SPECIAL PRE-ARRANGEMENT  ");
  for (int k = 18; k <= 27; ++k) EXPECT_EQ(r.Settings[k].size(), 25u) << k;
}

TEST_F(TextSettingsTest, TermsLayout) {
  S(20) = "PAID - CREDIT CARD   ";
  RunUntilDry(TermsEditor, "");
  auto& c = fm.console;
  EXPECT_EQ(c.Text(3, 24, 31), " CHANGE THE TERMS & CONDITIONS ");
  EXPECT_EQ(c.At(7, 7).ch, 201);
  EXPECT_EQ(c.Text(17, 11, 34), "Enter New Terms For Selection #10:");
  EXPECT_EQ(c.Attr(17, 11), 7);
  EXPECT_EQ(c.Text(10, 46, 19), "PAID - CREDIT CARD ");
  // Padding left by a finished visit is trimmed from the entry again as the screen opens, so the
  // field holds just the text.
  EXPECT_EQ(S(20), "PAID - CREDIT CARD");
  EXPECT_EQ(c.Attr(10, 46), 15);
}

TEST_F(TextSettingsTest, HeaderLineShowsFillWhileEditedAndGreyDashesAfter) {
  RunUntilDry(PageHeaderEditor, Replace("Acme"));
  auto& c = fm.console;
  EXPECT_EQ(c.Text(8, 2, 6), "Acme--");
  EXPECT_EQ(c.Attr(8, 2), 14);
  EXPECT_EQ(c.Attr(8, 79), 14);
  EXPECT_EQ(c.At(8, 79).ch, '-');

  FakeMachine m;
  Reconfig r{m.machine};
  PutDefaults(r.Settings);
  m.console.Type(Replace("Acme") + "{Enter}");
  EXPECT_THROW(PageHeaderEditor(r), KeysExhausted);
  EXPECT_EQ(r.Settings[32], "Acme");
  // The frame character is a literal of its own because the A of "Acme" is a hex digit and would
  // be taken into the escape.
  EXPECT_EQ(m.console.Text(8, 1, 8),
            "\xba"
            "Acme---");
  EXPECT_EQ(m.console.Attr(8, 2), 15);
  // The text takes columns 2 to 5, so 6 is the first dash; the fill turns grey once the line is
  // closed.
  EXPECT_EQ(m.console.Attr(8, 6), 7);
  EXPECT_EQ(m.console.Attr(8, 79), 7);
  EXPECT_EQ(m.console.At(8, 80).ch, 186);
}

TEST_F(TextSettingsTest, HeaderLayoutAndLinesStoredAsTyped) {
  RunUntilDry(PageHeaderEditor, "");
  auto& c = fm.console;
  EXPECT_EQ(c.Text(3, 18, 44), "HEADER DATA - YOUR NAME, ADDRESS & TELEPHONE");
  EXPECT_EQ(c.Text(17, 10, 59), "(All Above Entries Will Be Auto-Centered On ALL Print Outs)");
  EXPECT_EQ(c.Attr(17, 10), 23);
  EXPECT_EQ(c.Text(20, 12, 57), "   CHANGE or DELETE ABOVE TEXT - REPLACE WITH YOUR OWN   ");
  EXPECT_EQ(c.At(19, 9).ch, 201);
  EXPECT_EQ(c.Attr(19, 9), 79);
  EXPECT_EQ(c.At(6, 80).ch, 187);
  EXPECT_EQ(c.Text(9, 2, 34), "To Insert Your Own Personal Data--");

  std::string script = Replace("  Acme Tools  ");
  for (int i = 0; i < 6; ++i) script += "{Enter}";
  Run(PageHeaderEditor, script);
  // Blanks at both ends are kept: this editor neither trims nor pads.
  EXPECT_EQ(S(32), "  Acme Tools  ");
  EXPECT_EQ(S(37), "Menu Appears, Select 'Page Header Information'.");
}

TEST_F(TextSettingsTest, FooterLayoutAndEdit) {
  S(43) = std::string(70, 'x');
  RunUntilDry(PageFooterEditor, "");
  auto& c = fm.console;
  EXPECT_EQ(c.Text(3, 17, 46), "FOOTER DATA - MOTTOS, THANK YOU MESSAGES, ETC.");
  EXPECT_EQ(c.Text(8, 3, 8), "Line #1:");
  EXPECT_EQ(c.Attr(13, 3), 14);
  EXPECT_EQ(c.At(6, 79).ch, 187);
  // 32 characters of text and 34 dashes fill the field of 66, columns 12 to 77; the blank behind
  // it belongs to the box.
  EXPECT_EQ(c.Text(9, 12, 67), "To Insert Your Own Personal Data" + std::string(34, '-') + " ");
  EXPECT_EQ(c.Attr(9, 77), 15);
  // Of the 70 characters 66 fit, and the frame at column 79 is not overwritten.
  EXPECT_EQ(c.Text(13, 12, 68), std::string(66, 'x') + " \xba");

  std::string script = Replace("Thank you!");
  for (int i = 0; i < 6; ++i) script += "{Enter}";
  Run(PageFooterEditor, script);
  EXPECT_EQ(S(38), "Thank you!");
  EXPECT_EQ(S(43), std::string(66, 'x'));  // the editor keeps what fits
  // Once a line is closed the footer shows blanks where the header keeps its dashes.
  EXPECT_EQ(fm.console.Text(8, 12, 12), "Thank you!  ");
}

// The main menu opens each screen; F10 inside one only returns to the menu, and the
// edit reaches ZMR.CNF at the next launch.
TEST(MenuSelections, OpenTheirScreensAndF10OnlyLeavesThem) {
  struct Case {
    const char* selection;
    std::string keys;
    int entry;
    const char* saved;
  };
  // "cod" is saved in small letters because F10 leaves the terms before they are finished. In
  // selection 10 the Enter passes the first field, so 500 goes into the second.
  const Case cases[] = {
      {"7", Replace("Bye") + "{F10}", 38, "Bye"},
      {"8", Replace("Acme") + "{F10}", 32, "Acme"},
      {"10", "{Enter}" + Replace("500") + "{F10}", 13, "500"},
      {"11", Replace("Tools") + "{F10}", 1, "Tools"},
      {"13", Replace("cod") + "{F10}", 18, "cod"},
      {"15", "CCYQ", 68, "KILL CUSTOMERS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    // The program uses ZMR.CNF by its bare name, so each case needs an empty directory of its own.
    test::TempDir dir;
    FakeMachine m;
    m.launcher.present = {"ZMR.EXE"};
    // The last F10 is the one pressed at the main menu, which saves and launches. If a screen's
    // own F10 did that, this one would be left over.
    m.console.Type(std::string(c.selection) + "{Enter}" + c.keys + "{F10}");
    RunReconfig(m.machine);
    EXPECT_EQ(m.console.KeysLeft(), 0u);
    EXPECT_EQ(m.launcher.started, std::vector<std::string>{"ZMR.EXE"});
    const std::string cnf = test::ReadFileBytes("ZMR.CNF");
    SettingsTable saved;
    // The file is read back through the program's own reader, so the test depends on entry numbers
    // and not on the layout of the text.
    ReadSettingsText(cnf, saved);
    EXPECT_EQ(saved[c.entry], c.saved);
  }
}

}  // namespace
}  // namespace karv
