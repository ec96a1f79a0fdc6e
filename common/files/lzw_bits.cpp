#include "common/files/lzw_bits.h"

namespace karv::lzw {

// Moves what is left to the front and reads more: at least 8 bytes after c.pos, real
// or, past the end of the data, 1 bits.
void BitReader::Fetch(Cursor& c) {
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
