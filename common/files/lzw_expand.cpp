// The expander. Each code's string is copied from where it last appeared in a window
// of recent output, instead of being unwound through its prefix chain; only a string
// that has left the window is unwound, and then only up to the first of its prefixes
// still in the window.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "common/files/lzw.h"
#include "common/files/lzw_bits.h"

namespace karv {

using namespace lzw;

namespace {

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void Store64(uint8_t* p, uint64_t v) {
  std::memcpy(p, &v, 8);
}

// Copies n >= 1 bytes from src to dst, reading only the n bytes and, for n < 8, some
// of the 7 before them (Pre: those exist), and writing up to 8 bytes past dst + n.
// Pre: src + n <= dst.
inline void CopyString(uint8_t* dst, const uint8_t* src, size_t n) {
  static_assert(std::endian::native == std::endian::little);
  if (n <= 8) {
    // The 8 bytes that end with the string, shifted down to its first byte.
    Store64(dst, Load64(src + n - 8) >> (64 - 8 * n));
  } else if (n <= 16) {
    Store64(dst, Load64(src));
    Store64(dst + n - 8, Load64(src + n - 8));
  } else {
    std::memcpy(dst, src, n);
  }
}

class Expander {
 public:
  Expander(ByteSource& in, ByteSink& out) : bits_(in), out_(out) {}
  int Run(CodecCounts* counts);

 private:
  // Where a code's string was last written: its output position (modulo 2^32) and
  // length. An entry never defined has a length no window holds.
  struct Entry {
    uint32_t pos = 0, len = ~0u;
  };
  // Where the next string goes: its place in window_ and in the whole output.
  struct Out {
    size_t q = 0;
    uint64_t total = 0;
  };
  static constexpr size_t kWindow = 256 * 1024;           // output kept to copy from
  static constexpr size_t kSlideAt = kWindow + kIoBlock;  // room for one more string
  static constexpr uint64_t kSweepEvery = uint64_t{1} << 30;

  // The bytes back from o to the entry's string, or 0 when the string is no longer
  // (or not wholly) in the window.
  static uint32_t Distance(const Entry& e, Out o) {
    uint32_t d = static_cast<uint32_t>(o.total) - e.pos;
    return d >= e.len && d <= o.q ? d : 0;
  }
  // Copies the n bytes that start d bytes back from o. Pre: 0 < n <= d <= o.q.
  void CopyBack(Out o, uint32_t d, uint32_t n) {
    uint8_t* dst = window_ + o.q;
    if (o.q - d + n >= 8)
      CopyString(dst, dst - d, n);
    else  // the first bytes of the output: nothing before them to read
      std::memcpy(dst, dst - d, n);
  }
  uint32_t Unwind(uint32_t code, Out o);
  Out Slide(Out o);
  void Sweep(Out o);
  void Flush(Out o);

