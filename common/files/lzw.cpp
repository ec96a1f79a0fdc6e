/*
 * Connects the LZW streams to memory and to files, so that one compressor and one expander serve
 * both. The byte functions wrap a view and a string as source and sink. The file functions share
 * one path: open the source, open the replacing file, run the stream between them, and commit only
 * if it ended with Ok. Testing a file runs the expander into a sink that only counts.
 */
#include "common/files/lzw.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "common/files/fileops.h"
#include "platform/files/folder_entry.h"
#include "platform/files/system_calls.h"

namespace karv {

using namespace lzw;

// --- Sources and sinks ----------------------------------------------------------------

int MemorySource::Read(uint8_t* data, size_t size, size_t& got) {
  // Clipped to what is left, so the end shows as got = 0: 100 bytes read in blocks of 64 give 64,
  // 36, then 0.
  got = std::min(size, bytes_.size() - pos_);
  std::memcpy(data, bytes_.data() + pos_, got);
  pos_ += got;
  return status::Ok;
}

int FdSource::Read(uint8_t* data, size_t size, size_t& got) {
  const ssize_t n = sys::Read(fd_, data, size);
  // The end of the data and a failed read both give got = 0; only the status tells them apart.
  got = n > 0 ? static_cast<size_t>(n) : 0;
  return n < 0 ? status::FromErrno(errno) : status::Ok;
}

int StringSink::Write(const uint8_t* data, size_t size) {
  bytes.append(reinterpret_cast<const char*>(data), size);
  return status::Ok;
}

namespace {

// --- Files ----------------------------------------------------------------------------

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
    return OpenInFolder(name, O_RDONLY | O_CLOEXEC, 0, fd);
  }
  int fd = -1;
};

using StreamFn = int (*)(ByteSource&, ByteSink&, CodecCounts*);

// The source is opened first, so a missing one returns before the destination is touched.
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
  // Copied before the status is checked, so a failed run still reports how far it came; a failed
  // open leaves counts unchanged.
  if (counts) *counts = c;
  if (st != status::Ok) return st;
  return out.Commit();
}

}  // namespace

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
  // Set on failure too, to what was expanded before the damage.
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
  // The counting sink cannot fail, so a bad status means a failed read or a damaged stream.
  int st = ExpandStream(in, sink, &c);
  if (counts) *counts = c;
  return st;
}

}  // namespace karv
