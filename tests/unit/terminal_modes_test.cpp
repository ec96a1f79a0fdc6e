// The one list of what the programs change in a terminal: the bytes sent when it is
// taken and on every way out, and the cursor style read from the terminal's answer.
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <regex>
#include <string>

#include "platform/terminal/modes.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal/terminal_note.h"
#include "tests/support/scoped_env.h"

namespace karv::term {
namespace {

const TermKind kXterm{}, kLinux{true};

TEST(TerminalModes, TakeAndGiveBackBytes) {
  EXPECT_EQ(TakeBytes(kXterm),
            "\x1b[?1049h\x1b[?1036s\x1b[?1036h\x1b[?7l\x1b[?2004h\x1b]12;#ffffff\a");
  EXPECT_EQ(GiveBackBytes(kXterm, 2),
            "\x1b[0m\x1b[?25h\x1b[2 q\x1b]112\a\x1b[?2004l\x1b[?7h\x1b[?1036r"
            "\x1b[H\x1b[2J\x1b[?1049l");
  EXPECT_EQ(TakeBytes(kLinux), "\x1b[?7l");
  EXPECT_EQ(GiveBackBytes(kLinux, 2),
            "\x1b[0m\x1b[?25h\x1b[?0c\x1b[10]\x1b[11]\x1b[?7h\x1b[H\x1b[2J");
}

TEST(TerminalModes, EveryModeTakenIsGivenBack) {
  for (TermKind kind : {kXterm, kLinux}) {
    const std::string take = TakeBytes(kind), back = GiveBackBytes(kind, kUnknownCursorStyle);
    const std::regex mode("\x1b\\[\\?([0-9]+)h");
    for (std::sregex_iterator it(take.begin(), take.end(), mode), end; it != end; ++it) {
      const std::string n = (*it)[1];
      EXPECT_TRUE(back.find("\x1b[?" + n + "l") != std::string::npos ||
                  back.find("\x1b[?" + n + "r") != std::string::npos)
          << "mode " << n << " is set and never given back";
    }
    if (take.find("\x1b]12;") != std::string::npos) {
      EXPECT_NE(back.find("\x1b]112"), std::string::npos) << "cursor colour kept";
    }
  }
}

TEST(TerminalModes, TheLineDrawingSetIsLeftWhereItIsUsed) {
  const GlyphSet ascii = NarrowGlyphs("ANSI_X3.4-1968");
  TermKind narrow;
  narrow.narrow = &ascii;
  EXPECT_NE(GiveBackBytes(narrow, 2).find("\x1b(B"), std::string::npos);
  EXPECT_EQ(GiveBackBytes(kXterm, 2).find("\x1b(B"), std::string::npos);
}

// Terminals that cannot place the cursor are refused; those without colours get
// video attributes.
TEST(TerminalKinds, RefusedAndMonochromeTerminals) {
  struct Case {
    const char* term;
    bool refused, mono;
  };
  const Case cases[] = {
      {"", true, false},          {"dumb", true, false},          {"unknown", true, false},
      {"emacs", true, false},     {"xterm", false, false},        {"xterm-256color", false, false},
      {"linux", false, false},    {"screen", false, false},       {"vt100", false, true},
      {"vt102", false, true},     {"vt220", false, true},         {"vt420", false, true},
      {"vt525", false, false},    {"xterm-mono", false, true},    {"linux-m", false, true},
      {"dumb-ish", false, false}, {"rxvt-unicode", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!TerminalRefusal(c.term).empty(), c.refused) << c.term;
    EXPECT_EQ(TerminalKind(c.term).mono, c.mono) << c.term;
  }
  EXPECT_EQ(TerminalRefusal("dumb"),
            "TERM=dumb cannot place the cursor; start the suite in a full-screen terminal such "
            "as xterm or the Linux console");
  EXPECT_TRUE(TerminalKind("linux-m").linuxConsole);
}

// The locale's character set, the program's own locale left alone; a locale this
// computer lacks by the set its name says.
TEST(TerminalKinds, TheLocalesCharacterSet) {
  struct Case {
    const char* lcAll;
    const char* lang;
    const char* codeset;
  };
  const Case cases[] = {
      {"C", "", "ANSI_X3.4-1968"},
      {"C.UTF-8", "", "UTF-8"},
      {"", "C.UTF-8", "UTF-8"},
      {"", "", "ANSI_X3.4-1968"},
      {"xx_NOWHERE.ISO-8859-15@euro", "", "ISO-8859-15"},
      {"xx_NOWHERE.UTF-8", "", "UTF-8"},
  };
  for (const Case& c : cases) {
    test::ScopedEnv env({{"LC_ALL", c.lcAll}, {"LC_CTYPE", ""}, {"LANG", c.lang}});
    EXPECT_EQ(LocaleCodeset(), c.codeset) << c.lcAll << " / " << c.lang;
  }
  EXPECT_STREQ(setlocale(LC_CTYPE, nullptr), "C");
}

TEST(TerminalModes, GiveBackOrder) {
  const std::string back = GiveBackBytes(kXterm, kUnknownCursorStyle);
  // The colours go back before the clear (else a screen without an alternate screen is
  // left blue), and the clear comes before the alternate screen is left.
  EXPECT_LT(back.find("\x1b[0m"), back.find("\x1b[2J"));
  EXPECT_LT(back.find("\x1b[2J"), back.find("\x1b[?1049l"));
  EXPECT_NE(back.find("\x1b[0 q"), std::string::npos) << "an unknown style: the default";
}

// rxvt-unicode says neither its cursor style nor its colour and cannot reset a cursor
// colour: its default style (a steady block; its 0 blinks) and its foreground colour,
// as COLORFGBG names it, go back instead; an unnamed foreground leaves the cursor
// colour alone.
TEST(TerminalModes, RxvtGetsItsOwnDefaultsBack) {
  struct Case {
    const char* term;
    const char* colours;
    int style;
    const char* colourTaken;  // nullptr: none
    const char* colourBack;
    const char* styleBack;
  };
  const Case cases[] = {
      {"rxvt-unicode-256color", "0;default;15", kUnknownCursorStyle, "\x1b]12;#ffffff\a",
       "\x1b]12;0\a", "\x1b[2 q"},
      {"rxvt-unicode", "15;0", 4, "\x1b]12;#ffffff\a", "\x1b]12;15\a", "\x1b[4 q"},
      {"rxvt-unicode", "default;default", kUnknownCursorStyle, nullptr, nullptr, "\x1b[2 q"},
      {"rxvt-unicode", "", kUnknownCursorStyle, nullptr, nullptr, "\x1b[2 q"},
      {"rxvt-unicode", "99;0", kUnknownCursorStyle, nullptr, nullptr, "\x1b[2 q"},
      {"xterm-256color", "0;15", kUnknownCursorStyle, "\x1b]12;#ffffff\a", "\x1b]112\a",
       "\x1b[0 q"},
  };
  for (const Case& c : cases) {
    const TermKind kind = TerminalKind(c.term, c.colours);
    const std::string take = TakeBytes(kind), back = GiveBackBytes(kind, c.style);
    SCOPED_TRACE(std::string(c.term) + " " + c.colours);
    if (c.colourTaken) {
      EXPECT_NE(take.find(c.colourTaken), std::string::npos);
      EXPECT_NE(back.find(c.colourBack), std::string::npos);
    } else {
      EXPECT_EQ(take.find("\x1b]12;"), std::string::npos) << "a colour that cannot go back";
      EXPECT_EQ(back.find("\x1b]1"), std::string::npos);
    }
    EXPECT_NE(back.find(c.styleBack), std::string::npos);
  }
}

TEST(TerminalModes, CursorStyleFromTheAnswer) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"\x1bP1$r2 q\x1b\\", 2},
      {"\x1bP0$r4 q\x1b\\", 4},  // the other spelling of "valid"
      {"\x1bP1$r q\x1b\\", 0},
      {"\x1bP1$r6 q\x1b\\", 6},
      {"\x1bP0$r\x1b\\", std::nullopt},  // the terminal does not know the setting
      {"\x1bP1$r7 q\x1b\\", std::nullopt},
      {"\x1bP1$r12 q\x1b\\", std::nullopt},
      {"\x1bP1$r0;1m\x1b\\", std::nullopt},  // another setting
      {"\x1b[?62;22c", std::nullopt},
  };
  for (const auto& [reply, style] : cases) EXPECT_EQ(CursorStyleOf(reply), style) << reply + 1;
  EXPECT_EQ(KindOfReply("\x1bP1$r2 q\x1b\\"), ReplyKind::CursorStyle);
  EXPECT_EQ(KindOfReply("\x1bP0$r\x1b\\"), ReplyKind::CursorStyle);
  EXPECT_EQ(KindOfReply("\x1b[?62;22c"), ReplyKind::DeviceAttributes);
  EXPECT_EQ(KindOfReply("\x1bP1+r544e\x1b\\"), ReplyKind::Other);
}

