/*
 * Keeps a packing list as one block of 48-byte records and reads and writes its files. The records
 * in memory have the file's layout, so loading and saving are plain copies, and the line functions
 * decode or encode a single record. Opening resets the list before it reads, and creates an empty
 * file when the name is unused. Saving writes lines up to LastKept, or deletes the file when that
 * is 0. File operations report a status number, 0 for success.
 */
#include "common/records/packing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "common/files/fileops.h"
#include "platform/files/folder_entry.h"
#include "common/files/whole_file.h"
#include "common/records/numbers.h"
#include "platform/byte_order.h"

namespace karv {

namespace fs = std::filesystem;

namespace {

// Only spaces count as blank. A description of zero bytes is not blank, so such a line counts as
// described.
bool IsBlank(const uint8_t* bytes, int width) {
  return std::all_of(bytes, bytes + width, [](uint8_t c) { return c == ' '; });
}

int CreateEmpty(const fs::path& file) {
  // O_EXCL: a name that appeared meanwhile, or a link to nowhere, is never truncated.
  // In the file's real folder, never through a link out of the business folder.
  int fd = -1;
  // A status other than 0 is passed straight up. On success the file's existence is all that is
  // wanted, so the descriptor is closed at once.
  if (int st = OpenInFolder(file, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666, fd)) return st;
  ::close(fd);
  return status::Ok;
}

}  // namespace

void EncodePackingLine(const PackingLine& line, uint8_t out[kPackingRecordSize]) {
  PutLe(out, std::bit_cast<uint32_t>(line.Quantity), 4);
  std::string desc = line.Description.substr(0, kPackingDescriptionWidth);
  desc.resize(kPackingDescriptionWidth, ' ');
  std::memcpy(out + 4, desc.data(), kPackingDescriptionWidth);
  PutLe(out + 40, static_cast<uint32_t>(line.Price), 4);
  PutLe(out + 44, static_cast<uint32_t>(line.Total), 4);
}

PackingLine DecodePackingLine(const uint8_t in[kPackingRecordSize]) {
  PackingLine line;
  line.Quantity = std::bit_cast<float>(GetLe32(in));
  line.Description.assign(reinterpret_cast<const char*>(in + 4), kPackingDescriptionWidth);
  line.Price = static_cast<int32_t>(GetLe32(in + 40));
  line.Total = static_cast<int32_t>(GetLe32(in + 44));
  return line;
}

PackingList::PackingList() {
  uint8_t empty[kPackingRecordSize];
  EncodePackingLine(PackingLine{}, empty);
  for (int n = 1; n <= kPackingLines; ++n) std::memcpy(Record(n), empty, kPackingRecordSize);
}

PackingLine PackingList::Get(int n) const {
  return DecodePackingLine(Record(n));
}

void PackingList::Set(int n, const PackingLine& line) {
  EncodePackingLine(line, Record(n));
}

std::string PackingList::Description(int n) const {
  return std::string(reinterpret_cast<const char*>(Record(n) + 4), kPackingDescriptionWidth);
}

void PackingList::Insert(int n) {
  // The ranges overlap, hence memmove. At n = 675 nothing moves and the line is only blanked.
  std::memmove(Record(n + 1), Record(n), size_t(kPackingLines - n) * kPackingRecordSize);
  Set(n, PackingLine{});
}

void PackingList::Delete(int n) {
  std::memmove(Record(n), Record(n + 1), size_t(kPackingLines - n) * kPackingRecordSize);
  Set(kPackingLines, PackingLine{});
}

int PackingList::LastDescribed() const {
  for (int n = kPackingLines; n >= 1; --n)
    if (!IsBlank(Record(n) + 4, kPackingDescriptionWidth)) return n;
  return 0;
}

int PackingList::LastKept() const {
  for (int n = kPackingLines; n >= 1; --n)
    if (!IsBlank(Record(n) + 4, kPackingDescriptionWidth) || GetLe32(Record(n) + 44) != 0) return n;
  return 0;
}

int64_t PackingList::TotalSum() const {
  int64_t sum = 0;
  // The cast to int32_t restores the sign before widening: without it a Total of -250 would add
  // 4294967046. The 64-bit sum cannot overflow with 675 such values.
  for (int n = 1; n <= kPackingLines; ++n) sum += static_cast<int32_t>(GetLe32(Record(n) + 44));
  return sum;
}

void ReadPackingImage(std::string_view bytes, PackingList& list) {
  std::memcpy(list.Bytes(), bytes.data(), std::min(bytes.size(), kPackingBytes));
}

std::string PackingImage(const PackingList& list) {
  return std::string(reinterpret_cast<const char*>(list.Bytes()),
                     size_t(list.LastKept()) * kPackingRecordSize);
}

int OpenPackingFile(const fs::path& file, PackingList& list) {
  // The reset must come first, because ReadPackingImage leaves lines past the end of a short file
  // untouched, and they would keep the previous list's contents.
  list = PackingList();
  struct stat link {};
  // lstat looks at the name itself, so a link whose target is gone still counts as present. It
  // goes on to the read and ends as NotFound instead of reaching CreateEmpty.
  if (::lstat(file.c_str(), &link) != 0) {
    if (errno == ENOENT) return CreateEmpty(file);
    return status::FromErrno(errno, file.c_str());
  }
  const FileRead read = ReadFileStart(file, kPackingBytes);
  if (read.outcome == ReadOutcome::NotRegular) return status::AccessDenied;
  if (read.outcome == ReadOutcome::Missing) return status::NotFound;  // a link to nowhere
  if (!read.Read()) return read.status;
  ReadPackingImage(read.bytes, list);
  return status::Ok;
}

int SavePackingList(const PackingList& list, const fs::path& file, VersionHistory* history) {
  // The test uses LastKept, not LastDescribed, so a list with Totals but no descriptions is still
  // written.
  if (list.LastKept() == 0) {
    const int rc = DeleteKeepingVersion(file, history);
    return rc == status::NotFound ? status::Ok : rc;
  }
  // Links followed, the mode kept, a device or FIFO refused: as every replace does.
  return ReplaceFileBytes(file, PackingImage(list),
                          history ? history->Options(file.filename().string()) : ReplaceOptions{});
}

}  // namespace karv
