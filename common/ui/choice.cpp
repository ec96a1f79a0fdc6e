// Single-key answers: GetChoice and the yes/no question box.
#include <utility>

#include "common/ui/ui.h"

namespace karv {

// Besides listing the allowed keys, this value is compared as a whole in GetChoice, where exactly
// this list turns Enter into "Y".
const std::string kYesNoEnter = "YN\r";

namespace {
struct ExitKey {
  uint8_t scan;
  int code;
};
// Tested in this order; Esc is recognised by its character code.
constexpr ExitKey kExitKeys[] = {
    {scan::F1, lastkey::F1},       {scan::F5, lastkey::F5},     {scan::F10, lastkey::F10},
    {scan::Up, lastkey::Up},       {scan::PgUp, lastkey::PgUp}, {scan::Left, lastkey::Left},
    {scan::Right, lastkey::Right}, {scan::PgDn, lastkey::PgDn},
};

// Returns 0 when the key doesn't end the question. A key that carries a character other than Esc
// never reaches the scan code table, so a typed character can't be taken for a function or cursor
// key.
int ExitCode(KeyPress k) {
  if (k.ch == 27) return lastkey::Esc;
  if (k.ch != 0) return 0;
  for (const auto& e : kExitKeys)
    if (k.scan == e.scan) return e.code;
  return 0;
}
}  // namespace

// Waits for a character from allowed or for an exit key; other keys beep and are read again. The
// letters in allowed must be capitals, because the typed letter is raised before it is looked up:
// 'y' (121) becomes 'Y' (89).
void GetChoice(UiContext& ui, std::string_view allowed) {
  ui.LastKey = lastkey::Accepted;
  ui.console().Cursor().visible = true;
  for (;;) {
    const KeyPress k = ReadKey(ui);
    ui.Answer = KeyText(k);
    if (int code = ExitCode(k)) {
      ui.LastKey = code;
      return;
    }
    if (k.ch >= 'a' && k.ch <= 'z') ui.Answer[0] = char(k.ch - 32);
    // The zero test comes first, so a key without a character is refused without looking at the
    // answer text.
    if (k.ch == 0 || allowed.find(ui.Answer[0]) == std::string_view::npos) {
      BeepShort(ui);
      continue;
    }
    // Replaced before printing, so the screen shows Y and not a carriage return.
    if (k.ch == '\r' && allowed == kYesNoEnter) ui.Answer = "Y";
    ui.console().Print(ui.Answer);
    return;
  }
}

// On false, ui.LastKey tells a typed answer (Accepted) from Esc.
bool GetYesNo(UiContext& ui, std::string_view allowed) {
  for (;;) {
    GetChoice(ui, allowed);
    if (ui.LastKey == lastkey::Accepted) return ui.Answer == "Y";
    if (ui.LastKey == lastkey::Esc) return false;
    BeepShort(ui);  // F1, F5, F10 or a cursor key: no answer
  }
}

// Like GetYesNo, but LeavesScreen decides which exit keys count as a no; the caller finds the key
// in ui.LastKey.
bool GetYesNoOrLeave(UiContext& ui, std::string_view allowed) {
  for (;;) {
    GetChoice(ui, allowed);
    if (ui.LastKey == lastkey::Accepted) return ui.Answer == "Y";
    if (LeavesScreen(ui.LastKey)) return false;
    BeepShort(ui);  // F5 or a cursor key: no answer
  }
}

namespace {

// The red question box: returns what it covers and the question's column.
std::pair<SavedRect, int> ShowQuestionBox(UiContext& ui, std::string_view question, int row,
                                          int col) {
  const std::string padded = " " + std::string(question) + " ";
  const int n = static_cast<int>(padded.size());
  if (col == 0) col = CentreColumn(n);  // 40 - n / 2, halves to even
  const int right = col + n;
  // Must be taken before the box is drawn over it. For "SAVE", n is 6, so a centred col is 37,
  // right is 43 and the frame covers columns 35 to 46.
  SavedRect saved = SaveScreenRect(ui, row - 1, col - 2, row + 1, right + 3);
  DrawBox(ui, row - 1, col - 2, row + 1, right + 3, attr::RedFrame, attr::White);
  ShowText(ui, padded, row, col, attr::White);
  CursorState& cursor = ui.console().Cursor();
  cursor.row = row;
  cursor.col = right;
  cursor.visible = true;
  return {std::move(saved), col};
}

}  // namespace

// Leaves the outcome in ui.Answer and ui.LastKey; an exit key closes the box as well. The returned
// column lets a caller that passed 0 learn where the question stood.
int AskYesNoBox(UiContext& ui, std::string_view question, int row, int col) {
  const auto [saved, used] = ShowQuestionBox(ui, question, row, col);
  GetChoice(ui, kYesNoEnter);
  RestoreScreenRect(ui, saved);
  return used;
}

bool ConfirmYesNoBox(UiContext& ui, std::string_view question, int row, int col) {
  const auto [saved, used] = ShowQuestionBox(ui, question, row, col);
  const bool yes = GetYesNo(ui, kYesNoEnter);
  RestoreScreenRect(ui, saved);
  return yes;
}

bool ConfirmYesNoBoxOrLeave(UiContext& ui, std::string_view question, int row, int col) {
  const auto [saved, used] = ShowQuestionBox(ui, question, row, col);
  const bool yes = GetYesNoOrLeave(ui, kYesNoEnter);
  RestoreScreenRect(ui, saved);
  return yes;
}

}  // namespace karv
