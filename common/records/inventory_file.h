// INVNTORY.DAT and the in-memory inventory table.
//
// The file is entries 1 to N of the table back to back, 44 bytes each, no header:
//   0  30  Description  CP437, blank-padded
//   30  4  Wholesale    int32 LE, hundredths
//   34  4  MarkUp       IEEE single LE (0.50 = 50 %)
//   38  4  Retail       int32 LE, hundredths
//   42  2  Category     int16 LE, 1-10; 0 = none
// N is the last entry whose Description is not blank.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/files/history.h"
#include "common/suite/names.h"

namespace karv {

constexpr int kInventoryEntries = 735;
constexpr int kInventoryRecordSize = 44;
constexpr int kDescriptionWidth = 30;
constexpr size_t kInventoryBytes = size_t(kInventoryEntries) * kInventoryRecordSize;  // 32,340

struct InventoryEntry {
  std::string Description = std::string(kDescriptionWidth, ' ');  // always 30 bytes
  int32_t Wholesale = 0;
  float MarkUp = 0;
  int32_t Retail = 0;
  int16_t Category = 0;
};

void EncodeInventoryEntry(const InventoryEntry& e, uint8_t out[kInventoryRecordSize]);
InventoryEntry DecodeInventoryEntry(const uint8_t in[kInventoryRecordSize]);

// Entries 1 to 735, held as the records themselves so that a file loads straight into
// it and the sort works on it in place.
class InventoryTable {
 public:
  InventoryTable();                 // every Description blank, every number 0
  InventoryEntry Get(int n) const;  // Pre: 1 <= n <= 735
  void Set(int n, const InventoryEntry& e);
  std::string Description(int n) const;               // the 30 stored bytes
  void SetDescription(int n, std::string_view text);  // cut or blank-filled to 30
  // Entries n to 734 move down one place (735 is lost); entry n becomes empty.
  void Insert(int n);
  // Entries n + 1 to 735 move up one place; entry 735 becomes empty.
  void Delete(int n);
  // The last entry whose Description, trailing blanks removed, is not empty; 0 if none.
  int LastDescribed() const;
  uint8_t* Bytes() { return bytes_.data(); }
  const uint8_t* Bytes() const { return bytes_.data(); }

 private:
  uint8_t* Record(int n) { return bytes_.data() + size_t(n - 1) * kInventoryRecordSize; }
  const uint8_t* Record(int n) const {
    return bytes_.data() + size_t(n - 1) * kInventoryRecordSize;
  }
  std::array<uint8_t, kInventoryBytes> bytes_;
};

// The first 32,340 bytes of a file image go over the table from entry 1 on; a partial
// last record fills its entry partly; entries past the data keep what they hold.
void ReadInventoryImage(std::string_view bytes, InventoryTable& table);
// Entries 1 to LastDescribed(), as the file holds them.
std::string InventoryImage(const InventoryTable& table);

// Loads the file's first 32,340 bytes over the table; false when nothing was read. A
// file that is there but cannot be used is not a missing one: problem then says why
// ("CANNOT BE READ (ACCESS DENIED)"), and is empty for a missing file.
bool LoadInventory(InventoryTable& table, const std::filesystem::path& file = kInventoryFile,
                   std::string* problem = nullptr);
// The same, then every Description loses its leading and trailing characters of codes
// 0 to 32 and is blank-filled again (the packing lists offer them this way).
bool LoadInventoryNormalised(InventoryTable& table,
                             const std::filesystem::path& file = kInventoryFile,
                             std::string* problem = nullptr);
// Replaces the file with InventoryImage, or deletes it when no entry is described
// (a missing file is no error). Both find the file whatever the case of its name on
// disk (OnDiskName): invntory.dat is the inventory too. 0, or the status number of the failure; the
// old file is then left as it was. With a history, the file replaced or deleted is kept
// as a version first.
int SaveInventory(const InventoryTable& table,
                  const std::filesystem::path& dosName = kInventoryFile,
                  VersionHistory* history = nullptr);

}  // namespace karv