  BitReader bits_;
  ByteSink& out_;
  int error_ = status::Ok;
  uint64_t lastSweep_ = 0;  // total / kSweepEvery at the last sweep
  size_t flushed_ = 0;      // window_[flushed_, q) not yet written
  uint64_t written_ = 0;
  Entry entries_[kMaxCode + 1];
  uint16_t prefix_[kMaxCode + 1] = {};
  uint8_t append_[kMaxCode + 1] = {};
  uint8_t stack_[kMaxString];
  uint8_t window_[kSlideAt + kMaxString + 16];
};

void Expander::Flush(Out o) {
  size_t n = o.q - flushed_;
  if (n && error_ == status::Ok) error_ = out_.Write(window_ + flushed_, n);
  written_ += n;
  flushed_ = o.q;
}

// Writes what waits and keeps only the last kWindow bytes.
Expander::Out Expander::Slide(Out o) {
  Flush(o);
  std::memmove(window_, window_ + o.q - kWindow, kWindow);
  o.q = flushed_ = kWindow;
  if (o.total / kSweepEvery != lastSweep_) Sweep(o);
  return o;
}

// Positions are kept modulo 2^32: before a stale one could come round again and look
// recent, it is moved to just outside the window.
void Expander::Sweep(Out o) {
  lastSweep_ = o.total / kSweepEvery;
  const uint32_t stale = static_cast<uint32_t>(o.total) - static_cast<uint32_t>(kSweepEvery);
  for (Entry& e : entries_)
    if (Distance(e, o) == 0) e.pos = stale;
}

// Pre: code's string has left the window. Its appended bytes are gathered up the
// prefix chain to the first prefix still in the window (or a single byte), which is
// copied to o, then the gathered bytes. Every string of the chain begins at o from
// now on. 0 for a chain longer than any dictionary holds: only a damaged stream has
// one.
uint32_t Expander::Unwind(uint32_t code, Out o) {
  uint8_t* dst = window_ + o.q;
  const uint32_t here = static_cast<uint32_t>(o.total);
  size_t sp = 0;
  uint32_t c = code;
  uint32_t head = 0;
  for (;;) {
    if (c < kFirstEntry) {
      dst[0] = static_cast<uint8_t>(c);
      head = 1;
      break;
    }
    const Entry e = entries_[c];
    if (uint32_t d = c != code ? Distance(e, o) : 0) {
      CopyBack(o, d, e.len);
      head = e.len;
      break;
    }
    if (sp == kMaxString - 1) return 0;
    stack_[sp++] = append_[c];
    entries_[c].pos = here;
    c = prefix_[c];
  }
  if (head + sp >= kMaxString) return 0;
  for (size_t i = 0; i < sp; ++i) dst[head + i] = stack_[sp - 1 - i];
  return head + static_cast<uint32_t>(sp);
}

int Expander::Run(CodecCounts* counts) {
  BitReader::Cursor in;
  Out o;
  uint32_t next = kFirstEntry, maxCode = 511;
  int width = kMinWidth;
  bool first = true;
  uint32_t prev = 0, prevLen = 0;  // the string last written ends at o
  uint64_t clears = 0;
  int result = status::Failed;
  for (;;) {
    const int code = bits_.Get(in, width);
    if (code < 0) break;
    if (code == kEndCode) {
      result = status::Ok;
      break;
    }
    if (o.q > kSlideAt) {
      o = Slide(o);
      if (error_) break;
    }
    uint8_t* dst = window_ + o.q;
    const uint32_t c = static_cast<uint32_t>(code);
    const uint32_t here = static_cast<uint32_t>(o.total);
    uint32_t len = 1;
    if (first || c == kClearCode) {
      if (c == kClearCode && !first) {
        first = true;
        width = kMinWidth;
        next = kFirstEntry;
        maxCode = 511;
        ++clears;
        continue;
      }
      first = false;
      *dst = static_cast<uint8_t>(c);
      prev = c;
      prevLen = 1;
      o.q += 1;
      o.total += 1;
      continue;
    }
    if (c < 256) {
      *dst = static_cast<uint8_t>(c);
    } else if (c < next) {
      Entry& e = entries_[c];
      if (const uint32_t d = Distance(e, o)) {
        len = e.len;
        CopyBack(o, d, len);
      } else if ((len = Unwind(c, o)) == 0) {
        break;
      }
      e.pos = here;
    } else {  // the code being defined: the last string and its own first byte
      CopyBack(o, prevLen, prevLen);
      dst[prevLen] = dst[0];
      len = prevLen + 1;
    }
    // Only a damaged stream makes a string as long as this; shorter ones always fit.
    if (len >= kMaxString) break;
    if (next <= maxCode) {
      entries_[next] = {here - prevLen, prevLen + 1};
      prefix_[next] = static_cast<uint16_t>(prev);
      append_[next] = dst[0];
      ++next;
      if (next == maxCode && width < kMaxWidth) maxCode = (1u << ++width) - 1;
    }
    prev = c;
    prevLen = len;
    o.q += len;
    o.total += len;
  }
  Flush(o);
  if (counts) *counts = {bits_.bytesRead(), written_, clears};
  if (bits_.error()) return bits_.error();
  if (error_) return error_;
  return result;
}

}  // namespace

int ExpandStream(ByteSource& in, ByteSink& out, CodecCounts* counts) {
  auto e = std::make_unique<Expander>(in, out);
  return e->Run(counts);
}

}  // namespace karv
