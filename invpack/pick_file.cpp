// PickFile: the pop-up directory of the packing-list files.
#include <cstring>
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

// Rows 5 to 16 are the twelve list rows between the borders at 4 and 17, so kTop, kFirstRow,
// kShownRows and kBottom change together.
constexpr int kTop = 4, kLeft = 18, kBottom = 17, kRight = 61;
constexpr int kFirstRow = 5, kShownRows = 12;
constexpr int kNoFilesTicks = 55;  // about three seconds
// A row and, behind it, the number of its entry in the listing.
constexpr int kRecordSize = kPickerRowWidth + sizeof(uint32_t);

// Each record carries an index into entries, so entries must keep its order once the records are
// built.
struct Listing {
  std::vector<FoundFile> entries;
  std::vector<uint8_t> records;  // one per entry that matches, sorted by name columns
  int count = 0;
};

Listing MatchingRows(Clock& clock, std::string_view pattern) {
  int st = 0;
  Listing l;
  l.entries = ListDirectory(".", st);
  for (uint32_t i = 0; i < l.entries.size(); ++i) {
    const FoundFile& f = l.entries[i];
    if (!MatchesPattern(pattern, f.name)) continue;
    const std::string row = PickerRow(f, LocalModified(f, clock));
    // A row that starts with a blank or a dot is left out even when its name matches the pattern.
    if (row[0] == ' ' || row[0] == '.') continue;
    // Row and Entry step through these bytes by kRecordSize, so row must be exactly
    // kPickerRowWidth long; a shorter one would shift every later record.
    l.records.insert(l.records.end(), row.begin(), row.end());
    uint8_t index[sizeof i];
    std::memcpy(index, &i, sizeof i);
    l.records.insert(l.records.end(), index, index + sizeof i);
    ++l.count;
  }
  // The sort moves whole records, which keeps each index with its row; the key is the first 12
  // bytes, so the index plays no part in the order.
  if (l.count > 1) SortRecords(l.records.data(), kRecordSize, 1, 12, l.count);
  return l;
}

// Refers to the listing without copying it, so the listing must outlive the picker. It needs at
// least one row, because Enter looks up current_, which starts at 0, without a check.
class Picker {
 public:
  Picker(Zmr2& z, const Listing& listing)
      : z_(z), listing_(listing), records_(listing.records), count_(listing.count) {}

  PickedFile Run() {
    Draw();
    for (;;) {
      const KeyPress k = ReadKey(z_);
      if (k.ch == 0 && k.scan == scan::Down) {
        Down();
      } else if (k.ch == 0 && k.scan == scan::Up) {
        Up();
      } else if (k.ch == '\r') {
        const FoundFile& entry = Entry(current_);
        if (!entry.directory) return {PickedName(Row(current_)), entry.name};
        BeepShort(z_);  // no list
      } else {
        // Not just Esc but any key without a case above closes the list with an empty PickedFile.
        return {};
      }
    }
  }

 private:
  std::string Row(int i) const {
    const uint8_t* r = records_.data() + size_t(i) * kRecordSize;
    return std::string(reinterpret_cast<const char*>(r), kPickerRowWidth);
  }
  const FoundFile& Entry(int i) const {
    uint32_t index = 0;
    std::memcpy(&index, records_.data() + size_t(i) * kRecordSize + kPickerRowWidth, sizeof index);
    return listing_.entries[index];
  }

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
    // Keeps current_ within top_ to top_ + 11: with top_ 0 and current_ 11, Down gives 1 and 12,
    // and records 1 to 12 are drawn.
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
  const Listing& listing_;
  const std::vector<uint8_t>& records_;
  const int count_;
  int top_ = 0, current_ = 0;
};

}  // namespace

PickedFile PickFile(Zmr2& z, std::string_view pattern) {
  const Listing listing = MatchingRows(z.machine.clock, pattern);
  const SavedRect saved = SaveScreenRect(z, kTop, kLeft, kBottom, kRight - 1);
  DrawBox(z, kTop, kLeft, kBottom, kRight, attr::RedFrame, attr::White);
  const std::string label = "[" + std::string(pattern) + "]";
  // Puts the label's end at column 59 whatever the pattern's length: five characters make a label
  // of 7, written from column 61 - 8 = 53.
  z.console().Write(kTop, kRight - static_cast<int>(pattern.size() + 3), label, attr::RedFrame);
  z.console().Write(kBottom, kLeft + 1, "[Esc=Exit]", attr::RedFrame);
  PickedFile result;
  if (listing.count == 0) {
    BeepShort(z);
    z.console().Write(10, 32, "NO FILES FOUND", attr::RedFrame);
    zmr2::PauseForKey(z, kNoFilesTicks);
  } else {
    result = Picker(z, listing).Run();
  }
  RestoreScreenRect(z, saved);
  return result;
}

}  // namespace karv
