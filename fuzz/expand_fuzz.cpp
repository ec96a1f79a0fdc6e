// libFuzzer entry point for the backup codec. Any input expanded as a backup must end
// in status 0 or -1 without reading or writing out of bounds or hanging, with the same
// status and bytes from every build of the expander; the input compressed and expanded
// again must come back byte for byte.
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
           int (*expand)(karv::ByteSource&, karv::ByteSink&, karv::CodecCounts*),
           HashingSink& out) {
  karv::MemorySource in(bytes);
  return expand(in, out, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  HashingSink plain;
  int st = Expand(bytes, &karv::lzw::ExpandPlain, plain);
  if (st != karv::status::Ok && st != karv::status::Failed) std::abort();
  if (karv::lzw::HaveSsse3()) {
    HashingSink ssse3;
    if (Expand(bytes, &karv::lzw::ExpandSsse3, ssse3) != st || !(ssse3 == plain)) std::abort();
  }

  std::string stream = karv::CompressBytes(bytes);
  std::string back;
  if (karv::ExpandBytes(stream, back) != karv::status::Ok || back != bytes) std::abort();
  return 0;
}