// The note one program of the suite leaves the next with the terminal.
TEST(TerminalNote, ReadsBackWhatWasWrittenAndRefusesAnythingElse) {
  TerminalNote note;
  note.tty = 0x8803;
  cfmakeraw(&note.saved);
  note.saved.c_lflag |= ECHO | ICANON;
  note.saved.c_cc[VINTR] = 3;
  cfsetispeed(&note.saved, B38400);
  cfsetospeed(&note.saved, B38400);
  note.cursorStyle = 2;
  note.rows = 30;
  note.cols = 100;
  ScreenCells frame{};
  frame[0] = Cell{0xC9, 63};
  frame[1999] = Cell{0xFF, 0x8F};
  for (std::optional<ScreenCells> f : {std::optional<ScreenCells>{}, std::optional(frame)}) {
    note.frame = f;
    std::optional<TerminalNote> back = ReadNote(WriteNote(note));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->tty, note.tty);
    EXPECT_EQ(back->cursorStyle, 2);
    EXPECT_EQ(back->saved.c_iflag, note.saved.c_iflag);
    EXPECT_EQ(back->saved.c_lflag, note.saved.c_lflag);
    EXPECT_EQ(back->saved.c_cflag, note.saved.c_cflag);
    EXPECT_EQ(back->saved.c_oflag, note.saved.c_oflag);
    EXPECT_EQ(cfgetospeed(&back->saved), B38400);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back->saved.c_cc), NCCS),
              std::string(reinterpret_cast<const char*>(note.saved.c_cc), NCCS));
    EXPECT_EQ(back->rows, 30);
    EXPECT_EQ(back->cols, 100);
    EXPECT_EQ(back->frame, f);
  }
  note.cursorStyle = kUnknownCursorStyle;
  note.frame.reset();
  EXPECT_EQ(ReadNote(WriteNote(note))->cursorStyle, kUnknownCursorStyle);

  const std::string good = WriteNote(note);
  for (const std::string& bad :
       {std::string(), std::string("1"), "2" + good.substr(1), good + ":0",
        good.substr(0, good.size() - 2), good.substr(0, good.rfind(':')) + ":c9",
        good.substr(0, good.rfind(':')) + ":zz3f" + std::string(7996, '0'),
        "1:8803:9" + good.substr(good.find(':', 7))})
    EXPECT_FALSE(ReadNote(bad).has_value()) << bad;
}

}  // namespace
}  // namespace karv::term
