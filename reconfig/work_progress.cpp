#include "reconfig/work_progress.h"

#include <algorithm>

namespace karv {

namespace {

// 1234567 as "1,234,567".
std::string Grouped(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

long HundredthsOfDay(const DateTime& t) {
  return ((t.hour * 60L + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

}  // namespace

std::string ProgressText(Stage stage, uint64_t done, uint64_t total) {
  // A file that grew under the work, or one of unknown size, shows no more than 100%.
  const uint64_t of = std::max(total, done);
  const int percent = of == 0 ? 100 : static_cast<int>(done * 100.0 / static_cast<double>(of));
  return std::to_string(percent) + "%" + (stage == Stage::Check ? " CHECKED - " : " DONE - ") +
         Grouped(done) + " OF " + Grouped(of) + " BYTES";
}

ProgressFigure::ProgressFigure(UiContext& ui, int row, uint8_t attr)
    : ui_(ui), row_(row), attr_(attr) {
  callback_ = [this](Stage stage, uint64_t done, uint64_t total) { Update(stage, done, total); };
}

void ProgressFigure::Update(Stage stage, uint64_t done, uint64_t total) {
  const long now = HundredthsOfDay(ui_.machine.clock.Now());
  // A clock set back (or midnight) counts as time passed.
  const bool due = !started_ || stage != stage_ || now - last_ >= kInterval || now < last_;
  if (!due) return;
  started_ = true;
  stage_ = stage;
  last_ = now;
  const CursorState cursor = ui_.console().Cursor();
  if (drawn_)
    RestoreScreenRect(ui_, saved_);
  else
    saved_ = SaveScreenRect(ui_, row_, 1, row_, kScreenCols);
  // The figure alone on its row: whatever text stood there is blanked in its colours.
  for (int col = 1; col <= kScreenCols; ++col) ui_.console().At(row_, col).ch = ' ';
  const std::string text = ProgressText(stage, done, total);
  FastPrint(ui_, text, row_, CentreColumn(static_cast<int>(text.size())), attr_);
  ui_.console().Cursor() = cursor;
  drawn_ = true;
  ui_.console().Present();
}

void ProgressFigure::Clear() {
  if (!drawn_) return;
  const CursorState cursor = ui_.console().Cursor();
  RestoreScreenRect(ui_, saved_);
  ui_.console().Cursor() = cursor;
  drawn_ = false;
}

}  // namespace karv
