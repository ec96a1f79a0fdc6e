// libFuzzer entry point for the backup codec. Any input expanded as a backup must end
// in status 0 or -1 without reading or writing out of bounds or hanging, with the same
// status, bytes and stream length from every build of the expander (a stream that ends
// lies within its input); the input compressed and expanded again must come back byte
// for byte, its stream ending within the last few bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/files/lzw.h"
#include "common/files/lzw_expander.h"

namespace {

// The count and a hash of what was written: damaged streams may expand to a lot.
class HashingSink : public karv::ByteSink {
 public:
  int Write(const uint8_t* data, size_t size) override {
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001B3ull;
    count += size;
    return karv::status::Ok;
  }
  bool operator==(const HashingSink& o) const { return hash == o.hash && count == o.count; }
  uint64_t hash = 0xCBF29CE484222325ull, count = 0;
};

int Expand(std::string_view bytes,
           int (*expand)(karv::ByteSource&, karv::ByteSink&, karv::CodecCounts*), HashingSink& out,
           karv::CodecCounts& counts) {
  karv::MemorySource in(bytes);
  return expand(in, out, &counts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  HashingSink plain;
  karv::CodecCounts counts;
  int st = Expand(bytes, &karv::lzw::ExpandPlain, plain, counts);
  if (st != karv::status::Ok && st != karv::status::Failed) std::abort();
  if (st == karv::status::Ok && (counts.stream == 0 || counts.stream > size)) std::abort();
  if (karv::lzw::HaveSsse3()) {
    HashingSink ssse3;
    karv::CodecCounts again;
    if (Expand(bytes, &karv::lzw::ExpandSsse3, ssse3, again) != st || !(ssse3 == plain) ||
        again.stream != counts.stream)
      std::abort();
  }

  std::string stream = karv::CompressBytes(bytes);
  std::string back;
  karv::CodecCounts made;
  if (karv::ExpandBytes(stream, back, &made) != karv::status::Ok || back != bytes) std::abort();
  // The rest of the four end codes is all that follows the first one.
  if (made.stream > stream.size() || stream.size() - made.stream > 6) std::abort();
  return 0;
}
