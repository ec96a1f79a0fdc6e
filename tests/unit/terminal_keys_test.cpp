#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/terminal/key_decoder.h"

namespace karv::term {
namespace {

using Keys = std::vector<Decoded>;

std::string Escaped(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    auto c = static_cast<uint8_t>(ch);
    if (c == 0x1B) {
      out += "ESC ";
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X ", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
      out += ' ';
    }
  }
  return out;
}

// All keys of the bytes, fed at once, the Esc wait then over.
Keys DecodeAll(std::string_view bytes, Mods hint = {}) {
  KeyDecoder d;
  d.Feed(bytes);
  Keys keys;
  while (auto k = d.Next(hint)) keys.push_back(*k);
  while (auto k = d.Expire(hint)) keys.push_back(*k);
  return keys;
}

// The same bytes arriving one at a time, each decoded as soon as it comes.
Keys DecodeByteByByte(std::string_view bytes) {
  KeyDecoder d;
  Keys keys;
  for (char c : bytes) {
    d.Feed(std::string_view(&c, 1));
    while (auto k = d.Next()) keys.push_back(*k);
  }
  while (auto k = d.Expire()) keys.push_back(*k);
  return keys;
}

constexpr KeyPress Ext(uint8_t scan) {
  return KeyPress{0, scan};
}
constexpr KeyPress kEsc{27, scan::Esc};
const Decoded kRefused{Decoded::Unmappable};
Decoded Reply(std::string bytes) {
  Decoded d(Decoded::Reply);
  d.reply = std::move(bytes);
  return d;
}
Decoded Pasted(std::string text, bool lost = false) {
  Decoded d(Decoded::Pasted);
  d.paste = Paste{std::move(text), lost};
  return d;
}

struct Case {
  const char* bytes;
  Keys keys;
};

// clang-format off
const Case kSequences[] = {
    // Function keys: xterm (SS3 and CSI ~), VT220/tmux/screen, rxvt, Linux console.
    {"\x1bOP", {Ext(scan::F1)}},    {"\x1b[11~", {Ext(scan::F1)}}, {"\x1b[[A", {Ext(scan::F1)}},
    {"\x1bOQ", {Ext(scan::F2)}},    {"\x1b[12~", {Ext(scan::F2)}}, {"\x1b[[B", {Ext(scan::F2)}},
    {"\x1bOR", {Ext(scan::F3)}},    {"\x1b[13~", {Ext(scan::F3)}}, {"\x1b[[C", {Ext(scan::F3)}},
    {"\x1bOS", {Ext(scan::F4)}},    {"\x1b[14~", {Ext(scan::F4)}}, {"\x1b[[D", {Ext(scan::F4)}},
    {"\x1b[15~", {Ext(scan::F5)}},  {"\x1b[[E", {Ext(scan::F5)}},
    {"\x1b[17~", {Ext(scan::F6)}},  {"\x1b[18~", {Ext(scan::F7)}}, {"\x1b[19~", {Ext(scan::F8)}},
    {"\x1b[20~", {Ext(scan::F9)}},  {"\x1b[21~", {Ext(scan::F10)}},
    {"\x1b[23~", {Ext(133)}},       {"\x1b[24~", {Ext(134)}},      // F11, F12
    // Cursor keys in normal and application mode.
    {"\x1b[A", {Ext(scan::Up)}},    {"\x1bOA", {Ext(scan::Up)}},
    {"\x1b[B", {Ext(scan::Down)}},  {"\x1bOB", {Ext(scan::Down)}},
    {"\x1b[C", {Ext(scan::Right)}}, {"\x1bOC", {Ext(scan::Right)}},
    {"\x1b[D", {Ext(scan::Left)}},  {"\x1bOD", {Ext(scan::Left)}},
    {"\x1b[1~", {Ext(scan::Home)}}, {"\x1b[H", {Ext(scan::Home)}}, {"\x1bOH", {Ext(scan::Home)}},
    {"\x1b[7~", {Ext(scan::Home)}},
    {"\x1b[4~", {Ext(scan::End)}},  {"\x1b[F", {Ext(scan::End)}},  {"\x1bOF", {Ext(scan::End)}},
    {"\x1b[8~", {Ext(scan::End)}},
    {"\x1b[5~", {Ext(scan::PgUp)}}, {"\x1b[6~", {Ext(scan::PgDn)}},
    {"\x1b[2~", {Ext(scan::Ins)}},  {"\x1b[3~", {Ext(scan::Del)}},
    // Ctrl with the cursor keys: xterm, rxvt, old xterm.
    {"\x1b[1;5D", {Ext(scan::CtrlLeft)}},  {"\x1bOd", {Ext(scan::CtrlLeft)}},
    {"\x1bO5D", {Ext(scan::CtrlLeft)}},    {"\x1b[5D", {Ext(scan::CtrlLeft)}},
    {"\x1b[1;5C", {Ext(scan::CtrlRight)}}, {"\x1bOc", {Ext(scan::CtrlRight)}},
    {"\x1b[1;5F", {Ext(scan::CtrlEnd)}},   {"\x1b[8^", {Ext(scan::CtrlEnd)}},
    {"\x1b[4;5~", {Ext(scan::CtrlEnd)}},   {"\x1b[4^", {Ext(scan::CtrlEnd)}},
    {"\x1b[5;5~", {Ext(scan::CtrlPgUp)}},  {"\x1b[5^", {Ext(scan::CtrlPgUp)}},
    {"\x1b[6;5~", {Ext(scan::CtrlPgDn)}},  {"\x1b[6^", {Ext(scan::CtrlPgDn)}},
    {"\x1b[1;5H", {Ext(scan::CtrlHome)}},  {"\x1b[7^", {Ext(scan::CtrlHome)}},
    // Shift (;2 and rxvt's $ and lower-case arrows), Alt (;3 and ESC before a sequence).
    {"\x1b[Z", {Ext(scan::Tab)}},
    {"\x1b[1;2P", {Ext(84)}},  {"\x1b[21;2~", {Ext(93)}}, {"\x1b[25~", {Ext(86)}},
    {"\x1b[34~", {Ext(93)}},   {"\x1b[1;2A", {Ext(scan::Up)}}, {"\x1b[a", {Ext(scan::Up)}},
    {"\x1b[2$", {Ext(scan::Ins)}},
    {"\x1b[1;3P", {Ext(104)}}, {"\x1b[1;3A", {Ext(152)}}, {"\x1b\x1b[A", {Ext(152)}},
    {"\x1b\x1bOP", {Ext(104)}}, {"\x1b[3;3~", {Ext(163)}},
    {"\x1b[1;5P", {Ext(94)}},  {"\x1b[15;5~", {Ext(98)}}, {"\x1b[1;6D", {Ext(scan::CtrlLeft)}},
    {"\x1b[1;9C", {Ext(157)}},  // Meta counts as Alt
    // Alt + letter, digit and the keys before Esc.
    {"\x1bi", {Ext(scan::AltI)}}, {"\x1bI", {Ext(scan::AltI)}}, {"\x1b" "d", {Ext(scan::AltD)}},
    {"\x1bx", {Ext(45)}},  {"\x1b" "1", {Ext(120)}}, {"\x1b" "0", {Ext(129)}},
    {"\x1b\x7f", {Ext(14)}}, {"\x1bO", {Ext(24)}},  // Alt+Backspace, Alt+Shift+O
    // Keypad in application mode.
    {"\x1bOM", {KeyPress{13, scan::Enter}}}, {"\x1bOp", {CharKey('0')}}, {"\x1bOk", {CharKey('+')}},
    // Esc alone, twice, and before bytes that start no sequence.
    {"\x1b", {kEsc}},  {"\x1b\x1b", {kEsc, kEsc}},
    {"\x1b,", {kEsc, CharKey(',')}}, {"\x1b\x1b" "a", {kEsc, Ext(30)}},
    {"\x1b[", {kEsc, CharKey('[')}},
    // Unknown and unwanted sequences vanish whole; the typing around them stays.
    {"a\x1b[99~b", {CharKey('a'), CharKey('b')}},
    {"\x1b[201~x", {CharKey('x')}},        // a paste's end mark without its start
    {"\x1b[?1;2c", {Reply("\x1b[?1;2c")}},  // device attributes: the backend's, not a key
    {"\x1b[<0;10;5M", {}},                  // SGR mouse report
    {"\x1b[I\x1b[O", {}},                   // focus in and out
    {"\x1b[E\x1bOE\x1b[G", {}},             // keypad 5
    {"\x1b[2 q", {}},                       // intermediates: a reply, not a key
    {"\x1b[[Z", {}},
    {"\x1bOz", {}},
    {"\x1b[1;", {}},                        // cut off at the end
    {"\x1b[1;\x1b[A", {Ext(scan::Up)}},     // broken off by the next sequence
    // Typed text: ASCII, and UTF-8 through the CP437 table.
    {"aZ9 ", {CharKey('a'), CharKey('Z'), CharKey('9'), CharKey(' ')}},
    {"\xC2\xA3", {CharKey(156)}},           // £
    {"\xC3\xA9\xC3\xBC", {CharKey(130), CharKey(129)}},  // é ü
    {"\xE2\x95\x90", {CharKey(205)}},       // ═
    {"\xC2\xA0", {CharKey(255)}},           // no-break space
    {"\xE2\x82\xAC" "x", {kRefused, CharKey('x')}},  // € is not in the code page
    {"\xE2\x98\xBA", {kRefused}},           // ☺ is code 1: not typed as Ctrl+A
    {"\xE4\xB8\xAD", {kRefused}},           // 中
    {"\xE2\x82\xAC" "\xC3\xA9" "\xE2\x82\xAC", {kRefused, CharKey(130), kRefused}},
    {"\xC3", {}},                           // cut off
    {"\xC3" "a", {CharKey('a')}},           // broken off
    {"\x80\xBF\xFF\xC0\x80", {}},           // stray and invalid bytes
    {"\xE0\x80\xAF", {}},                   // overlong
};
// clang-format on

TEST(KeyDecoder, SequencesOfEveryTerminalKind) {
  for (const Case& c : kSequences) {
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << "bytes: " << Escaped(c.bytes);
  }
}

TEST(KeyDecoder, BytesArrivingOneByOneGiveTheSameKeys) {
  for (const Case& c : kSequences) {
    EXPECT_EQ(DecodeByteByByte(c.bytes), c.keys) << "bytes: " << Escaped(c.bytes);
  }
}

TEST(KeyDecoder, RefusedCharactersTogetherAreOneRefusal) {
  // A thumbs-up with a skin tone is two characters, both outside the code page.
  EXPECT_EQ(DecodeAll("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"), Keys{kRefused});
  EXPECT_EQ(DecodeAll("\xE4\xB8\xAD\xE6\x96\x87x"), (Keys{kRefused, CharKey('x')}));  // 中文x
}

// Replies to the backend's questions never reach a screen as keys, whole or in pieces,
// and the typing around them stays.
TEST(KeyDecoder, RepliesAreTakenWholeAndTypingAroundThemStays) {
  const std::string style = "\x1bP1$r2 q\x1b\\";
  const Case cases[] = {
      {"\x1bP1$r2 q\x1b\\", {Reply(style)}},
      {"\x1bP0$r\x1b\\", {Reply("\x1bP0$r\x1b\\")}},  // not a setting the terminal knows
      {"a\x1bP1$r2 q\x1b\\b", {CharKey('a'), Reply(style), CharKey('b')}},
      {"\x1bP1$r2 q\x1b\\\x1b[?62;22c", {Reply(style), Reply("\x1b[?62;22c")}},
      {"\x1bP1$r\x1b[A", {Ext(scan::Up)}},  // broken off: the rest is a key again
      {"\x1bP1$r2 q", {}},                  // cut off at the end: dropped, never typed
      {"\x1bP", {Ext(25)}},                 // Alt+Shift+P alone
      {"\x1bPx", {Ext(25), CharKey('x')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << "bytes: " << Escaped(c.bytes);
    EXPECT_EQ(DecodeByteByByte(c.bytes), c.keys) << "one by one: " << Escaped(c.bytes);
  }
  // A reply of unbounded length is garbage: dropped, and typing goes on after it.
  EXPECT_EQ(DecodeAll("\x1bP1" + std::string(300, 'z') + "x"), Keys{});
}

TEST(KeyDecoder, PasteComesAsOneTextNeverAsKeys) {
  const Case cases[] = {
      {"\x1b[200~hello\x1b[201~", {Pasted("hello")}},
      // Line breaks of every kind inside become blanks; those at the end go.
      {"\x1b[200~one\r\ntwo\rthree\nfour\r\n\r\n\x1b[201~", {Pasted("one two three four")}},
      {"\x1b[200~a\tb\x1b[201~", {Pasted("a b")}},
      {"x\x1b[200~p\x1b[201~y", {CharKey('x'), Pasted("p"), CharKey('y')}},
      // Keys inside a paste are text: Enter, Esc and F10 do nothing there.
      {"\x1b[200~\r\x1b\x1b[21~\x1b[201~", {Pasted(" [21~", true)}},
      {"\x1b[200~\xC2\xA3\xE2\x82\xAC\xC3\xA9\x1b[201~", {Pasted("\x9C\x82", true)}},  // £€é
      {"\x1b[200~a\x01"
       "b\x7f\x1b[201~",
       {Pasted("ab", true)}},
      {"\x1b[200~\x1b[201~", {Pasted("")}},
      {"\x1b[200~[201~\x1b[20\x1b[201~", {Pasted("[201~[20", true)}},  // marks' pieces
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << "bytes: " << Escaped(c.bytes);
    EXPECT_EQ(DecodeByteByByte(c.bytes), c.keys) << "one by one: " << Escaped(c.bytes);
  }
}

TEST(KeyDecoder, LongPasteIsKeptOnlyInPartAndEndsAtItsMark) {
  KeyDecoder d;
  d.Feed("\x1b[200~");
  const std::string line = std::string(99, 'w') + "\n";
  for (int i = 0; i < 1000; ++i) {  // 100 KB in pieces
    d.Feed(line);
    EXPECT_FALSE(d.Next().has_value());
  }
  d.Feed("\x1b[201~z");
  auto paste = d.Next();
  ASSERT_TRUE(paste.has_value());
  ASSERT_EQ(paste->kind, Decoded::Pasted);
  EXPECT_TRUE(paste->paste.lost);
  EXPECT_EQ(paste->paste.text.substr(0, 101), std::string(99, 'w') + " w");
  EXPECT_LE(paste->paste.text.size(), kMaxPasteBytes);
  EXPECT_EQ(d.Next(), CharKey('z'));
}

TEST(KeyDecoder, PasteWithoutItsEndMarkWaitsUntilEnded) {
  KeyDecoder d;
  d.Feed("\x1b[200~abc\x1b[20");
  EXPECT_FALSE(d.Next().has_value());
  EXPECT_FALSE(d.Expire().has_value()) << "the Esc wait does not end a paste";
  EXPECT_TRUE(d.Pasting());
  EXPECT_EQ(d.EndPaste(), Pasted("abc[20", true));
  EXPECT_FALSE(d.Waiting());
  d.Feed("q");
  EXPECT_EQ(d.Next(), CharKey('q'));
}

TEST(KeyDecoder, ControlBytes) {
  // Ctrl+letter as the fake keyboard scripts it, except the letters that share a byte
  // with Backspace (H), Tab (I) and Enter (M).
  for (uint8_t n = 1; n <= 26; ++n) {
    if (n == 8 || n == 9 || n == 13) continue;
    char byte = static_cast<char>(n);
    EXPECT_EQ(DecodeAll(std::string_view(&byte, 1)), Keys{CharKey(n)})
        << "Ctrl+" << char('A' + n - 1);
  }
  const Case cases[] = {
      {"\x7f", {KeyPress{8, scan::Backspace}}},
      {"\x08", {KeyPress{8, scan::Backspace}}},
      {"\t", {KeyPress{9, scan::Tab}}},
      {"\r", {KeyPress{13, scan::Enter}}},
      {"\n", {KeyPress{10, 36}}},
      {"\x1c\x1d\x1e\x1f", {KeyPress{28, 43}, KeyPress{29, 27}, KeyPress{30, 7}, KeyPress{31, 12}}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.keys) << Escaped(c.bytes);
  EXPECT_EQ(DecodeAll(std::string_view("\0a", 2)), Keys{CharKey('a')});  // Ctrl+Space dropped
}

TEST(KeyDecoder, LoneEscWaitsForTheRestOfASequence) {
  KeyDecoder d;
  d.Feed("\x1b");
  EXPECT_FALSE(d.Next().has_value());
  EXPECT_TRUE(d.Waiting());
  d.Feed("[1;5");
  EXPECT_FALSE(d.Next().has_value());
  d.Feed("D\x1b");
  EXPECT_EQ(d.Next(), Ext(scan::CtrlLeft));
  EXPECT_FALSE(d.Next().has_value());
  EXPECT_EQ(d.Expire(), kEsc);
  EXPECT_FALSE(d.Waiting());
  EXPECT_FALSE(d.Expire().has_value());
}

TEST(KeyDecoder, GarbageWithoutAnEndIsDroppedNotKeptForever) {
  KeyDecoder d;
  d.Feed("\x1b[" + std::string(100, '1'));
  EXPECT_FALSE(d.Next().has_value());
  d.Feed("x");
  EXPECT_EQ(d.Next(), CharKey('x'));
  EXPECT_FALSE(d.Waiting());
}

TEST(KeyDecoder, ConsoleKeyboardStateSuppliesMissingModifiers) {
  const Mods ctrl{false, true, false}, shift{true, false, false};
  struct HintCase {
    const char* bytes;
    Mods hint;
    Keys keys;
  };
  const HintCase cases[] = {
      {"\x1b[D", ctrl, {Ext(scan::CtrlLeft)}},
      {"\x1b[C", ctrl, {Ext(scan::CtrlRight)}},
      {"\x1b[4~", ctrl, {Ext(scan::CtrlEnd)}},
      {"\x1b[5~", ctrl, {Ext(scan::CtrlPgUp)}},
      {"\x1b[6~", ctrl, {Ext(scan::CtrlPgDn)}},
      {"\x1b[[A", ctrl, {Ext(94)}},
      {"\t", shift, {Ext(scan::Tab)}},
      {"\x1b[1;2D", ctrl, {Ext(scan::Left)}},
      {"a", ctrl, {CharKey('a')}},
      {"\x01", ctrl, {CharKey(1)}},
      {"\x1b[D", shift, {Ext(scan::Left)}},
  };
  for (const HintCase& c : cases)
    EXPECT_EQ(DecodeAll(c.bytes, c.hint), c.keys) << "bytes: " << Escaped(c.bytes);
}

}  // namespace
}  // namespace karv::term
