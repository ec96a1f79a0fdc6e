// The figure that long work shows on one row while it goes on: the share done and the
// bytes, drawn a few times a second by the machine's clock, and the row given back as
// it was when the work ends.
#pragma once
#include <cstdint>
#include <string>

#include "common/files/backup_files.h"
#include "common/ui/ui.h"

namespace karv {

// "42% DONE - 1,234,567 OF 2,939,393 BYTES" or, for the check of a new file read
// back from its disk, "... CHECKED - ...".
std::string ProgressText(Stage stage, uint64_t done, uint64_t total);

class ProgressFigure {
 public:
  // Draws on row in attr, centred; the row as it stood before the first figure is kept
  // for Clear.
  ProgressFigure(UiContext& ui, int row, uint8_t attr);
  ProgressFigure(const ProgressFigure&) = delete;
  ProgressFigure& operator=(const ProgressFigure&) = delete;

  // The callback for the backup functions. Draws when a stage starts, and otherwise
  // once at least kInterval hundredths have passed since the last drawing.
  const Progress& callback() const { return callback_; }
  // The row as it was before the first figure since the last Clear (nothing when none
  // was drawn). Called when the work ends, before its report is drawn.
  void Clear();
  // The work ended with this status: the row given back (Clear), the status passed on.
  int Done(int status) {
    Clear();
    return status;
  }

  static constexpr int kInterval = 25;  // hundredths of a second

 private:
  void Update(Stage stage, uint64_t done, uint64_t total);
  UiContext& ui_;
  int row_;
  uint8_t attr_;
  SavedRect saved_;
  bool drawn_ = false, started_ = false;
  Stage stage_ = Stage::Work;
  long last_ = 0;  // hundredths since midnight at the last drawing
  Progress callback_;
};

}  // namespace karv
