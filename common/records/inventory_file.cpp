/*
 * Holds the inventory as one block of 44-byte records and moves it between memory and disk. Get
 * and Set convert one record at a time through the decode and encode functions, while loading and
 * saving copy the block itself, so the table's bytes are already in the file's format. Loading
 * overwrites records from the front and leaves the rest alone, so a caller who wants nothing but
 * the file's contents must start from a new table. Saving stops at the last described entry.
 */
#include "common/records/inventory_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "common/files/fileops.h"
#include "common/files/whole_file.h"
#include "common/records/numbers.h"
#include "platform/byte_order.h"
#include "platform/text/text.h"

namespace karv {

namespace {}  // namespace

// The description is cut or padded to 30 bytes first, so the copy never reads past the end of the
// string. The fields then fill all 44 bytes, and no old content of out survives.
void EncodeInventoryEntry(const InventoryEntry& e, uint8_t out[kInventoryRecordSize]) {
  std::string desc = e.Description.substr(0, kDescriptionWidth);
  desc.resize(kDescriptionWidth, ' ');
  std::memcpy(out, desc.data(), kDescriptionWidth);
  PutLe(out + 30, static_cast<uint32_t>(e.Wholesale), 4);
  PutLe(out + 34, std::bit_cast<uint32_t>(e.MarkUp), 4);
  PutLe(out + 38, static_cast<uint32_t>(e.Retail), 4);
  PutLe(out + 42, static_cast<uint16_t>(e.Category), 2);
}

InventoryEntry DecodeInventoryEntry(const uint8_t in[kInventoryRecordSize]) {
  InventoryEntry e;
  e.Description.assign(reinterpret_cast<const char*>(in), kDescriptionWidth);
  e.Wholesale = static_cast<int32_t>(GetLe32(in + 30));
  e.MarkUp = std::bit_cast<float>(GetLe32(in + 34));
  e.Retail = static_cast<int32_t>(GetLe32(in + 38));
  e.Category = static_cast<int16_t>(GetLe16(in + 42));
  return e;
}

InventoryTable::InventoryTable() {
  uint8_t empty[kInventoryRecordSize];
  EncodeInventoryEntry(InventoryEntry{}, empty);
  for (int n = 1; n <= kInventoryEntries; ++n) std::memcpy(Record(n), empty, kInventoryRecordSize);
}

InventoryEntry InventoryTable::Get(int n) const {
  return DecodeInventoryEntry(Record(n));
}

void InventoryTable::Set(int n, const InventoryEntry& e) {
  EncodeInventoryEntry(e, Record(n));
}

std::string InventoryTable::Description(int n) const {
  return std::string(reinterpret_cast<const char*>(Record(n)), kDescriptionWidth);
}

void InventoryTable::SetDescription(int n, std::string_view text) {
  std::string desc(text.substr(0, kDescriptionWidth));
  desc.resize(kDescriptionWidth, ' ');
  std::memcpy(Record(n), desc.data(), kDescriptionWidth);
}

void InventoryTable::Insert(int n) {
  // Source and target overlap, so this must be memmove. For n = 733 two records (88 bytes) move
  // down; for n = 735 the count is 0 and the last entry is just blanked.
  std::memmove(Record(n + 1), Record(n), size_t(kInventoryEntries - n) * kInventoryRecordSize);
  Set(n, InventoryEntry{});
}

void InventoryTable::Delete(int n) {
  std::memmove(Record(n), Record(n + 1), size_t(kInventoryEntries - n) * kInventoryRecordSize);
  Set(kInventoryEntries, InventoryEntry{});
}

int InventoryTable::LastDescribed() const {
  // Only the description counts: an entry with prices but no text is left out of the saved image
  // when no described entry follows it.
  for (int n = kInventoryEntries; n >= 1; --n)
    if (!TrimRight(Description(n)).empty()) return n;
  return 0;
}

void ReadInventoryImage(std::string_view bytes, InventoryTable& table) {
  // The smaller size bounds the copy on both sides. An image of 100 bytes fills entries 1 and 2
  // and the first 12 bytes of entry 3.
  const size_t n = std::min(bytes.size(), kInventoryBytes);
  std::memcpy(table.Bytes(), bytes.data(), n);
}

std::string InventoryImage(const InventoryTable& table) {
  return std::string(reinterpret_cast<const char*>(table.Bytes()),
                     size_t(table.LastDescribed()) * kInventoryRecordSize);
}

bool LoadInventory(InventoryTable& table, const std::filesystem::path& file, std::string* problem) {
  const FileRead read = ReadFileStart(OnDiskName(file), kInventoryBytes);
  if (problem) *problem = ReadProblem(read);
  if (!read.Read()) return false;
  ReadInventoryImage(read.bytes, table);
  return true;
}

bool LoadInventoryNormalised(InventoryTable& table, const std::filesystem::path& file,
                             std::string* problem) {
  if (!LoadInventory(table, file, problem)) return false;
  // This changes the table, not the file. A description made up of control characters becomes
  // blank here, which can lower LastDescribed.
  for (int n = 1; n <= kInventoryEntries; ++n)
    table.SetDescription(n, StripBlanks(table.Description(n)));
  return true;
}

int SaveInventory(const InventoryTable& table, const std::filesystem::path& dosName,
                  VersionHistory* history) {
  const std::filesystem::path file = OnDiskName(dosName);
  if (table.LastDescribed() == 0) {
    const int rc = DeleteKeepingVersion(file, history);
    return rc == status::NotFound ? status::Ok : rc;
  }
  // The history gets the name the caller passed, not the spelling found on disk.
  const std::string name = dosName.filename().string();
  return ReplaceFileBytes(file, InventoryImage(table),
                          history ? history->Options(name) : ReplaceOptions{});
}

}  // namespace karv
