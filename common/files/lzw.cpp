#include "common/files/lzw.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "common/files/fileops.h"

namespace karv {

using namespace lzw;

// --- Memory sources and sinks ---------------------------------------------------------

int MemorySource::Read(uint8_t* data, size_t size, size_t& got) {
  got = std::min(size, bytes_.size() - pos_);
  std::memcpy(data, bytes_.data() + pos_, got);
  pos_ += got;
  return status::Ok;
}

int StringSink::Write(const uint8_t* data, size_t size) {
  bytes.append(reinterpret_cast<const char*>(data), size);
  return status::Ok;
}

namespace {

// --- Compressor -----------------------------------------------------------------------

// The dictionary of the compressor: which (string code, byte) pairs have a code.
// The stream depends only on that membership, never on where a pair is kept, so any
// exact table writes the same bytes. This one is open addressing with linear probing
// over 32768 slots; it never holds more than 16126 pairs, so a probe always meets an
// empty slot.
class PairTable {
 public:
  static constexpr uint32_t kBits = 15;
  static constexpr uint32_t kSlots = 1u << kBits;
  static constexpr uint64_t kEmpty = ~uint64_t{0};

  void Clear() { std::fill(std::begin(slots_), std::end(slots_), kEmpty); }
  // The slot holding the pair, or the empty slot where it would go. A slot keeps the
  // pair's key above its 16-bit code, so one load answers the probe.
  uint32_t Find(uint32_t key) const {
    uint32_t i = (key * 0x9E3779B1u) >> (32 - kBits);
    while (slots_[i] != kEmpty && (slots_[i] >> 16) != key) i = (i + 1) & (kSlots - 1);
    return i;
  }
  bool Holds(uint32_t slot) const { return slots_[slot] != kEmpty; }
  uint16_t Code(uint32_t slot) const { return static_cast<uint16_t>(slots_[slot]); }
  void Put(uint32_t slot, uint32_t key, uint16_t code) {
    slots_[slot] = (uint64_t{key} << 16) | code;
  }

 private:
  uint64_t slots_[kSlots];
};

class Compressor {
 public:
  Compressor(ByteSource& in, ByteSink& out) : in_(in), out_(out) { table_.Clear(); }
  int Run(CodecCounts* counts);

 private:
  // Codes go in just below the bits already waiting; whole bytes leave from the top.
  void PutCode(uint32_t code, int width) {
    bits_ |= code << (32 - width - bitCount_);
    bitCount_ += width;
    while (bitCount_ >= 8) {
      outBuf_[outLen_++] = static_cast<uint8_t>(bits_ >> 24);
      bits_ <<= 8;
      bitCount_ -= 8;
      ++outCount_;
      ++totalOut_;
      if (outLen_ == kBlockSize) FlushOutput();
    }
  }
  void FlushOutput() {
    if (outLen_ && error_ == status::Ok) error_ = out_.Write(outBuf_, outLen_);
    outLen_ = 0;
  }
  void NextByte(uint8_t b);
  void AfterCode();
  void Clear();

  ByteSource& in_;
  ByteSink& out_;
  PairTable table_;
  uint32_t s_ = 0;                       // code of the bytes read but not yet written
  uint32_t next_ = kFirstEntry;          // N
  int width_ = kMinWidth;                // w
  uint32_t maxCode_ = 511;               // M = 2^w - 1
  uint64_t inCount_ = 0, outCount_ = 0;  // since the start or the last clear
  uint64_t checkpoint_ = 750, lastRatio_ = 100;
  uint64_t totalIn_ = 0, totalOut_ = 0, clears_ = 0;
  uint32_t bits_ = 0;
  int bitCount_ = 0;
  int error_ = status::Ok;
  size_t outLen_ = 0;
  uint8_t inBuf_[kBlockSize];
  uint8_t outBuf_[kBlockSize];
};

void Compressor::Clear() {
  PutCode(kClearCode, kMaxWidth);
  width_ = kMinWidth;
  maxCode_ = 511;
  next_ = kFirstEntry;
  inCount_ = outCount_ = 0;
  lastRatio_ = 100;
  table_.Clear();
  ++clears_;
}

// Pre: a code has just been written and a pair stored if there was room.
void Compressor::AfterCode() {
  if (next_ <= maxCode_) return;
  if (width_ < kMaxWidth) {
    ++width_;
    maxCode_ = (1u << width_) - 1;
    return;
  }
  if (inCount_ <= checkpoint_) return;
  // Counters are 64-bit: outCount_ * 100 would overflow 32 bits after 43 MB.
  uint64_t ratio = outCount_ * 100 / inCount_;
  if (ratio > lastRatio_)
    Clear();
  else
    lastRatio_ = ratio;
  checkpoint_ = inCount_ + 750;
}

inline void Compressor::NextByte(uint8_t b) {
  ++inCount_;
  uint32_t key = (s_ << 8) | b;
  uint32_t slot = table_.Find(key);
  if (table_.Holds(slot)) {
    s_ = table_.Code(slot);
    return;
  }
  if (next_ <= maxCode_) table_.Put(slot, key, static_cast<uint16_t>(next_++));
  PutCode(s_, width_);
  s_ = b;
  AfterCode();
}

int Compressor::Run(CodecCounts* counts) {
  bool haveString = false;
  for (;;) {
    size_t got = 0;
    if (int st = in_.Read(inBuf_, kBlockSize, got)) return st;
    if (got == 0) break;
    totalIn_ += got;
    size_t i = 0;
    if (!haveString) {
      s_ = inBuf_[0];
      haveString = true;
      i = 1;
    }
    for (; i < got; ++i) NextByte(inBuf_[i]);
    if (error_) return error_;
  }
  if (haveString) {
    PutCode(s_, width_);
    if (next_ == maxCode_ && width_ < kMaxWidth) ++width_;
  }
  for (int i = 0; i < 4; ++i) PutCode(kEndCode, width_);
  FlushOutput();  // the last incomplete byte of the fourth end code is dropped
  if (counts) *counts = {totalIn_, totalOut_, clears_};
  return error_;
}

// --- Expander -------------------------------------------------------------------------

class Expander {
 public:
  Expander(ByteSource& in, ByteSink& out) : in_(in), out_(out) {}
  int Run(CodecCounts* counts);

