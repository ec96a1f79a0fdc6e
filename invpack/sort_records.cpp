/*
 * Sorts a table of fixed-size records where it stands, and can gather its blank records behind the
 * rest. SortRecords reaches the table through Records, which turns 1-based record numbers and key
 * bytes into addresses, and splits pending ranges until none holds two records.
 * MoveBlankRecordsLast works without that class, counts records from 0 and keeps their order,
 * which the sort does not promise.
 */
#include "invpack/sort_records.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace karv {

namespace {

class Records {
 public:
  Records(uint8_t* table, int size, int firstKey, int lastKey)
      : table_(table), size_(size), keyOffset_(firstKey - 1), keyLength_(lastKey - firstKey + 1) {}

  // Records are numbered from 1.
  const uint8_t* Key(int n) const { return table_ + size_t(n - 1) * size_ + keyOffset_; }
  int Compare(int a, int b) const { return std::memcmp(Key(a), Key(b), keyLength_); }
  int Compare(int a, const uint8_t* key) const { return std::memcmp(Key(a), key, keyLength_); }
  void Swap(int a, int b) {
    uint8_t* pa = table_ + size_t(a - 1) * size_;
    uint8_t* pb = table_ + size_t(b - 1) * size_;
    for (int i = 0; i < size_; ++i) std::swap(pa[i], pb[i]);
  }
  int KeyLength() const { return keyLength_; }

 private:
  uint8_t* table_;
  int size_, keyOffset_, keyLength_;
};

struct Range {
  int first, count;
};

}  // namespace

void SortRecords(uint8_t* table, int recordSize, int firstKey, int lastKey, int count) {
  if (count < 2) return;
  Records rec(table, recordSize, firstKey, lastKey);
  std::vector<uint8_t> pivot(rec.KeyLength());
  // The smaller part is always sorted first, so the stack holds at most log2(count) + 1
  // ranges; 64 covers every int count.
  std::array<Range, 64> stack;
  int top = 0;
  stack[top++] = {1, count};
  while (top > 0) {
    const Range r = stack[top - 1];
    if (r.count < 2) {
      --top;
      continue;
    }
    const int lo = r.first, hi = r.first + r.count - 1, mid = r.first + r.count / 2;
    if (rec.Compare(mid, hi) > 0) rec.Swap(mid, hi);
    if (rec.Compare(lo, hi) > 0) rec.Swap(lo, hi);
    if (rec.Compare(lo, mid) > 0) rec.Swap(lo, mid);
    // A copy, since the swaps below may move the record at mid while the scans need a fixed key.
    std::memcpy(pivot.data(), rec.Key(mid), pivot.size());

    int i = lo, j = hi;
    do {
      while (i <= hi && rec.Compare(i, pivot.data()) <= 0) ++i;
      while (j >= lo && rec.Compare(j, pivot.data()) >= 0) --j;
      if (i < j) rec.Swap(i, j);
      if (i <= j) {
        ++i;
        --j;
      }
    } while (i < j);

    // After a swap i and j can meet on a record not yet compared, which then lies in both parts.
    // Keys 1 9 5 2 7 become 1 2 5 9 7 with i = j = 3, giving records 1 to 3 and 3 to 5. The
    // overlap does no harm: whichever part is sorted first leaves a key there that is already in
    // order for the other.
    const Range left{lo, j >= lo ? j - lo + 1 : 0};
    const Range right{i, i <= hi ? hi - i + 1 : 0};
    // The larger part replaces the top entry; the smaller goes above it (left on top
    // when both are equal).
    if (left.count >= right.count) {
      stack[top - 1] = right.count == left.count ? right : left;
      stack[top++] = right.count == left.count ? left : right;
    } else {
      stack[top - 1] = right;
      stack[top++] = left;
    }
  }
}

int MoveBlankRecordsLast(uint8_t* table, int recordSize, int firstByte, int lastByte, int count) {
  const size_t size = static_cast<size_t>(recordSize);
  auto record = [&](int i) { return table + size_t(i) * size; };
  auto blank = [&](int i) {
    const uint8_t* r = record(i);
    for (int b = firstByte - 1; b < lastByte; ++b)
      if (r[b] != ' ') return false;
    return true;
  };
  std::vector<uint8_t> held(size);
  // At the top of the loop records 0 to kept - 1 are not blank, and kept to i - 1 are.
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (blank(i)) continue;
    if (i != kept) {  // the blank records between move up behind it, in their order
      std::memcpy(held.data(), record(i), size);
      // With A, blank, blank, B, kept is 1 and i is 3: records 1 and 2 move to 2 and 3, over B,
      // hence the copy in held.
      std::memmove(record(kept + 1), record(kept), size_t(i - kept) * size);
      std::memcpy(record(kept), held.data(), size);
    }
    ++kept;
  }
  return kept;
}

}  // namespace karv
