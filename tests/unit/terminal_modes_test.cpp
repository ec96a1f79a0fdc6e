// The one list of what the programs change in a terminal: the bytes sent when it is
// taken and on every way out, and the cursor style read from the terminal's answer.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "platform/terminal/modes.h"

namespace karv::term {
namespace {

const TermKind kXterm{}, kLinux{true};

TEST(TerminalModes, TakeAndGiveBackBytes) {
  EXPECT_EQ(TakeBytes(kXterm),
            "\x1b[?1049h\x1b[?1036s\x1b[?1036h\x1b[?7l\x1b[?2004h\x1b]12;#ffffff\x1b\\");
  EXPECT_EQ(GiveBackBytes(kXterm, 2),
            "\x1b[0m\x1b[?25h\x1b[2 q\x1b]112\x1b\\\x1b[?2004l\x1b[?7h\x1b[?1036r"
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
    if (take.find("\x1b]12;") != std::string::npos)
      EXPECT_NE(back.find("\x1b]112"), std::string::npos) << "cursor colour kept";
  }
}

TEST(TerminalModes, GiveBackOrder) {
  const std::string back = GiveBackBytes(kXterm, kUnknownCursorStyle);
  // The colours go back before the clear (else a screen without an alternate screen is
  // left blue), and the clear comes before the alternate screen is left.
  EXPECT_LT(back.find("\x1b[0m"), back.find("\x1b[2J"));
  EXPECT_LT(back.find("\x1b[2J"), back.find("\x1b[?1049l"));
  EXPECT_NE(back.find("\x1b[0 q"), std::string::npos) << "an unknown style: the default";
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

}  // namespace
}  // namespace karv::term
