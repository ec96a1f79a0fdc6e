// The expander, a template over how it copies strings, so that it can be built for
// more than one instruction set and the fastest the machine has chosen at run time.
// Internal to the codec's files.
//
// Each code's string is copied from where it last appeared in a window of recent
// output, instead of being unwound through its prefix chain; only a string that has
// left the window is unwound, and then only up to the first of its prefixes still in
// the window.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "common/files/lzw.h"
#include "common/files/lzw_bits.h"

namespace karv::lzw {

// The variants; all write the same bytes.
int ExpandPlain(ByteSource& in, ByteSink& out, CodecCounts* counts);
bool HaveSsse3();
int ExpandSsse3(ByteSource& in, ByteSink& out, CodecCounts* counts);  // Pre: HaveSsse3()

// A Copier has Copy(dst, src, n), which copies the n >= 1 bytes at src to dst when
// src + n <= dst, reading nothing past src + n and at most the kSpan bytes that end
// there, and writing at most 16 bytes past dst + n.
//
// Unnamed, so that each file building a variant has its own copy of the template and
// no copy built for one instruction set is ever linked in place of another.
namespace {

template <class Copier>
class Expander {
 public:
  Expander(ByteSource& in, ByteSink& out) : bits_(in), out_(out) {
    std::memset(entries_, 0xFF, sizeof entries_);  // no entry defined: a length no window holds
  }
  int Run(CodecCounts* counts);

 private:
  // Where a code's string was last written: its output position (modulo 2^32) and
  // length.
  struct Entry {
    uint32_t pos, len;
  };
  // Where the next string goes: its place in window_ and in the whole output.
  struct Out {
    size_t q = 0;
    uint64_t total = 0;
  };
  static constexpr size_t kWindow = 256 * 1024;  // output kept to copy from
  // The window moves (and what waits is written) after 640 KiB of output: seldom,
  // and the whole buffer stays under 1 MiB, so that expanding 1 MiB already uses all
  // the memory expanding any size does.
  static constexpr size_t kSlideAt = kWindow + 640 * 1024;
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
    if (o.q - d + n >= Copier::kSpan)
      Copier::Copy(dst, dst - d, n);
    else  // the first bytes of the output: too few before the string to read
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

template <class Copier>
void Expander<Copier>::Flush(Out o) {
  size_t n = o.q - flushed_;
  if (n && error_ == status::Ok) error_ = out_.Write(window_ + flushed_, n);
  written_ += n;
  flushed_ = o.q;
}

// Writes what waits and keeps only the last kWindow bytes.
template <class Copier>
typename Expander<Copier>::Out Expander<Copier>::Slide(Out o) {
  Flush(o);
  std::memmove(window_, window_ + o.q - kWindow, kWindow);
  o.q = flushed_ = kWindow;
  if (o.total / kSweepEvery != lastSweep_) Sweep(o);
  return o;
}

// Positions are kept modulo 2^32: before a stale one could come round again and look
// recent, it is moved to just outside the window.
template <class Copier>
void Expander<Copier>::Sweep(Out o) {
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
template <class Copier>
uint32_t Expander<Copier>::Unwind(uint32_t code, Out o) {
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

template <class Copier>
int Expander<Copier>::Run(CodecCounts* counts) {
  BitReader::Cursor in;
  Out o;
  uint32_t next = kFirstEntry, maxCode = 511;
  int width = kMinWidth;
  bool first = true;
  uint32_t prev = 0, prevLen = 0;  // the string last written ends at o
  uint64_t clears = 0, stream = 0;
  int result = status::Failed;
  for (;;) {
    const int code = bits_.Get(in, width);
    if (code < 0) break;
    if (code == kEndCode) {
      result = status::Ok;
      stream = bits_.BytesTaken(in);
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
  if (counts) *counts = {bits_.bytesRead(), written_, clears, stream};
  if (bits_.error()) return bits_.error();
  if (error_) return error_;
  return result;
}

template <class Copier>
int ExpandWith(ByteSource& in, ByteSink& out, CodecCounts* counts) {
  auto e = std::make_unique<Expander<Copier>>(in, out);
  return e->Run(counts);
}

}  // namespace
}  // namespace karv::lzw