 private:
  // The next code, or -1 when its bits run past the end of the data (or a read failed).
  int GetCode(int width) {
    while (bitCount_ <= 24) {
      uint32_t byte = 0xFF;  // past the end the buffer fills up with 1 bits
      if (inPos_ < inLen_ || Refill()) {
        byte = inBuf_[inPos_++];
        realBits_ += 8;
      }
      bits_ |= byte << (24 - bitCount_);
      bitCount_ += 8;
    }
    if (realBits_ < width) return -1;
    int code = static_cast<int>(bits_ >> (32 - width));
    bits_ <<= width;
    bitCount_ -= width;
    realBits_ -= width;
    return code;
  }
  bool Refill() {
    if (ended_) return false;
    size_t got = 0;
    int st = in_.Read(inBuf_, kBlockSize, got);
    if (st != status::Ok || got == 0) {
      ended_ = true;
      readError_ = st;
      return false;
    }
    inPos_ = 0;
    inLen_ = got;
    totalIn_ += got;
    return true;
  }
  void PutByte(uint8_t b) {
    outBuf_[outLen_++] = b;
    if (outLen_ == kBlockSize) FlushOutput();
  }
  void FlushOutput() {
    if (outLen_ && error_ == status::Ok) error_ = out_.Write(outBuf_, outLen_);
    totalOut_ += outLen_;
    outLen_ = 0;
  }
  bool Unwind(int code, int next);

