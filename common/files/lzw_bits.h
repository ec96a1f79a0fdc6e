// Bit packing of the backup codec: codes most significant bit first, moved through
// 64-bit words instead of byte by byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/files/lzw.h"

namespace karv::lzw {

inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

inline void StoreBigEndian64(uint8_t* p, uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

// Codes into whole bytes, a block at a time. Every Put stores the whole word, the
// pending bits of the next byte included; only whole bytes count and leave.
//
// The writing position is a Cursor that the caller keeps, so that the compiler can
// hold it in registers while the caller also stores elsewhere.
class BitWriter {
 public:
  struct Cursor {
    uint64_t bits = 0;  // pending bits from the top
    int count = 0;      // pending bits, fewer than 8 between calls
    size_t len = 0;     // whole bytes waiting in buf_
  };

  // Pre: fewer than kIoBlock + 48 bytes waiting (flush once Full()).
  void Put(Cursor& c, uint32_t code, int width) {
    c.bits |= uint64_t{code} << (64 - c.count - width);
    c.count += width;
    StoreBigEndian64(buf_ + c.len, c.bits);
    c.len += static_cast<size_t>(c.count >> 3);
    c.bits <<= c.count & ~7;
    c.count &= 7;
  }
  static bool Full(const Cursor& c) { return c.len >= kIoBlock; }
  // Writes the whole bytes waiting; the first failure of the sink is kept and
  // returned, and nothing more is written after it.
  int Flush(Cursor& c, ByteSink& out) {
    if (c.len && error_ == status::Ok) error_ = out.Write(buf_, c.len);
    written_ += c.len;
    c.len = 0;
    return error_;
  }
  int error() const { return error_; }
  // Whole bytes made so far, written or waiting.
  uint64_t Bytes(const Cursor& c) const { return written_ + c.len; }

 private:
  int error_ = status::Ok;
  uint64_t written_ = 0;
  uint8_t buf_[kIoBlock + 64];
};

}  // namespace karv::lzw

namespace karv::lzw {

// Codes out of the bytes of a source, refilled a whole word at a time. Past the end
// of the data the bits read as 1; a code that needs any of them reads as -1.
//
// The reading position is a Cursor that the caller keeps, so that the compiler can
// hold it in registers while the caller writes bytes through pointers.
class BitReader {
 public:
  struct Cursor {
    uint64_t bits = 0;               // waiting bits from the top
    int count = 0;                   // waiting bits
    size_t pos = 0;                  // next byte of buf_ to load
    size_t fetchAt = 0;              // pos from which fewer than 8 bytes are loaded
    size_t checkAfter = ~size_t{0};  // pos beyond which a code may pass the end
  };

  explicit BitReader(ByteSource& in) : in_(in) {}

  // Inlined also where Fetch makes it look large: it runs once per code.
  [[gnu::always_inline]] int Get(Cursor& c, int width) {
    if (c.count < width) {
      if (c.pos >= c.fetchAt) {
        Cursor moved = c;  // a copy, so that c itself never escapes
        Fetch(moved);
        c = moved;
      }
      c.bits |= LoadBigEndian64(buf_ + c.pos) >> c.count;
      c.pos += static_cast<size_t>(63 - c.count) >> 3;
      c.count |= 56;
    }
    int code = static_cast<int>(c.bits >> (64 - width));
    c.bits <<= width;
    c.count -= width;
    if (c.pos > c.checkAfter && Position(c) > end_) return -1;
    return code;
  }
  // 0, or the status of a read that failed (which also ended the data).
  int error() const { return error_; }
  uint64_t bytesRead() const { return read_; }
  // The bytes that hold every bit taken so far, a part-taken last byte included.
  uint64_t BytesTaken(const Cursor& c) const { return (Position(c) + 7) / 8; }

 private:
  static constexpr size_t kPad = 16;
  static constexpr uint64_t kNoEnd = ~uint64_t{0};
  // The bit after the last one taken, counted from the start of the data.
  uint64_t Position(const Cursor& c) const {
    return (base_ + c.pos) * 8 - static_cast<uint64_t>(c.count);
  }
  void Fetch(Cursor& c);

  ByteSource& in_;
  size_t len_ = 0;
  uint64_t base_ = 0;      // bytes of the data before buf_[0]
  uint64_t end_ = kNoEnd;  // bit position of the end of the data, once known
  uint64_t read_ = 0;
  int error_ = status::Ok;
  uint8_t buf_[kIoBlock + kPad];
};

// Moves what is left to the front and reads more: at least 8 bytes after c.pos, real
// or, past the end of the data, 1 bits.
inline void BitReader::Fetch(Cursor& c) {
  const size_t keep = len_ - c.pos;
  std::memmove(buf_, buf_ + c.pos, keep);
  base_ += c.pos;
  c.pos = 0;
  len_ = keep;
  while (end_ == kNoEnd && len_ < 8) {
    size_t got = 0;
    int st = in_.Read(buf_ + len_, kIoBlock - len_, got);
    if (st != status::Ok || got == 0) {
      error_ = st;
      end_ = read_ * 8;
      break;
    }
    len_ += got;
    read_ += got;
  }
  if (end_ != kNoEnd) {
    std::memset(buf_ + len_, 0xFF, kPad);
    len_ += kPad;
    c.checkAfter = end_ / 8 > base_ ? end_ / 8 - base_ : 0;
  }
  c.fetchAt = len_ - 7;
}

}  // namespace karv::lzw
