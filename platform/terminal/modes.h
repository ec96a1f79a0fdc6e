// The one list of what the programs change in a terminal and give back on every way
// out: the normal end, each signal, a crash, exit(), a stop, the start of a program
// outside the suite. Raw mode is the one change that is not bytes; the restore block
// (restore.h) puts the saved settings back beside the give-back bytes of this list.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/renderer.h"

namespace karv::term {

// The cursor style (DECSCUSR 0-6) that stands for "not known": the terminal's default
// is asked for on the way out.
constexpr int kUnknownCursorStyle = -1;

struct TerminalChange {
  std::string_view what;
  std::string take;      // sent when the terminal is taken; empty: the frames make it
  std::string giveBack;  // sent on every way out
};

// The changes for a kind of terminal, in the order they are made. cursorStyle: the
// style the terminal reported at start, put back on the way out.
std::vector<TerminalChange> TerminalChanges(TermKind kind, int cursorStyle);

// Every change's take bytes in list order, and every give-back in the reverse order
// (the colours go back before the screen is cleared, the alternate screen last).
std::string TakeBytes(TermKind kind);
std::string GiveBackBytes(TermKind kind, int cursorStyle);

// Asks for the cursor style (DECRQSS), then for the device attributes (DA1), which
// every terminal answers: an answer to the second without one to the first means the
// style will not come.
bool AsksCursorStyle(TermKind kind);
extern const std::string_view kCursorStyleQuery;

// Replies a terminal sends (the key decoder hands them over whole).
enum class ReplyKind { CursorStyle, DeviceAttributes, Other };
ReplyKind KindOfReply(std::string_view reply);
// The style of a DECRQSS reply "ESC P 1 $ r Ps SP q ESC \", or nothing (an invalid
// request, a style out of range, another setting).
std::optional<int> CursorStyleOf(std::string_view reply);

}  // namespace karv::term
