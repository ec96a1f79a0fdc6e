// Packing-list files (*.PKL) and the in-memory packing list.
//
// A file is lines 1 to N of the list back to back, 48 bytes each, no header:
//   0   4  Quantity     IEEE single LE; 0 = none
//   4  36  Description  CP437, blank-padded
//   40  4  Price        int32 LE, price each in hundredths; 0 = none
//   44  4  Total        int32 LE, line total in hundredths
// N is the last line with a Description that is not blank or a Total that is not 0.
// The reader and writer work on byte images; the file operations below them never
// touch the screen.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/files/history.h"

namespace karv {

constexpr int kPackingLines = 675;
constexpr int kPackingRecordSize = 48;
constexpr int kPackingDescriptionWidth = 36;
constexpr size_t kPackingBytes = size_t(kPackingLines) * kPackingRecordSize;  // 32,400

struct PackingLine {
  float Quantity = 0;
  std::string Description = std::string(kPackingDescriptionWidth, ' ');  // always 36 bytes
  int32_t Price = 0;
  int32_t Total = 0;
};

void EncodePackingLine(const PackingLine& line, uint8_t out[kPackingRecordSize]);
PackingLine DecodePackingLine(const uint8_t in[kPackingRecordSize]);

// Lines 1 to 675, held as the records themselves so that a file loads straight into it
// and the sort works on it in place.
class PackingList {
 public:
  PackingList();                 // every Description blank, every number 0
  PackingLine Get(int n) const;  // Pre: 1 <= n <= 675
  void Set(int n, const PackingLine& line);
  std::string Description(int n) const;  // the 36 stored bytes
  // Lines n to 674 move down one place (675 is lost); line n becomes empty.
  void Insert(int n);
  // Lines n + 1 to 675 move up one place; line 675 becomes empty.
  void Delete(int n);
  // The last line whose Description, trailing blanks removed, is not empty; 0 if none.
  int LastDescribed() const;
  // The last line that is described or holds a Total; 0 if none. The file keeps 1 to it.
  int LastKept() const;
  // The sum of the Total fields of all 675 lines, in hundredths.
  int64_t TotalSum() const;
  uint8_t* Bytes() { return bytes_.data(); }
  const uint8_t* Bytes() const { return bytes_.data(); }

 private:
  uint8_t* Record(int n) { return bytes_.data() + size_t(n - 1) * kPackingRecordSize; }
  const uint8_t* Record(int n) const { return bytes_.data() + size_t(n - 1) * kPackingRecordSize; }
  std::array<uint8_t, kPackingBytes> bytes_;
};

// The first 32,400 bytes of a file image go over the list from line 1 on; a partial
// last record fills its line partly; lines past the data keep what they hold.
void ReadPackingImage(std::string_view bytes, PackingList& list);
// Lines 1 to LastKept(), as the file holds them.
std::string PackingImage(const PackingList& list);

// Reads the file over a newly made list, or creates it empty when no file of that
// name exists. 0, or the status of the failure: the list is then not to be used, and a
// file that cannot be read is never replaced by an empty one. A name that is not a
// plain file (a directory, a device, a pipe) fails with status 5.
int OpenPackingFile(const std::filesystem::path& file, PackingList& list);
// Replaces the file with PackingImage (a link is followed), or deletes it when no line
// is kept (a missing file is no error). 0, or the status; the old file then stays. With
// a history, the file replaced or deleted is kept as a version first.
int SavePackingList(const PackingList& list, const std::filesystem::path& file,
                    VersionHistory* history = nullptr);

}  // namespace karv
