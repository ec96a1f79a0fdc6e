#include "platform/terminal/modes.h"

namespace karv::term {

namespace {

// A cursor that shows on every screen of the suite: the field cells are black and the
// screens blue, where a terminal with dark text on a light ground would draw it dark.
// BEL ends the strings: rxvt-unicode shows the backslash of an ST it does not know.
constexpr std::string_view kCursorColour = "\x1b]12;#ffffff\a";

// How the cursor colour goes back; empty: it is not changed, as it could not be put
// back (rxvt-unicode whose foreground is no palette colour).
std::string CursorColourBack(TermKind kind) {
  if (!kind.rxvt) return "\x1b]112\a";
  if (kind.rxvtForeground < 0) return "";
  return "\x1b]12;" + std::to_string(kind.rxvtForeground) + "\a";  // a palette number
}

std::string CursorStyleBack(TermKind kind, int style) {
  if (kind.linuxConsole) return "\x1b[?0c";
  // Not said: the terminal's own default, which rxvt-unicode has no number for.
  if (style < 0 || style > 6) style = kind.rxvt ? 2 : 0;
  return "\x1b[" + std::to_string(style) + " q";
}

}  // namespace

const std::string_view kCursorStyleQuery = "\x1bP$q q\x1b\\\x1b[c";

std::vector<TerminalChange> TerminalChanges(TermKind kind, int cursorStyle) {
  std::vector<TerminalChange> list;
  if (kind.linuxConsole) {
    // No alternate screen: what the programs drew is cleared instead.
    list.push_back({"screen contents", "", "\x1b[H\x1b[2J"});
    list.push_back({"autowrap off, so that the last cell never scrolls", "\x1b[?7l", "\x1b[?7h"});
    list.push_back({"bell pitch and length", "", "\x1b[10]\x1b[11]"});
  } else {
    // Cleared before it is left: GNU screen without altscreen keeps showing it.
    list.push_back({"alternate screen", "\x1b[?1049h", "\x1b[H\x1b[2J\x1b[?1049l"});
    list.push_back({"Alt keys as an Esc prefix (xterm's metaSendsEscape, saved first)",
                    "\x1b[?1036s\x1b[?1036h", "\x1b[?1036r"});
    list.push_back({"autowrap off, so that the last cell never scrolls", "\x1b[?7l", "\x1b[?7h"});
    list.push_back({"bracketed paste", "\x1b[?2004h", "\x1b[?2004l"});
    if (std::string back = CursorColourBack(kind); !back.empty())
      list.push_back({"cursor colour", std::string(kCursorColour), back});
  }
  if (kind.narrow) list.push_back({"line-drawing set (box lines)", "", "\x1b(B"});
  list.push_back({"cursor shape", "", CursorStyleBack(kind, cursorStyle)});
  list.push_back({"cursor visibility", "", "\x1b[?25h"});
  list.push_back({"colours", "", "\x1b[0m"});
  return list;
}

std::string TakeBytes(TermKind kind) {
  std::string out;
  for (const TerminalChange& c : TerminalChanges(kind, kUnknownCursorStyle)) out += c.take;
  return out;
}

std::string GiveBackBytes(TermKind kind, int cursorStyle) {
  const std::vector<TerminalChange> list = TerminalChanges(kind, cursorStyle);
  std::string out;
  for (auto it = list.rbegin(); it != list.rend(); ++it) out += it->giveBack;
  return out;
}

bool AsksCursorStyle(TermKind kind) {
  return !kind.linuxConsole;  // the console has its own cursor sequences and no DECRQSS
}

ReplyKind KindOfReply(std::string_view reply) {
  // Only the cursor style is ever asked with DECRQSS, so every DECRQSS reply is its.
  if (reply.starts_with("\x1bP") && reply.substr(3, 2) == "$r") return ReplyKind::CursorStyle;
  if (reply.starts_with("\x1b[?") && reply.ends_with("c")) return ReplyKind::DeviceAttributes;
  return ReplyKind::Other;
}

std::optional<int> CursorStyleOf(std::string_view reply) {
  // Terminals differ on which of 0 and 1 means a valid request; an invalid one has no
  // setting in its body, so both are read.
  if (!reply.starts_with("\x1bP1$r") && !reply.starts_with("\x1bP0$r")) return std::nullopt;
  std::string_view body = reply.substr(5);
  if (!body.ends_with(" q\x1b\\")) return std::nullopt;
  body.remove_suffix(4);
  if (body.empty()) return 0;
  if (body.size() != 1 || body[0] < '0' || body[0] > '6') return std::nullopt;
  return body[0] - '0';
}

}  // namespace karv::term
