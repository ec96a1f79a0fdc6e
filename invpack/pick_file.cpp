// PickFile: the pop-up directory of the packing-list files.
#include <string>
#include <vector>

#include "common/files/dir_listing.h"
#include "common/files/fileops.h"
#include "invpack/packing.h"
#include "invpack/packing_names.h"
#include "invpack/routines.h"
#include "invpack/sort_records.h"

namespace karv {

namespace {

// The frame's rows 4 and 17 enclose rows 5 to 16, the 12 that kShownRows counts; these constants
// must change together.
constexpr int kTop = 4, kLeft = 18, kBottom = 17, kRight = 61;
constexpr int kFirstRow = 5, kShownRows = 12;
constexpr int kNoFilesTicks = 55;  // about three seconds
// A row and, behind it, whether Enter may pick it.
constexpr int kRecordSize = kPickerRowWidth + 1;

// One record per entry that matches: the row, then 1 when picking it opens that very
// entry (a file whose name comes back to itself through the name rules), else 0.
std::vector<uint8_t> MatchingRows(Clock& clock, std::string_view pattern, int& count) {
  int st = 0;
  const std::vector<FoundFile> entries = ListDirectory(".", st);
  // Names of all entries are gathered, not just the matching ones, since FindOnDisk must choose
  // among everything in the directory.
  std::vector<std::string> names;
  for (const FoundFile& f : entries) names.push_back(f.name);
  std::vector<uint8_t> records;
  count = 0;
  for (const FoundFile& f : entries) {
    if (!MatchesPattern(pattern, f.name)) continue;
    const std::string row = PickerRow(f, LocalModified(f, clock));
    // Skips names with an empty base or one starting with a dot: "." and ".PKL" give a row
    // starting with a blank, ".." and ".a.PKL" one starting with a dot.
    if (row[0] == ' ' || row[0] == '.') continue;
    // Follows the name as Enter would give it. "march.pkl" comes back as "MARCH.PKL" and is found
    // again, but "MY LIST.PKL" comes back as "MYLIST.PKL" and "LONGFILENAME.PKL" as
    // "LONGFILE.PKL", so those rows are shown without being pickable.
    const bool itself =
        !f.directory && FindOnDisk(PackingFileName(PickedName(row)), names) == f.name;
    records.insert(records.end(), row.begin(), row.end());
    records.push_back(itself ? 1 : 0);
    ++count;
  }
  // The sort key is the 12 name columns. The flag is part of the record and so moves with its row.
  if (count > 1) SortRecords(records.data(), kRecordSize, 1, 12, count);
  return records;
}

// Lets the user move through the rows and pick one. It needs at least one record and refers to the
// caller's vector, which must outlive it. The current row stays within the 12 shown from top_ on.
class Picker {
 public:
  Picker(Zmr2& z, const std::vector<uint8_t>& records, int count)
      : z_(z), records_(records), count_(count) {}

  std::string Run() {
    Draw();
    for (;;) {
      const KeyPress k = ReadKey(z_);
      if (k.ch == 0 && k.scan == scan::Down) {
        Down();
      } else if (k.ch == 0 && k.scan == scan::Up) {
        Up();
      } else if (k.ch == '\r') {
        if (Pickable(current_)) return PickedName(Row(current_));
        BeepShort(z_);  // a directory, or a name that would open another file
      } else {
        // Esc and any other key not handled above close the list with an empty name, meaning
        // nothing was picked.
        return "";
      }
    }
  }

 private:
  std::string Row(int i) const {
    const uint8_t* r = records_.data() + size_t(i) * kRecordSize;
    return std::string(reinterpret_cast<const char*>(r), kPickerRowWidth);
  }
  bool Pickable(int i) const { return records_[size_t(i) * kRecordSize + kPickerRowWidth] != 0; }

  void Draw() {
    Console& con = z_.console();
    for (int s = 0; s < kShownRows; ++s) {
      const int i = top_ + s, row = kFirstRow + s;
      if (i >= count_) break;
      const bool current = i == current_;
      const uint8_t edge = current ? attr::BlackOnGrey : attr::White;
      con.Write(row, 20, " ", edge);
      con.Write(row, 21, Row(i), current ? attr::BlackOnGrey : attr::Yellow);
      con.Write(row, 21 + kPickerRowWidth, " ", edge);
    }
  }

  void Down() {
    if (current_ == count_ - 1) return BeepShort(z_);
    // On the bottom row the window moves along with the cursor: from top 0 and current 11 to top 1
    // and current 12.
    if (current_ - top_ == kShownRows - 1) ++top_;
    ++current_;
    Draw();
  }

  void Up() {
    if (current_ == 0) return BeepShort(z_);
    if (current_ == top_) --top_;
    --current_;
    Draw();
  }

  Zmr2& z_;
  const std::vector<uint8_t>& records_;
  const int count_;
  int top_ = 0, current_ = 0;
};

}  // namespace

std::string PickFile(Zmr2& z, std::string_view pattern) {
  int count = 0;
  const std::vector<uint8_t> records = MatchingRows(z.machine.clock, pattern, count);
  const SavedRect saved = SaveScreenRect(z, kTop, kLeft, kBottom, kRight - 1);
  DrawBox(z, kTop, kLeft, kBottom, kRight, attr::RedFrame, attr::White);
  const std::string label = "[" + std::string(pattern) + "]";
  // The label is two longer than the pattern and stops one column short of the corner: "*.PKL"
  // starts it at column 53 and ends it at 59, with the corner in 61.
  z.console().Write(kTop, kRight - static_cast<int>(pattern.size() + 3), label, attr::RedFrame);
  z.console().Write(kBottom, kLeft + 1, "[Esc=Exit]", attr::RedFrame);
  std::string result;
  if (count == 0) {
    BeepShort(z);
    z.console().Write(10, 32, "NO FILES FOUND", attr::RedFrame);
    PauseForKey(z, kNoFilesTicks);
  } else {
    result = Picker(z, records, count).Run();
  }
  // Both the empty list and the picker come through here, so the screen beneath is put back
  // whatever the outcome.
  RestoreScreenRect(z, saved);
  return result;
}

}  // namespace karv