  ByteSource& in_;
  ByteSink& out_;
  uint16_t prefix_[kMaxCode + 1] = {};
  uint8_t append_[kMaxCode + 1] = {};
  uint8_t stack_[kMaxString];
  int prev_ = 0;
  uint8_t firstByte_ = 0;  // first byte of the string last written
  uint32_t bits_ = 0;
  int bitCount_ = 0, realBits_ = 0;
  bool ended_ = false;
  int readError_ = status::Ok, error_ = status::Ok;
  size_t inPos_ = 0, inLen_ = 0, outLen_ = 0;
  uint64_t totalIn_ = 0, totalOut_ = 0;
  uint8_t inBuf_[kBlockSize];
  uint8_t outBuf_[kBlockSize];
};

// Writes the string of code (of the previous code and its first byte when code is
// the one being defined). False for a string longer than any dictionary can hold:
// only a damaged stream has one (its prefixes may even form a loop).
bool Expander::Unwind(int code, int next) {
  size_t sp = 0;
  unsigned c = static_cast<unsigned>(code);
  if (code >= next) {
    stack_[sp++] = firstByte_;
    c = static_cast<unsigned>(prev_);
  }
  while (c >= 256) {
    if (sp >= kMaxString - 1) return false;
    stack_[sp++] = append_[c];
    c = prefix_[c];
  }
  stack_[sp++] = static_cast<uint8_t>(c);
  firstByte_ = static_cast<uint8_t>(c);
  while (sp) {  // the stack holds the string last byte first
    const size_t n = std::min(sp, kBlockSize - outLen_);
    uint8_t* out = outBuf_ + outLen_;
    for (size_t i = 0; i < n; ++i) out[i] = stack_[sp - 1 - i];
    sp -= n;
    outLen_ += n;
    if (outLen_ == kBlockSize) FlushOutput();
  }
  return true;
}

int Expander::Run(CodecCounts* counts) {
  int next = kFirstEntry, width = kMinWidth, maxCode = 511;
  bool first = true;
  uint64_t clears = 0;
  int result = status::Failed;
  for (;;) {
    int c = GetCode(width);
    if (c < 0) break;
    if (c == kEndCode) {
      result = status::Ok;
      break;
    }
    if (first) {
      first = false;
      prev_ = c;
      firstByte_ = static_cast<uint8_t>(c);
      PutByte(firstByte_);
      continue;
    }
    if (c == kClearCode) {
      first = true;
      width = kMinWidth;
      next = kFirstEntry;
      maxCode = 511;
      ++clears;
      continue;
    }
    if (!Unwind(c, next)) break;
    if (next <= maxCode) {
      prefix_[next] = static_cast<uint16_t>(prev_);
      append_[next] = firstByte_;
      ++next;
      if (next == maxCode && width < kMaxWidth) maxCode = (1 << ++width) - 1;
    }
    prev_ = c;
    if (error_) break;
  }
  FlushOutput();
  if (counts) *counts = {totalIn_, totalOut_, clears};
  if (readError_) return readError_;
  if (error_) return error_;
  return result;
}

// --- Files ----------------------------------------------------------------------------

class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  int Read(uint8_t* data, size_t size, size_t& got) override {
    got = 0;
    for (;;) {
      ssize_t n = ::read(fd_, data, size);
      if (n >= 0) {
        got = static_cast<size_t>(n);
        return status::Ok;
      }
      if (errno != EINTR) return status::FromErrno(errno);
    }
  }

 private:
  int fd_;
};

class ReplacingSink : public ByteSink {
 public:
  explicit ReplacingSink(ReplacingFile& file) : file_(file) {}
  int Write(const uint8_t* data, size_t size) override { return file_.Write(data, size); }

 private:
  ReplacingFile& file_;
};

class OpenSource {
 public:
  ~OpenSource() {
    if (fd >= 0) ::close(fd);
  }
  int Open(const std::filesystem::path& name) {
    if (name.native().empty()) return status::PathNotFound;
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    return fd < 0 ? status::FromErrno(errno, name.c_str()) : status::Ok;
  }
  int fd = -1;
};

using StreamFn = int (*)(ByteSource&, ByteSink&, CodecCounts*);

int FileToFile(StreamFn fn, const std::filesystem::path& source, const std::filesystem::path& dest,
               CodecCounts* counts) {
  OpenSource src;
  if (int st = src.Open(source)) return st;
  ReplacingFile out;
  if (int st = out.Open(dest)) return st;
  FdSource in(src.fd);
  ReplacingSink sink(out);
  CodecCounts c;
  int st = fn(in, sink, &c);
  if (counts) *counts = c;
  if (st != status::Ok) return st;
  return out.Commit();
}

}  // namespace

int CompressStream(ByteSource& in, ByteSink& out, CodecCounts* counts) {
  auto c = std::make_unique<Compressor>(in, out);
  return c->Run(counts);
}

int ExpandStream(ByteSource& in, ByteSink& out, CodecCounts* counts) {
  auto e = std::make_unique<Expander>(in, out);
  return e->Run(counts);
}

std::string CompressBytes(std::string_view bytes, CodecCounts* counts) {
  MemorySource in(bytes);
  StringSink out;
  CompressStream(in, out, counts);  // memory neither fails to read nor to write
  return std::move(out.bytes);
}

int ExpandBytes(std::string_view stream, std::string& bytes, CodecCounts* counts) {
  MemorySource in(stream);
  StringSink out;
  int st = ExpandStream(in, out, counts);
  bytes = std::move(out.bytes);
  return st;
}

int CompressFile(const std::filesystem::path& source, const std::filesystem::path& dest,
                 CodecCounts* counts) {
  return FileToFile(&CompressStream, source, dest, counts);
}

int ExpandFile(const std::filesystem::path& source, const std::filesystem::path& dest,
               CodecCounts* counts) {
  return FileToFile(&ExpandStream, source, dest, counts);
}

int TestFile(const std::filesystem::path& source, CodecCounts* counts) {
  OpenSource src;
  if (int st = src.Open(source)) return st;
  FdSource in(src.fd);
  CountingSink sink;
  CodecCounts c;
  int st = ExpandStream(in, sink, &c);
  if (counts) *counts = c;
  return st;
}

}  // namespace karv
