// The backup codec: adaptive LZW with 9- to 14-bit codes packed most significant bit
// first, a clear code when compression gets worse, and four end codes. No header, no
// length, no check value: DATA.BAK and DATA.TMP are one stream of codes.
//
// Code 0-255: that byte; 256: clear (new dictionary); 257: end; 258-16383: entries.
//
// The codec streams through blocks with memory fixed per call, whatever the size of the
// input. It works over byte sources and sinks, so that files and memory buffers go
// through the same code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace karv {

namespace lzw {
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstEntry = 258;
constexpr int kMinWidth = 9;
constexpr int kMaxWidth = 14;
constexpr int kMaxCode = (1 << kMaxWidth) - 1;
// Reads and writes go in blocks of this size; the stream does not depend on it.
constexpr size_t kIoBlock = 64 * 1024;
// The longest string a dictionary of 16384 codes can hold.
constexpr size_t kMaxString = 1 << kMaxWidth;
}  // namespace lzw

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to size bytes into data; got = 0 at the end. 0 or a status number.
  virtual int Read(uint8_t* data, size_t size, size_t& got) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // All size bytes, or a status number (-1 when fewer were taken).
  virtual int Write(const uint8_t* data, size_t size) = 0;
};

// Reads an open descriptor from its position on, through the file layer's system
// calls (so that a test can make a read fail).
class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  int Read(uint8_t* data, size_t size, size_t& got) override;

 private:
  int fd_;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  int Read(uint8_t* data, size_t size, size_t& got) override;

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

class StringSink : public ByteSink {
 public:
  int Write(const uint8_t* data, size_t size) override;
  std::string bytes;
};

// Keeps only the count: expanding to nowhere checks a backup.
class CountingSink : public ByteSink {
 public:
  int Write(const uint8_t*, size_t size) override {
    count += size;
    return status::Ok;
  }
  uint64_t count = 0;
};

// Byte counts of one run, for reports.
struct CodecCounts {
  uint64_t in = 0, out = 0;
  uint64_t clears = 0;  // clear codes written (compressor) or read (expander)
  // Expander: the bytes that hold the stream up to and with its first end code; what
  // follows them is the stream's tail, which the expander does not read as codes.
  uint64_t stream = 0;
};

// 0, the status of the source or sink, and for the expander -1 for a damaged stream
// (data ending before the end code, a string longer than any dictionary holds).
int CompressStream(ByteSource& in, ByteSink& out, CodecCounts* counts = nullptr);
int ExpandStream(ByteSource& in, ByteSink& out, CodecCounts* counts = nullptr);

std::string CompressBytes(std::string_view bytes, CodecCounts* counts = nullptr);
int ExpandBytes(std::string_view stream, std::string& bytes, CodecCounts* counts = nullptr);

// File to file. The destination is written beside its final name and takes that name
// only when the whole stream has been written and flushed, so on failure an old file
// of that name is left as it was. 0 or the status (2 for a missing source, -1 for a
// damaged stream or a full disk).
int CompressFile(const std::filesystem::path& source, const std::filesystem::path& dest,
                 CodecCounts* counts = nullptr);
int ExpandFile(const std::filesystem::path& source, const std::filesystem::path& dest,
               CodecCounts* counts = nullptr);
// Expands to nowhere: the status and the sizes, nothing written.
int TestFile(const std::filesystem::path& source, CodecCounts* counts = nullptr);

}  // namespace karv
