// Boxes, text, screen save/restore, the key bar and the fixed message boxes.
#include <string>

#include "common/ui/ui.h"

namespace karv {

namespace {
// Each of these is one byte and takes one screen cell, so the string lengths below count columns
// directly.
constexpr char kTopLeft = char(201), kHorizontal = char(205), kTopRight = char(187),
               kVertical = char(186), kBottomLeft = char(200), kBottomRight = char(188),
               kBar = char(179);

// Half of an odd number goes to the even neighbour.
int HalfToEven(int twice) {
  // With 79 the half is 39.5: down is 39, odd, so the result is 40. With 77 the half is 38.5 and
  // down, 38, is already even.
  int down = twice / 2;
  if (twice % 2 == 0) return down;
  return down % 2 == 0 ? down : down + 1;
}
}  // namespace

std::string ExtendedKeyText(uint8_t scan) {
  // The braces build the string from two characters; as a C string it would end at the leading
  // zero and come out empty.
  return std::string{char(0), char(scan)};
}

std::string KeyText(KeyPress k) {
  if (k.ch == 0) return ExtendedKeyText(k.scan);
  return std::string(1, char(k.ch));
}

// A 30-character text starts in column 25, a 13-character one in column 34 (33.5 goes to the even
// side).
int CentreColumn(int length) {
  return HalfToEven(80 - length);
}

void FastPrint(UiContext& ui, std::string_view text, int row, int col, uint8_t attr) {
  if (text.empty()) return;
  ui.console().Write(row, col, text, attr);
}

void DrawBox(UiContext& ui, int top, int left, int bottom, int right, uint8_t frame, uint8_t fill) {
  // The two border characters are not in w, so a row is right - left cells wide and column right
  // itself stays untouched.
  const int w = right - left - 2;
  FastPrint(ui, kTopLeft + std::string(w, kHorizontal) + kTopRight, top, left, frame);
  // The sides are drawn through the bottom row as well; the bottom border then overwrites them
  // there, so it has to come last.
  for (int r = top + 1; r <= bottom; ++r)
    FastPrint(ui, kVertical + std::string(w, ' ') + kVertical, r, left, frame);
  FastPrint(ui, kBottomLeft + std::string(w, kHorizontal) + kBottomRight, bottom, left, frame);
  // The frame colour keeps one column inside each border.
  for (int r = top + 1; r < bottom; ++r)
    if (w > 2) FastPrint(ui, std::string(w - 2, ' '), r, left + 2, fill);
}

int ShowText(UiContext& ui, std::string_view text, int row, int col, uint8_t attr, int prompt) {
  CursorState& cursor = ui.console().Cursor();
  cursor.visible = false;
  // The start is settled before anything is printed, because the prompt cell and the returned
  // column both depend on it.
  if (col == 0) col = CentreColumn(static_cast<int>(text.size()));
  FastPrint(ui, text, row, col, attr);
  if (prompt >= 1) {
    const int after = col + static_cast<int>(text.size());
    FastPrint(ui, " ", row, after, attr::White);
    cursor.row = row;
    cursor.col = after;
    cursor.visible = true;
  }
  return col;
}

void ShowCentredLines(UiContext& ui, std::initializer_list<const char*> lines, int firstRow,
                      uint8_t attr) {
  int row = firstRow;
  // An empty line prints nothing but still uses up its row, so "" leaves a gap showing what was
  // there before.
  for (const char* line : lines) ShowText(ui, line, row++, 0, attr);
}

SavedRect SaveScreenRect(UiContext& ui, int top, int left, int bottom, int right) {
  // Only cells are kept; the cursor and TextAttr are not part of the copy.
  SavedRect saved{top, left, bottom, right, {}};
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) saved.cells.push_back(ui.console().At(r, c));
  return saved;
}

void RestoreScreenRect(UiContext& ui, const SavedRect& saved) {
  // The cells are taken in the order SaveScreenRect stored them, and the index check ends the copy
  // if there are fewer than the rectangle needs.
  size_t i = 0;
  for (int r = saved.top; r <= saved.bottom; ++r)
    for (int c = saved.left; c <= saved.right && i < saved.cells.size(); ++c)
      ui.console().At(r, c) = saved.cells[i++];
}

void NewScreen(UiContext& ui) {
  ui.console().Clear(attr::WhiteOnBlue);
  ui.console().TextAttr = attr::White;
}

void StatusBar(UiContext& ui) {
  // 20 + 1 + 38 + 1 + 20 characters fill the 80 columns exactly; a longer label needs a shorter
  // gap, as FastPrint does not clip.
  const std::string bar = std::string(" F1 = Previous Menu ") + kBar + std::string(38, ' ') + kBar +
                          " F10 = Exit Program ";
  FastPrint(ui, bar, 25, 1, attr::BlackOnGrey);
  ui.console().TextAttr = attr::White;
}

void MessageBar(UiContext& ui, std::string_view text) {
  FastPrint(ui, kTopLeft + std::string(46, kHorizontal) + kTopRight, 19, 16, attr::RedFrame);
  FastPrint(ui, kVertical + std::string(46, ' ') + kVertical, 20, 16, attr::RedFrame);
  FastPrint(ui, kBottomLeft + std::string(46, kHorizontal) + kBottomRight, 21, 16, attr::RedFrame);
  // The grey band wipes the previous message, which may have been longer. It covers columns 18 to
  // 61; a text of 42 characters plus its two blanks just fills it, with the prompt cell in column
  // 62, inside the border at 63.
  ShowText(ui, std::string(44, ' '), 20, 0, attr::BlackOnGrey);
  ShowText(ui, " " + std::string(text) + " ", 20, 0, attr::White, 1);
}

// The box stays on the screen after the key; a caller that needs the old contents saves and
// restores them itself.
void PressAnyKeyBox(UiContext& ui, int row) {
  DrawBox(ui, row - 1, 23, row + 1, 59, attr::RedFrame, attr::White);
  ShowText(ui, " Press Any Key To Continue....", row, 0, attr::White, 1);
  ReadKey(ui);
}

void WorkingBox(UiContext& ui, int row) {
  DrawBox(ui, row - 1, 32, row + 1, 49, attr::RedFrame, attr::White);
  ShowText(ui, "W O R K I N G", row, 0, attr::Blinking);
  ui.console().Cursor().visible = false;
}

}  // namespace karv
